#include "UGl.h"
#include "ui_UGl.h"

#include "Ikony.h"
#include "SingleInstance.h"
#include "UserInfo.h"

#include "editor/ComboBoxKB.h"
#include "editor/EdytorDim.h"
#include "editor/FnpNumericEdit.h"
#include "editor/GlTrelix.h"
#include "editor/OknoKomunikatu.h"
#include "editor/RadioGroup.h"
#include "editor/StronaEdytora.h"
#include "editor/WielkieLitery.h"
#include "session/UDb.h"
#include "HasSys.h"
#include "backup/UArchiw.h"
#include "db/Schema.h"
#include "editor/DimListModel.h"
#include "print/Wydruk.h"
#include "service/Aktualizacja.h"
#include "service/CUWebInfo.h"
#include "service/KlientUslugi.h"
#include "service/UKomunikat.h"
#include "service/Wysylka.h"
#include "session/Walidacja.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QScreen>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QValidator>

#include <stdexcept>

namespace trelix {

namespace {

const QString kSekcjaFRok = QStringLiteral("fg/fRok");
const QString kSekcjaFSzer = QStringLiteral("fg/fSzer");
const QString kSekcjaFWys = QStringLiteral("fg/fWys");

// The scanner capture writes into the editor page's controls by name.
class CelEdytora : public CelCzytnika
{
public:
    explicit CelEdytora(QWidget* edytor) : m_ed(edytor) {}

    // Every control the capture writes into, of the kind it needs; a
    // missing one is a fault of the program, reported loudly.
    static void sprawdz(QWidget* edytor)
    {
        for (const QString& n : kontrolkiCzytnika())
            if (!edytor->findChild<QWidget*>(n))
                brak(n);
    }
    [[noreturn]] static void brak(const QString& pole)
    {
        throw std::logic_error(
            QStringLiteral("Czytnik: brak kontrolki „%1”").arg(pole).toStdString());
    }
    template <typename T> T* kontrolka(const QString& pole) const
    {
        T* w = m_ed->findChild<T*>(pole);
        if (!w)
            brak(pole);
        return w;
    }

    void ustawTekst(const QString& pole, const QString& tekst) override
    {
        kontrolka<QLineEdit>(pole)->setText(tekst);
    }
    QStringList pozycje(const QString& pole) const override
    {
        QStringList l;
        auto* c = kontrolka<QComboBox>(pole);
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    void wybierz(const QString& pole, int indeks) override
    {
        if (auto* rg = m_ed->findChild<TRadioGroup*>(pole))
            rg->setItemIndex(indeks); // runs the group's click rules
        else
            kontrolka<QComboBox>(pole)->setCurrentIndex(indeks);
    }
    void pokazStrone(const QString& strona) override
    {
        auto* pg2 = kontrolka<QTabWidget>(QStringLiteral("pg2"));
        auto* ts = kontrolka<QWidget>(strona);
        if (pg2->currentWidget() != ts)
            pg2->setCurrentWidget(ts);
    }
    void ustawFokus(const QString& pole) override { kontrolka<QWidget>(pole)->setFocus(); }

private:
    QWidget* m_ed;
};

// The controls whose text the capture takes back: plain edit boxes (not the
// numeric ones) and the keyboard combo boxes.
bool tekstCofany(QWidget* w)
{
    if (qobject_cast<TFnpNumericEdit*>(w))
        return false;
    return qobject_cast<QLineEdit*>(w) || qobject_cast<TComboBoxKB*>(w);
}

QString tekstPola(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return QString();
}

void ustawTekstPola(QWidget* w, const QString& tekst)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(tekst);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(tekst);
        else
            c->setCurrentIndex(c->findText(tekst, Qt::MatchExactly));
    }
}

int liczba(const QSettings& s, const QString& key, int domyslna)
{
    bool ok = false;
    const int v = s.value(key).toString().trimmed().toInt(&ok);
    return ok ? v : domyslna;
}

} // namespace

// ------------------------------------------------------------ plain rules

