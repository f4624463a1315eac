// Printing the DIM document and the control card to PDF (no printer):
// the homologation message, the two data sets, the record's values and
// the workshop's profile in the text of the PDF, a missing template, a
// cancelled dialog, and every placeholder of the templates naming real data.
#include "common/DemoSesja.h"
#include "common/TestDb.h"

#include "print/Wydruk.h"
#include "session/UDb.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace trelix;
using namespace trelix::druk;
using test::jedna;

// Every test prints the demo record m_id. init resets that record before each test, so changes
// made by one data row do not carry into the next. m_komunikaty collects the texts that drukuj
// passes to its message callback.
class TstWydruk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fruds1Names_data();
    void fruds1Names();
    void printedValues_data();
    void printedValues();
    void homologationMessage_data();
    void homologationMessage();
    void documentsCarryRecordAndProfile_data();
    void documentsCarryRecordAndProfile();
    void missingTemplateIsSaid();
    void cancelledDialogPrintsNothing();
    void templatesNameRealData();

private:
    // The homologation numbers of the record's reducer and ECU (they come
    // from the component dictionaries).
    void ustawHomologacje(const QString& reduktor, const QString& ecu)
    {
        // The values go into the SQL as written, so callers pass quoted literals such as "'E8
        // .....'". The updates change the dictionary rows the record refers to, not DIM itself.
        m_dbf->IBDB1.executeImmediate(
            QStringLiteral(
                "UPDATE REDUKTORY SET HOMOL=%1 WHERE ID=(SELECT REDUKT FROM DIM WHERE ID=%2)")
                .arg(reduktor)
                .arg(m_id));
        m_dbf->IBDB1.executeImmediate(
            QStringLiteral("UPDATE ECU SET HOMOL=%1 WHERE ID=(SELECT ECU FROM DIM WHERE ID=%2)")
                .arg(ecu)
                .arg(m_id));
    }
    // Prints the document of `id` to a PDF file; its text ("" when none).
    QString pdf(int id, const Dokument& d, bool drukowac = true);

    test::DemoSesja m_demo;
    TFDbf* m_dbf = nullptr;
    QTemporaryDir m_dir;
    QStringList m_komunikaty;
    int m_id = 0;
};

// QSKIP here skips the whole class when no demo database can be made. The profile values contain
// Polish letters and "&" so that escaping is exercised. m_id is the smallest DIM id.
void TstWydruk::initTestCase()
{
    if (!m_demo.utworz(3))
        QSKIP(qPrintable(m_demo.unavailable()));
    m_dbf = &m_demo.sesja();
    m_dbf->DaneFirmy.FNazwa = QStringLiteral("Auto-Gaz Żółć & Syn");
    m_dbf->DaneFirmy.FMiejsc = QStringLiteral("Łódź");
    m_dbf->DaneFirmy.NIP = QStringLiteral("725-100-20-30");
    m_dbf->DaneFirmy.KodZ = QStringLiteral("WAW-042");
    m_dbf->DaneFirmy.WerP = QStringLiteral("24.02");
    m_id = jedna(m_dbf->IBDB1, QStringLiteral("SELECT MIN(ID) FROM DIM")).toInt();
}

// The surname holds quotes and "<b>"; documentsCarryRecordAndProfile looks for it literally, so it
// must print as text and not as markup.
void TstWydruk::init()
{
    m_komunikaty.clear();
    if (m_dbf) {
        m_dbf->IBDB1.executeImmediate(
            QStringLiteral("UPDATE DIM SET STAT=2, NAZWISKO='Świątek \"<b>\"', MODEL='Octavia' "
                           "WHERE ID=%1")
                .arg(m_id));
        ustawHomologacje(QStringLiteral("'E8-67R-01 1234'"), QStringLiteral("'E8-67R-01 5678'"));
    }
}

