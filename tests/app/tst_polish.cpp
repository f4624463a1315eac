// Polish everywhere: Qt's own texts through its Polish catalogue, our
// dialogs' buttons in Polish even without it, and "*" in the password boxes.
#include "app/HasSys.h"
#include "app/Haslo.h"
#include "app/TlumaczenieQt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace trelix;

namespace {

// Looks up Qt's own "Cancel" in the QPlatformTheme context, so the result shows whether a Polish
// Qt catalogue is installed at that moment.
QString tlumaczenieAnuluj()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// Texts of the standard context menu of a text box, without separators and
// shortcuts.
QStringList menuPolaTekstowego()
{
    // A fresh QLineEdit builds its menu from the translators installed at the time of the call.
    QLineEdit e;
    // The caller owns the menu returned by createStandardContextMenu; unique_ptr deletes it.
    std::unique_ptr<QMenu> m(e.createStandardContextMenu());
    QStringList out;
    for (const QAction* a : m->actions())
        if (!a->isSeparator())
            out << a->text().section(u'\t', 0, 0);
    return out;
}

} // namespace

// Order matters: qtTextsInPolish removes its translator again, so sysdbaDialogButtons and
// passwordBoxesShowStars run with Qt's English texts. m_ui serves only as the session's UI in
// passwordBoxesShowStars.
class TstPolish : public QObject
{
    Q_OBJECT

private slots:
    void missingTranslationKeepsEnglish();
    void qtTextsInPolish();
    void sysdbaDialogButtons();
    void passwordBoxesShowStars_data();
    void passwordBoxesShowStars();

private:
    CichyStartupUi m_ui;
};

// Without the file the program goes on, with Qt's English texts.
void TstPolish::missingTranslationKeepsEnglish()
{
    QTemporaryDir pusty;
    QVERIFY(pusty.isValid());
    // From an empty folder nothing loads and nothing is installed, so the result is nullptr and
    // "Cancel" stays English.
    QCOMPARE(wczytajTlumaczenieQt(*QCoreApplication::instance(), pusty.path()), nullptr);
    QCOMPARE(tlumaczenieAnuluj(), QStringLiteral("Cancel"));
    QVERIFY(menuPolaTekstowego().contains(QStringLiteral("&Undo")));
}

void TstPolish::qtTextsInPolish()
{
    // With no folder given, the catalogue is looked up in Qt's own translations folder; not
    // finding it fails the test instead of skipping it.
    QTranslator* t = wczytajTlumaczenieQt(*QCoreApplication::instance());
    QVERIFY2(t, "qtbase_pl.qm not found in Qt's translations folder");
    QVERIFY2(t->language().startsWith(QLatin1String("pl")), qPrintable(t->language()));
    QCOMPARE(tlumaczenieAnuluj(), QStringLiteral("Anuluj"));

    QMessageBox box(QMessageBox::Question, QStringLiteral("Trelix"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Tak"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nie"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Anuluj"));

    const QStringList menu = menuPolaTekstowego();
    QVERIFY2(menu.contains(QStringLiteral("&Cofnij")), qPrintable(menu.join(u'|')));
    QVERIFY2(!menu.contains(QStringLiteral("&Undo")), qPrintable(menu.join(u'|')));

    // The other tests see Qt's English texts again.
    QVERIFY(QCoreApplication::removeTranslator(t));
    // Once removed, the translator is deleted by the test itself.
    delete t;
    QCOMPARE(tlumaczenieAnuluj(), QStringLiteral("Cancel"));
}

// The buttons speak Polish with no translation loaded.
void TstPolish::sysdbaDialogButtons()
{
    // This confirms no Qt catalogue is loaded, so the Polish "Anuluj" below has to come from the
    // dialog itself.
    QCOMPARE(tlumaczenieAnuluj(), QStringLiteral("Cancel"));
    TFHasSys dlg;
    auto* box = dlg.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->buttons().size(), 2);
    QVERIFY(box->button(QDialogButtonBox::Cancel));
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    box->button(QDialogButtonBox::Cancel)->click();
    // Cancel must reject the dialog and not merely close it.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TstPolish::passwordBoxesShowStars_data()
{
    QTest::addColumn<bool>("logowanie");
    QTest::addColumn<QString>("pole");
    QTest::newRow("login, Password") << true << "Password";
    QTest::newRow("SYSDBA, EHaslo") << false << "EHaslo";
}

void TstPolish::passwordBoxesShowStars()
{
    QFETCH(bool, logowanie);
    QFETCH(QString, pole);

    // TPasswordDlg needs a session, here built from an empty Instalacja, while TFHasSys does not.
    TFDbf sesja(Instalacja{}, m_ui);
    std::unique_ptr<QDialog> dlg;
    if (logowanie)
        dlg = std::make_unique<TPasswordDlg>(sesja);
    else
        dlg = std::make_unique<TFHasSys>();
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    auto* e = dlg->findChild<QLineEdit*>(pole);
    QVERIFY(e);
    QCOMPARE(e->echoMode(), QLineEdit::Password);

    // The character is asked of the line edit's own style with its own options, so the star must
    // hold for the style actually in use.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    QCOMPARE(QChar(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, e)),
             QLatin1Char('*'));
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("Haslo1"));
    QCOMPARE(e->text(), QStringLiteral("Haslo1"));
    // Six typed characters show as six stars, while text() keeps the real input.
    QCOMPARE(e->displayText(), QStringLiteral("******"));
}

QTEST_MAIN(TstPolish)
#include "tst_polish.moc"