StanAkcji stanAkcji(bool brakRekordow, int stat)
{
    StanAkcji a;
    if (brakRekordow)
        return a;
    const quint8 s = static_cast<quint8>(stat);
    a.pokazDim = true;
    a.kplDane = true;
    a.drkKontr = true;
    a.drukDim = s > 1;
    a.anuluj = s > 1 && s < 4;
    a.kopiuj = s == 4;
    a.sendDim = s == 1;
    a.edtDim = s < 2;
    return a;
}

QString tytulOkna(int wersja)
{
    // Up to fifteen significant digits, no trailing zeros, always a full stop.
    return QStringLiteral("Trelix V.") + QString::number(wersja / 100.0, 'g', 15);
}

UstawieniaOkna czytajUstawieniaOkna(const QString& iniFile)
{
    UstawieniaOkna u;
    const QSettings s(iniFile, QSettings::IniFormat);
    u.fRok = liczba(s, kSekcjaFRok, 0) >= 1 ? 1 : 0;
    const int szer = liczba(s, kSekcjaFSzer, UstawieniaOkna::kSzerokosc);
    const int wys = liczba(s, kSekcjaFWys, UstawieniaOkna::kWysokosc);
    u.fSzer = szer > 0 ? szer : UstawieniaOkna::kSzerokosc;
    u.fWys = wys > 0 ? wys : UstawieniaOkna::kWysokosc;
    return u;
}

bool zapiszUstawieniaOkna(const QString& iniFile, const UstawieniaOkna& u)
{
    QDir().mkpath(QFileInfo(iniFile).absolutePath());
    QSettings s(iniFile, QSettings::IniFormat);
    s.setValue(kSekcjaFRok, u.fRok);
    s.setValue(kSekcjaFSzer, u.fSzer);
    s.setValue(kSekcjaFWys, u.fWys);
    s.sync();
    return s.status() == QSettings::NoError;
}

// ------------------------------------------------------------ the window

TFormGl::TFormGl(TFDbf& sesja, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TFormGl>()), m_sesja(sesja)
{
    komunikator = komunikatorOkna(this);
    pytacz = pytaczOkna(this);
    ui->setupUi(this);
    FormCreate();
}

TFormGl::~TFormGl()
{
    qApp->removeEventFilter(this);
    if (m_klepsydra)
        QApplication::restoreOverrideCursor();
    FormDestroy();
}

TFrame1* TFormGl::frame() const
{
    return ui->frm;
}

int TFormGl::rg1Index() const
{
    return ui->grpRg1->checkedId() == 1 ? 1 : 0;
}