// Removes the old file first, so a failed print cannot leave an earlier PDF behind. The printer
// callback sets PDF output and returns drukowac, which cancelledDialogPrintsNothing sets to false.
// The text comes from pdftotext -layout on standard output, and the result is empty when drukuj
// returns false or writes no file.
QString TstWydruk::pdf(int id, const Dokument& d, bool drukowac)
{
    const QString plik = m_dir.filePath(QStringLiteral("wydruk.pdf"));
    QFile::remove(plik);
    const bool ok = drukuj(
        *m_dbf, id, d, [this](const Komunikat& k) { m_komunikaty << k.tekst; },
        [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(plik);
            return drukowac;
        });
    if (!ok || !QFile::exists(plik))
        return {};
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), plik, QStringLiteral("-")});
    // If pdftotext cannot run, its output is empty and the tests that expect text fail.
    t.waitForFinished(30000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

// Names are matched case-sensitively: "KODZ" and "nip" give no value even though KodZ and NIP
// exist.
void TstWydruk::fruds1Names_data()
{
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("wartosc"); // "(none)": no value
    QTest::newRow("KodZ") << "KodZ"
                          << "WAW-042";
    QTest::newRow("FNazwa") << "FNazwa"
                            << "Auto-Gaz Żółć & Syn";
    QTest::newRow("WerP") << "WerP"
                          << "24.02";
    QTest::newRow("another case") << "KODZ"
                                  << "(none)";
    QTest::newRow("lower case") << "nip"
                                << "(none)";
    QTest::newRow("not a field") << "Telefon"
                                 << "(none)";
}

void TstWydruk::fruds1Names()
{
    QFETCH(QString, nazwa);
    QFETCH(QString, wartosc);
    // An unknown name leaves an empty paragraph, and a known value is HTML-escaped, as "&" in
    // FNazwa shows.
    QCOMPARE(fruds1GetValue(m_dbf->DaneFirmy, nazwa).value_or(QStringLiteral("(none)")), wartosc);
    // In a template the same: no value, no placeholder left.
    QCOMPARE(wypelnijSzablon(QStringLiteral("<p>[fruds1.%1]</p>").arg(nazwa), {}, m_dbf->DaneFirmy),
             QStringLiteral("<p>%1</p>")
                 .arg(wartosc == QLatin1String("(none)") ? QString() : wartosc.toHtmlEscaped()));
}

// -1 as an int or a double prints a dash. Decimals print with two digits and a comma, and no
// thousands separator. A whole double prints without decimals, a date prints as dd.MM.yyyy, NULL
// prints empty, and text is not escaped.
void TstWydruk::printedValues_data()
{
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("not measured") << QVariant(-1) << "–";
    QTest::newRow("not measured, decimal") << QVariant(-1.0) << "–";
    QTest::newRow("decimal comma") << QVariant(12.5) << "12,50";
    QTest::newRow("thousands without separator") << QVariant(1234.5) << "1234,50";
    QTest::newRow("whole number") << QVariant(3.0) << "3";
    QTest::newRow("date") << QVariant(QDate(2026, 3, 7)) << "07.03.2026";
    QTest::newRow("NULL") << QVariant() << "";
    QTest::newRow("text") << QVariant(QStringLiteral("a<b")) << "a<b";
}

void TstWydruk::printedValues()
{
    QFETCH(QVariant, v);
    QFETCH(QString, tekst);
    QCOMPARE(tekstWydruku(v), tekst);
}

// The message is expected only when a HOMOL column holds five full stops. Four stops, or five in
// MODEL, trigger nothing.
void TstWydruk::homologationMessage_data()
{
    QTest::addColumn<QString>("reduktor");
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("komunikat");
    QTest::newRow("two missing numbers") << "'E8 .....'"
                                         << "'.....'"
                                         << "Octavia" << true;
    QTest::newRow("four full stops") << "'E8 ....'"
                                     << "'E8 1'"
                                     << "Octavia" << false;
    QTest::newRow("five full stops outside a HOMOL column") << "'E8 1'"
                                                            << "'E8 2'"
                                                            << "A.....B" << false;
}

void TstWydruk::homologationMessage()
{
    QFETCH(QString, reduktor);
    QFETCH(QString, ecu);
    QFETCH(QString, model);
    QFETCH(bool, komunikat);
    ustawHomologacje(reduktor, ecu);
    m_dbf->IBDB1.executeImmediate(
        QStringLiteral("UPDATE DIM SET MODEL='%1' WHERE ID=%2").arg(model).arg(m_id));
    const QString tekst = pdf(m_id, dokumentDim());
    QVERIFY(!tekst.isEmpty());
    QCOMPARE(m_komunikaty, komunikat ? QStringList{QStringLiteral(
                                           "Po wydruku uzupełnij brakujące numery homologacji !!")}
                                     : QStringList());
    // Printed all the same, the placeholders as they are.
    if (komunikat)
        QVERIFY2(tekst.contains(QLatin1String("E8 .....")), qPrintable(tekst));
    // The control card asks nothing.
    m_komunikaty.clear();
    QVERIFY(!pdf(m_id, kartaKontroli()).isEmpty());
    QVERIFY(m_komunikaty.isEmpty());
}

void TstWydruk::documentsCarryRecordAndProfile_data()
{
    QTest::addColumn<bool>("dim");
    QTest::newRow("DIM") << true;
    QTest::newRow("control card") << false;
}

void TstWydruk::documentsCarryRecordAndProfile()
{
    QFETCH(bool, dim);
    const QString tekst = pdf(m_id, dim ? dokumentDim() : kartaKontroli());
    QVERIFY(!tekst.isEmpty());
    const QString nrRej =
        jedna(m_dbf->IBDB1, QStringLiteral("SELECT NRREJ FROM DIM WHERE ID=%1").arg(m_id))
            .toString();
    for (const QString& s : {QStringLiteral("Świątek \"<b>\""), QStringLiteral("Octavia"), nrRej,
                             QStringLiteral("Auto-Gaz Żółć & Syn"), QStringLiteral("WAW-042")})
        QVERIFY2(tekst.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + tekst));
    if (dim) {
        for (const QString& s : {QStringLiteral("E8-67R-01 1234"), QStringLiteral("725-100-20-30"),
                                 QStringLiteral("Łódź")})
            QVERIFY2(tekst.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + tekst));
    }
    // No placeholder is left unfilled.
    QVERIFY2(!tekst.contains(QLatin1String("[frds1.")) &&
                 !tekst.contains(QLatin1String("[fruds1.")),
             qPrintable(tekst));
}