void TFormGl::FormCreate()
{
    lAktualizacja = false;

    // Pictures of the image list, by each action's index.
    for (QAction* a : findChildren<QAction*>()) {
        const QVariant idx = a->property("imageIndex");
        if (idx.isValid())
            a->setIcon(Ikony::ikona(idx.toInt()));
    }
    ui->grpRg1->setId(ui->rbWszystkie, 0);
    ui->grpRg1->setId(ui->rbBiezacyRok, 1);
    ui->EFiltr->setValidator(new WielkieLitery(ui->EFiltr));
    // The label belongs to the search box: it is shown and hidden with it.
    ui->EFiltr->installEventFilter(this);
    ui->EFiltr->hide();
    ui->lblEFiltr->hide();
    polaczAkcje();

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(40);
    connect(tmr1, &QTimer::timeout, this, &TFormGl::tmr1Timer);
    tmr1->start();
    // The window sees every key before the focused control does.
    qApp->installEventFilter(this);

    ui->frm->Inicjuj(&m_sesja);
    // The scanner capture writes into the editor by name: all there.
    CelEdytora::sprawdz(ui->frm->edytor());
    ui->frm->komunikator = [this](const Komunikat& k) {
        if (komunikator)
            komunikator(k);
    };
    ui->frm->setGlify(Ikony::ikona(3), Ikony::ikona(4));
    // While a record is being edited nothing else can be started.
    connect(ui->frm, &TFrame1::trybEdycji, this, &TFormGl::PrzelAkcje);
    // A double click or Enter on a row shows it, as "Pokaż szczegóły" does.
    connect(ui->frm, &TFrame1::pokazSzczegoly, this, [this] {
        if (ui->frm->showsList() && ui->actPokazDim->isEnabled())
            ui->actPokazDim->trigger();
    });
    ui->frm->setListControls(ui->EFiltr, [this] { return rg1Index(); });
    ui->frm->AfterScroll = [this] { IBQdimAfterScroll(); };

    setWindowTitle(tytulOkna(db::kSchemaVersion));
    cCzytnik.clear();

    // Size and list filter as they were left; the click handler is bound
    // only afterwards, so restoring the choice does not reload the list.
    m_iniFile =
        m_sesja.instalacja().dataFolder.isEmpty() ? QString() : m_sesja.instalacja().iniFile();
    const UstawieniaOkna u =
        m_iniFile.isEmpty() ? UstawieniaOkna() : czytajUstawieniaOkna(m_iniFile);
    ui->grpRg1->button(u.fRok)->setChecked(true);
    m_rg1Wybor = u.fRok;
    resize(u.fSzer, u.fWys);
    if (const QScreen* s = screen()) {
        QRect r = rect();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    connect(ui->grpRg1, &QButtonGroup::idClicked, this, &TFormGl::rg1Click);
}

void TFormGl::polaczAkcje()
{
    connect(ui->actKoniec, &QAction::triggered, this, &TFormGl::actKoniecExecute);
    connect(ui->actAktual, &QAction::triggered, this, &TFormGl::actAktualExecute);
    connect(ui->actInfo, &QAction::triggered, this, &TFormGl::actInfoExecute);
    // Backup and restore share one handler, as do new, edit and show: the
    // action's tag tells them apart.
    for (QAction* a : {ui->actKopia, ui->actOdtwDane})
        connect(a, &QAction::triggered, this, [this, a] { actKopiaExecute(a); });
    for (QAction* a : {ui->actNowyDim, ui->actEdtDim, ui->actPokazDim})
        connect(a, &QAction::triggered, this, [this, a] { actNowyDimExecute(a); });
    connect(ui->actKplDane, &QAction::triggered, this, &TFormGl::actKplDaneExecute);
    connect(ui->actSendDim, &QAction::triggered, this, &TFormGl::actSendDimExecute);
    connect(ui->actDrukDim, &QAction::triggered, this, &TFormGl::actDrukDimExecute);
    connect(ui->actDrkKontr, &QAction::triggered, this, &TFormGl::actDrkKontrExecute);
    connect(ui->actAnuluj, &QAction::triggered, this, &TFormGl::actAnulujExecute);
    connect(ui->actKopiuj, &QAction::triggered, this, &TFormGl::actKopiujExecute);
}

void TFormGl::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar is no new showing. The steps run once the
    // window has been painted, as they may wait for the service.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, &TFormGl::FormShow, Qt::QueuedConnection);
}

void TFormGl::FormShow()
{
    if (!isVisible())
        return; // hidden again before the steps could run
    SprawdzAktualizacje(false);
    if (lAktualizacja)
        return; // the window closes for the update: no list, no news
    ui->frm->setWhere(QString());
    ui->frm->OpenDim();
    ui->frm->registerEvents();
    connect(ui->EFiltr, &QLineEdit::textChanged, ui->frm, &TFrame1::EFiltrChange,
            Qt::UniqueConnection);
    SprawdzWiadomosci();
}

void TFormGl::SprawdzAktualizacje(bool lPytaj)
{
    if (m_sesja.urlVel().isEmpty()) {
        // No service named: only the versions the documents print.
        zObsluga(komunikator, [&] { usluga::wypelnijWersje(m_sesja); });
        return;
    }
    TFKom kom(this);
    usluga::OknaAktualizacji okna;
    okna.pokaz = komunikator;
    okna.pytaj = pytacz;
    okna.postep = [&kom](bool w) { kom.pokaz(w); };
    okna.etykieta = [&kom](const QString& t) { kom.ustawTekst(t); };
    okna.pozycja = [&kom](int p) { kom.ustawPozycje(p); };
    okna.rozmiar = [&kom](qint64 n) { kom.nRozmiar = n; };
    okna.pobrano = [&kom](qint64 n) { kom.HttpOnWork(n); };
    okna.odswiezListy = [this] { ui->frm->stronaEdytora()->Inicjuj(&m_sesja); };
    okna.zakonczDlaAktualizacji = [this](const QString& plik) {
        plikAktualizacji = plik;
        lAktualizacja = true;
        close();
    };
    zObsluga(komunikator, [&] { usluga::SprawdzAktualizacje(m_sesja, klient(), lPytaj, okna); });
}