// A real document is printed first, so that wydruk.pdf exists and pdf() has to remove it. The
// message must carry the template's path with native separators.
void TstWydruk::missingTemplateIsSaid()
{
    const Dokument brak{QStringLiteral("Nie-ma-takiego.html"), QStringLiteral("TXDIM"), false};
    QVERIFY(pdf(m_id, dokumentDim()).size() > 0); // another document printed before
    m_komunikaty.clear();
    QCOMPARE(pdf(m_id, brak), QString());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("wydruk.pdf"))));
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Brak pliku szablonu wydruku: ") +
                                       QDir::toNativeSeparators(sciezkaSzablonu(brak.szablon))});
}

void TstWydruk::cancelledDialogPrintsNothing()
{
    // The dialog callback returns false, so drukuj is expected to give no file and no message.
    QCOMPARE(pdf(m_id, kartaKontroli(), false), QString());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("wydruk.pdf"))));
    QVERIFY(m_komunikaty.isEmpty());
}

// Every [frds1.X] in both templates must name a column of wierszVDim. Column names are upper-cased
// but X is used as written, so template names have to be upper case. Every [fruds1.X] must appear
// in polaFruds1(). ile > 10 guards against a pattern that finds nothing.
void TstWydruk::templatesNameRealData()
{
    QSet<QString> kolumny;
    for (const auto& [nazwa, w] : wierszVDim(*m_dbf, m_id))
        kolumny.insert(nazwa.toUpper());
    QVERIFY(kolumny.contains(QStringLiteral("NAZWISKO")));
    static const QRegularExpression pole(QStringLiteral("\\[(frds1|fruds1)\\.([^\\]]*)\\]"));
    for (const QString& plik : {dokumentDim().szablon, kartaKontroli().szablon}) {
        QFile f(sciezkaSzablonu(plik));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QString t = QString::fromUtf8(f.readAll());
        int ile = 0;
        // The loop's increment counts the matches into ile.
        for (auto it = pole.globalMatch(t); it.hasNext(); ++ile) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == QLatin1String("frds1"))
                QVERIFY2(kolumny.contains(m.captured(2)), qPrintable(plik + u' ' + m.captured(0)));
            else
                QVERIFY2(polaFruds1().contains(m.captured(2)),
                         qPrintable(plik + u' ' + m.captured(0)));
        }
        QVERIFY(ile > 10);
    }
}

QTEST_MAIN(TstWydruk)
#include "tst_wydruk.moc"