void TFormGl::SprawdzWiadomosci()
{
    if (m_sesja.urlVel().isEmpty())
        return;
    std::optional<usluga::Wiadomosc> w;
    zObsluga(nullptr, [&] { w = usluga::pobierzWiadomosc(m_sesja, klient()); });
    if (!w)
        return; // the news check never reports anything
    TFWebInfo okno(this);
    okno.cIdInfo = w->id;
    okno.ustawTekst(w->tekst);
    if (pokazWiadomosc)
        pokazWiadomosc(okno);
    else
        okno.exec();
}

void TFormGl::IBQdimAfterScroll()
{
    // While a record is being edited every action stays disabled.
    if (ui->frm->lEdycja)
        return;
    const bool brak = ui->frm->isEmpty();
    const StanAkcji s = stanAkcji(brak, brak ? 0 : ui->frm->currentStat());
    ui->actEdtDim->setEnabled(s.edtDim);
    ui->actPokazDim->setEnabled(s.pokazDim);
    ui->actKplDane->setEnabled(s.kplDane);
    ui->actSendDim->setEnabled(s.sendDim);
    ui->actDrukDim->setEnabled(s.drukDim);
    ui->actDrkKontr->setEnabled(s.drkKontr);
    ui->actAnuluj->setEnabled(s.anuluj);
    ui->actKopiuj->setEnabled(s.kopiuj);
}

void TFormGl::rg1Click(int index)
{
    if (index == m_rg1Wybor)
        return; // the choice did not change
    if (!ui->frm->showsList()) {
        // The list is not shown while the editor is: the click is undone.
        if (QAbstractButton* b = ui->grpRg1->button(m_rg1Wybor))
            b->setChecked(true);
        return;
    }
    m_rg1Wybor = index;
    ui->frm->OpenDim();
    if (QTableView* g = ui->frm->grid())
        g->setFocus();
}

void TFormGl::tmr1Timer()
{
    // The scanner capture watches the pauses between keystrokes here.
    wykonajCzytnik(m_czytnik.tik(), nullptr);
}

bool TFormGl::FormKeyPress(QWidget* fokus, QKeyEvent* event)
{
    // A key travels up to the parents when the control ignores it: only its
    // first receiver counts.
    if (fokus != QApplication::focusWidget() || fokus->window() != this)
        return false;
    if (!ui->frm->lEdycja || !ui->frm->showsEditor())
        return false;
    QChar znak;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        znak = QChar(13);
    } else {
        const QString t = event->text();
        // Backspace and the other control keys always pass.
        if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() == 127)
            return false;
        znak = t.at(0);
    }
    const Czytnik::Decyzja d = m_czytnik.klawisz(znak);
    wykonajCzytnik(d, fokus);
    return !d.przepusc;
}

void TFormGl::wykonajCzytnik(const Czytnik::Decyzja& d, QWidget* fokus)
{
    if (fokus && tekstCofany(fokus)) {
        if (d.zapiszTekst)
            cTmp = tekstPola(fokus);
        else if (d.przywrocTekst)
            ustawTekstPola(fokus, cTmp);
    }
    if (d.zegar == Czytnik::Zegar::Restart)
        tmr1->start();
    else if (d.zegar == Czytnik::Zegar::Stop)
        tmr1->stop();
    if (d.klepsydra != m_klepsydra) {
        if (d.klepsydra)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        m_klepsydra = d.klepsydra;
    }
    cCzytnik = m_czytnik.bufor();
    if (d.nastepnePole) {
        // A button the user moved to with Tab is pressed by Enter; from a
        // field Enter moves on to the next field, never onto a button.
        if (auto* b = qobject_cast<QPushButton*>(fokus))
            b->click();
        else if (!fokus || !ui->frm->doNastepnegoPola(fokus))
            focusNextPrevChild(true);
    }
    if (d.kod != Czytnik::Kod::Brak) {
        CelEdytora cel(ui->frm->edytor());
        zastosujKod(d.kod, d.tresc, cel); // errors are silent
    }
}

void TFormGl::closeEvent(QCloseEvent* event)
{
    // Not while a record is edited, nor while the service is being asked.
    if (ui->frm->lEdycja || (m_klient && m_klient->zajety())) {
        event->ignore();
        return;
    }
    ui->frm->unregisterEvents();
    event->accept();
    QCoreApplication::exit(0);
}

void TFormGl::FormDestroy()
{
    if (m_iniFile.isEmpty())
        return;
    UstawieniaOkna u;
    u.fRok = rg1Index();
    const QSize rozmiar =
        (isMaximized() || isMinimized() || isFullScreen()) && normalGeometry().isValid()
            ? normalGeometry().size()
            : size();
    u.fSzer = rozmiar.width();
    u.fWys = rozmiar.height();
    zapiszUstawieniaOkna(m_iniFile, u);
}

void TFormGl::przywroc()
{
    przywrocOkno(this);
}

bool TFormGl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        FormKeyPress(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == ui->EFiltr &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        ui->lblEFiltr->setVisible(event->type() == QEvent::ShowToParent);
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ actions

void TFormGl::funkcjaNiedostepna()
{
    komunikator(Komunikat{QStringLiteral("Funkcja będzie dostępna w kolejnej wersji programu."),
                          QStringLiteral("Trelix"), Ikona::Informacja});
}

void TFormGl::actKoniecExecute()
{
    // Ends the program at once, also while a record is being edited.
    QCoreApplication::exit(0);
}

void TFormGl::actAktualExecute()
{
    SprawdzAktualizacje(true);
}

void TFormGl::actKopiaExecute(QAction* sender)
{
    // Tag 0 backup, 1 restore. Nothing of the program uses the database
    // while the dialog is open: the window hidden, the list, its events and
    // the connection closed.
    const db::ConnectParams polaczenie = m_sesja.IBDB1.params();
    kopia::Baza baza{polaczenie.database, polaczenie.user, polaczenie.password};
    if (kopia::naSerwerze(baza.nazwa)) {
        // Through a server only the database's owner or its administrator
        // may check, back up and restore it: the administrator's password.
        const std::optional<QString> haslo =
            hasloAdministratora ? hasloAdministratora() : WidgetStartupUi().hasloSysdba();
        if (!haslo)
            return;
        baza.uzytkownik = QStringLiteral("SYSDBA");
        baza.haslo = *haslo;
    }
    hide();
    ui->frm->unregisterEvents();
    ui->frm->listModel()->close();
    m_sesja.IBDB1.close();
    {
        TFArchiw dlg(this);
        dlg.nAkcja = qint16(sender ? sender->property("tag").toInt() : 0);
        dlg.baza = baza;
        dlg.temp = m_sesja.instalacja().tempFolder;
        dlg.komunikator = komunikator;
        dlg.pytacz = pytacz;
        if (pokazArchiwizacje)
            pokazArchiwizacje(dlg);
        else
            dlg.exec();
    }
    int vp = 0;
    try {
        m_sesja.IBDB1.open(polaczenie);
        vp = usluga::wypelnijWersje(m_sesja).first;
    } catch (const std::exception& e) {
        // No hidden window left behind: the program says so and ends.
        komunikator(Komunikat{QStringLiteral("Nie można ponownie połączyć się z bazą danych:\r") +
                                  tekstBledu(e) + QStringLiteral("\rProgram zostanie zamknięty."),
                              QStringLiteral("Trelix"), Ikona::Blad});
        QCoreApplication::exit(0);
        return;
    }
    if (vp != db::kSchemaVersion) {
        komunikator(Komunikat{QStringLiteral("Program zostanie zamknięty - uruchom go ponownie")});
        QCoreApplication::exit(0);
        return;
    }
    // Shown again: the showing steps run again (list, events, update check,
    // news).
    show();
}

void TFormGl::actInfoExecute()
{
    TFUserInfo dlg(m_sesja, this);
    dlg.exec();
}

void TFormGl::actNowyDimExecute(QAction* sender)
{
    // Tag 0 new, 1 edit, 2 show (or back to the list).
    const int tag = sender->property("tag").toInt();
    const bool wstecz = tag == 2 && ui->actPokazDim->property("imageIndex").toInt() ==
                                        edytor::wygladPokaz(true).obraz;
    if (tag == 2)
        ustawPokaz(!wstecz);
    zObsluga(komunikator, [&] { ui->frm->wejdz(tag, wstecz); });
}

void TFormGl::ustawPokaz(bool wstecz)
{
    const edytor::WygladPokaz w = edytor::wygladPokaz(wstecz);
    ui->actPokazDim->setText(w.tekst);
    ui->actPokazDim->setToolTip(w.tekst);
    ui->actPokazDim->setProperty("imageIndex", w.obraz);
    ui->actPokazDim->setIcon(Ikony::ikona(w.obraz));
}

void TFormGl::PrzelAkcje(bool lEdycja)
{
    for (QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        if (a->objectName().startsWith(QLatin1String("act")))
            a->setEnabled(!lEdycja);
    if (!lEdycja)
        IBQdimAfterScroll();
}

void TFormGl::actKplDaneExecute()
{
    // The report breaks its lines with a bare carriage return; the message
    // box needs line feeds to show them.
    QString raport;
    if (!zObsluga(komunikator, [&] { raport = KplDane(ui->frm->biezaca()); }))
        return;
    komunikator(
        Komunikat{raport.isEmpty() ? QStringLiteral("Dane w dokumentacji poprawne") : raport});
}

usluga::KlientUslugi& TFormGl::klient()
{
    if (!m_klient) {
        m_klient = std::make_unique<usluga::KlientUslugi>(usluga::ustawieniaSesji(m_sesja));
        m_klient->komunikator = [this](const Komunikat& k) {
            if (komunikator)
                komunikator(k);
        };
    }
    return *m_klient;
}

void TFormGl::actSendDimExecute()
{
    if (ui->frm->isEmpty())
        return;
    const int id = ui->frm->currentId();
    zObsluga(komunikator, [&] { usluga::wyslijDim(m_sesja, klient(), id, komunikator); });
}

void TFormGl::drukuj(const druk::Dokument& d)
{
    if (ui->frm->isEmpty())
        return;
    const int id = ui->frm->currentId();
    const druk::DialogDruku dialog = dialogDruku ? dialogDruku : [this](QPrinter& p) {
        QPrintDialog okno(&p, this);
        return okno.exec() == QDialog::Accepted;
    };
    // The list stays open on the same record: printing only reads it.
    zObsluga(komunikator, [&] { druk::drukuj(m_sesja, id, d, komunikator, dialog); });
}

void TFormGl::actDrukDimExecute()
{
    drukuj(druk::dokumentDim());
}

void TFormGl::actDrkKontrExecute()
{
    drukuj(druk::kartaKontroli());
}

void TFormGl::actAnulujExecute()
{
    if (ui->frm->isEmpty())
        return;
    // Everything the request carries is read now: a change event may move
    // the list while the service answers.
    usluga::DoAnulowania d;
    d.id = ui->frm->currentId();
    d.stat = ui->frm->currentStat();
    d.kodZ = ui->frm->currentField(QStringLiteral("KODZ")).toString();
    d.nrPoj = ui->frm->currentField(QStringLiteral("NRPOJ")).toString();
    d.wRoku = ui->frm->currentField(QStringLiteral("WROKU")).toString();
    zObsluga(komunikator, [&] {
        usluga::anulujDim(m_sesja, klient(), d, komunikator, pytacz,
                          [this] { actKopiujExecute(); });
    });
}

void TFormGl::actKopiujExecute()
{
    // The edit action loads the documentation with everything in it; it
    // is then saved as a new one.
    // A cancelled documentation is copied too: it is only read.
    zObsluga(komunikator, [&] { ui->frm->wejdz(1, false, true); });
    if (ui->frm->lEdycja && !ui->frm->lNowy)
        ui->frm->NowyZKopii();
}

} // namespace trelix
