#include "StronaEdytora.h"

#include "ui_StronaEdytora.h"

#include "ComboBoxKB.h"
#include "EdytorDim.h"
#include "ElemInst.h"
#include "FnpNumericEdit.h"
#include "LimitWpisywania.h"
#include "OknoKomunikatu.h"
#include "RadioGroup.h"
#include "ReguleEdytora.h"
#include "SlotEdit.h"
#include "WielkieLitery.h"

#include "db/Fb.h"
#include "db/Sql.h"
#include "session/UDb.h"
#include "session/ZapisDim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QStyleOptionTab>
#include <QTabBar>

#include <cmath>
#include <stdexcept>

namespace trelix {

namespace {

// The slots whose box and ID come straight from the documentation; the
// tanks (17, 18) follow their tank chain, and the second ECU has no box.
constexpr SlotElementu kSlotyWprost[] = {
    sRedukt,  sElZaw,    sZFiltr,   sECU,     sPrzelS,  sSCG,  sSTG,   sWtrysk,  sWtrMag,
    sFiltrFl, sPrzewGaz, sPrzewLPG, sWieloz1, sObWiel1, sZawB, sWlewG, sWieloz2, sObWiel2,
};

// Group captions in bold blue; the controls inside keep the page's font
// and colours.
void pogrubNiebieski(QGroupBox* g)
{
    const QFont zwykly = g->font();
    const QPalette paleta = g->palette();
    for (QWidget* w : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Set explicitly, so that they no longer follow the group's font.
        QFont f = zwykly;
        f.setBold(zwykly.bold());
        w->setFont(f);
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, paleta.color(QPalette::WindowText));
        w->setPalette(p);
    }
    QFont f = zwykly;
    f.setBold(true);
    g->setFont(f);
    QPalette p = paleta;
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    g->setPalette(p);
}

// The tank tabs: captions centred on one line, blue on the active tab,
// black and 4 pixels lower on the others, on the tab's own background.
// Built on a base style of its own: a proxy given the application's style
// would take it over and draw every other tab bar of the program this way.
class StylZakladekZbiornika : public QProxyStyle
{
public:
    StylZakladekZbiornika() = default;
    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override
    {
        if (element == CE_TabBarTabLabel) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(opt)) {
                const bool aktywna = tab->state & State_Selected;
                QRect r = tab->rect;
                if (!aktywna)
                    r.translate(0, 4);
                p->save();
                p->setPen(aktywna ? QColor(0, 0, 255) : QColor(0, 0, 0));
                p->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, tab->text);
                p->restore();
                return;
            }
        }
        QProxyStyle::drawControl(element, opt, p, w);
    }
};

void ustawTekst(QLineEdit* e, const QString& t)
{
    e->setText(t);
    e->setCursorPosition(0);
}

// Both radio buttons unchecked (they are exclusive while one is checked).
void odznacz(QRadioButton* a, QRadioButton* b)
{
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

// Base colour of a box (the required colour and its variants).
void kolorTla(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// The boxes limit typing and pasting only: what is loaded or scanned stays
// whole. Limits the form lacks are those of the save: the odometer goes
// into an integer column, the fitter into 30 characters.
void ograniczWpisywanie(Ui::StronaEdytora* ui)
{
    for (QLineEdit* e : ui->pg2->findChildren<QLineEdit*>()) {
        if (qobject_cast<TFnpNumericEdit*>(e) || qobject_cast<SlotEdit*>(e))
            continue; // their own typing rules
        if (e->maxLength() < 32767)
            LimitWpisywania::ustaw(e);
    }
    LimitWpisywania::ustaw(ui->EStanL, 9);
    LimitWpisywania::ustaw(ui->EOsMont->lineEdit(), 30);
}

QStringList pozycje(const QComboBox* cb)
{
    QStringList l;
    for (int i = 0; i < cb->count(); ++i)
        l << cb->itemText(i);
    return l;
}

} // namespace

StronaEdytora::StronaEdytora(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::StronaEdytora>())
{
    ui->setupUi(this);
    ui->pg2->setCurrentIndex(0);
    // The editor does not hold the window's size up: below its natural
    // size its controls are squeezed (the window can still be made small).
    ui->pg2->setMinimumSize(400, 300);
    // A condensed face where the system has one: the page was laid out for
    // a narrower font than the usual Linux sans.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Condensed"))) {
        QFont f = font();
        f.setFamily(QStringLiteral("DejaVu Sans Condensed"));
        setFont(f);
    }
    // Lists size themselves by a few characters instead of their longest
    // item, so the tank group fits beside the LPG group at the default
    // window size; the emission boxes keep room for "00,00".
    // A list opens with at most 15 rows; the style's own list that covers
    // the screen's height (and ignores that number) is not used.
    for (QComboBox* c : findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
        c->setMaxVisibleItems(15);
        c->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    }
    for (TFnpNumericEdit* e : findChildren<TFnpNumericEdit*>())
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000,00")) + 12);
    ui->pc1->setCurrentIndex(0);
    auto* styl = new StylZakladekZbiornika;
    styl->setParent(ui->pc1->tabBar());
    ui->pc1->tabBar()->setStyle(styl);
    for (QGroupBox* g : {ui->grpWlasciciel, ui->grpPojazd, ui->grpDokumentacja, ui->grpMonter,
                         ui->grpLPG, ui->grpZbiornik})
        pogrubNiebieski(g);

    ui->ENrRej->setValidator(new WielkieLitery(ui->ENrRej));
    ui->ERokP->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->ERokP));
    ui->EDataDim->setDate(QDate::currentDate());
    ograniczWpisywanie(ui.get());

    pokazPrzyciski(false);
    connect(ui->btnZapisz, &QPushButton::clicked, this, &StronaEdytora::zapiszKlik);
    connect(ui->btnAnuluj, &QPushButton::clicked, this, &StronaEdytora::anulujKlik);

    komunikator = komunikatorOkna(this);
    m_elem = new ElemInst(this);
    m_elem->komunikator = [this](const Komunikat& k) { pokaz(k); };
    for (SlotEdit* box : findChildren<SlotEdit*>())
        m_elem->podlacz(box);
    m_reguly = std::make_unique<ReguleEdytora>(
        this, *m_elem, [this]() -> const QVector<TaProd>& { return aTypZbr; }, this);
    m_reguly->komunikator = [this](const Komunikat& k) { pokaz(k); };
    m_reguly->podlacz();

    // The page starts as it is shown outside editing.
    PrzelKontrol(false);
}

StronaEdytora::~StronaEdytora() = default;

void StronaEdytora::pokaz(const Komunikat& k)
{
    if (komunikator)
        komunikator(k);
}

void StronaEdytora::Inicjuj(TFDbf* sesja)
{
    m_sesja = sesja;
    // Pick lists: producers and the slot table, tank types, makes,
    // fitters. Without a connection only the fitters can be filled (one
    // that was lost is attached again by the first query).
    const bool baza = sesja && (sesja->IBDB1.isOpen() || sesja->IBDB1.isLost());
    if (baza) {
        m_elem->setTransakcja(&sesja->IBT1);
        m_elem->Inicjuj({{sRedukt, ui->EProdRedukt},
                         {sECU, ui->EProdECU},
                         {sSCG, ui->EProdSCG},
                         {sWtrysk, ui->EProdWtrysk},
                         {sFiltrFl, ui->EProdFiltrFL},
                         {sElZaw, ui->EProdZawGaz},
                         {sPrzelS, ui->eProdPrzelS}});
    } else {
        m_elem->setTransakcja(nullptr);
    }

    {
        const QSignalBlocker b1(ui->EZbTyp1);
        const QSignalBlocker b2(ui->EZbTyp2);
        ui->EZbTyp1->clear();
        ui->EZbTyp2->clear();
        aTypZbr.clear();
        if (baza) {
            db::Statement q(sesja->IBT1, db::sql::selectTypyZbiornikow());
            db::ResultSet rs = q.open();
            while (rs.next()) {
                const QString nazwa = rs.field(1).asString();
                aTypZbr.append(TaProd{rs.field(0).asInt(), int(aTypZbr.size()),
                                      nazwa.left(TaProd::kDlugoscNazwy)});
                ui->EZbTyp1->addItem(nazwa);
                ui->EZbTyp2->addItem(nazwa);
            }
        }
        ui->EZbTyp1->setCurrentIndex(-1);
        ui->EZbTyp2->setCurrentIndex(-1);
    }

    {
        const QSignalBlocker b(ui->EMarka);
        ui->EMarka->clear();
        aMarki.clear();
        if (baza) {
            db::Statement q(sesja->IBT1, db::sql::selectMarki());
            db::ResultSet rs = q.open();
            while (rs.next()) {
                const QString marka = rs.field(1).asString();
                aMarki.append(TaProd{rs.field(0).asInt(), int(aMarki.size()),
                                     marka.left(TaProd::kDlugoscNazwy)});
                ui->EMarka->addItem(marka);
            }
        }
        ui->EMarka->setCurrentIndex(-1);
    }

    {
        m_reguly->monterzy = sesja ? sesja->DaneFirmy.Monter : std::array<TMonter, 8>{};
        const QSignalBlocker b(ui->EOsMont);
        ui->EOsMont->clear();
        for (const TMonter& m : m_reguly->monterzy)
            if (!m.Nazwisko.isEmpty())
                ui->EOsMont->addItem(m.Nazwisko);
        ui->EOsMont->setCurrentIndex(-1);
        ui->EOsMont->setEditText(QString());
    }
}

void StronaEdytora::zeruj()
{
    for (QLineEdit* e : {ui->ENazwisko, ui->EImie, ui->EKodP, ui->EMiasto, ui->EUlica, ui->ENip,
                         ui->ETel, ui->ETelKom, ui->EMail, ui->ENrRej, ui->EModel, ui->EPojemn,
                         ui->EIlCyl, ui->EIlZaw, ui->EVin, ui->ERokP, ui->EStanL, ui->EPrzeszkol})
        e->clear();
    ui->mmo1->clear();
    ui->mmo2->clear();
    ui->rgPrzetwDan->setItemIndex(-1);
    ui->rgDataPR->setItemIndex(-1);
    ui->EMarka->setCurrentIndex(-1);
    ui->EKat->setCurrentIndex(-1);
    ui->EOsMont->setCurrentIndex(-1);
    ui->EOsMont->setEditText(QString());
    ui->ERUZ->setCurrentIndex(2);
    ui->EGener->setCurrentIndex(0);
    kolorTla(ui->EVin, regula::kKolorWymagany);

    for (SlotEdit* box : findChildren<SlotEdit*>())
        box->clear();
    for (int s = 0; s < kLiczbaSlotow; ++s)
        m_elem->ustawId(s, 0);

    for (int n : {1, 2}) {
        auto* typ = n == 1 ? ui->EZbTyp1 : ui->EZbTyp2;
        typ->setCurrentIndex(-1);
        m_reguly->EZbTyp1Change(n);
    }
    for (QLineEdit* e : {ui->EZbNr1, ui->EZbNr2, ui->ENrProtZB1, ui->ENrProtZB2})
        e->clear();

    for (TFnpNumericEdit* e : {ui->ECOJal, ui->EHCJal, ui->ECOPodw, ui->EHCPodw, ui->ELamPodw,
                               ui->eCOJB, ui->eHCJB, ui->eCOPB, ui->eHCPB, ui->eLPB})
        e->setValue(0);

    for (QLineEdit* e : {ui->EOsMontStan, ui->EKodZ, ui->ENrPoj, ui->EWRoku})
        e->clear();
    ui->EDataDim->setDate(QDate::currentDate());

    for (QCheckBox* c : {ui->cbKontrolaPdMI, ui->cbKontrolaPdMIW, ui->cbKontrolaPoMI})
        c->setChecked(false);
    odznacz(ui->rbKontrolaPdMIDS0, ui->rbKontrolaPdMIDS1);
    ui->EErrBenz->clear();
    ui->EUwagiBenz->clear();
}

void StronaEdytora::setForms(const Dokumentacja& d, bool lEdycja)
{
    m_reguly->trybEdycji = lEdycja;

    const std::pair<TFnpNumericEdit*, double> pomiary[] = {
        {ui->ECOJal, d.coJ},      {ui->EHCJal, d.hcJ}, {ui->ECOPodw, d.coW}, {ui->EHCPodw, d.hcW},
        {ui->ELamPodw, d.lambda}, {ui->eCOJB, d.coJB}, {ui->eHCJB, d.hcJB},  {ui->eCOPB, d.coPB},
        {ui->eHCPB, d.hcPB},      {ui->eLPB, d.lPB}};
    for (const auto& [e, v] : pomiary)
        e->setValue(v);

    ustawTekst(ui->ENazwisko, d.nazwisko);
    ustawTekst(ui->EImie, d.imie);
    ustawTekst(ui->EKodP, d.kodP);
    ustawTekst(ui->EMiasto, d.miasto);
    ustawTekst(ui->EUlica, d.ulica);
    ustawTekst(ui->ENip, d.nip);
    ustawTekst(ui->ETel, d.tel);
    ustawTekst(ui->ETelKom, d.kom);
    ustawTekst(ui->EMail, d.mail);

    ustawTekst(ui->ENrRej, d.nrRej);
    // A make that is not among the list's entries keeps the previous one.
    const int marka = edytor::indeksMarki(aMarki, d.idMarka);
    if (marka >= 0)
        ui->EMarka->setCurrentIndex(marka);
    ustawTekst(ui->EModel, d.model);
    const int kat = edytor::ostatniRowny(pozycje(ui->EKat), d.kat);
    if (kat >= 0)
        ui->EKat->setCurrentIndex(kat);
    const int ruz = edytor::indeksPozycji(d.ruz, ui->ERUZ->count());
    if (ruz >= 0)
        ui->ERUZ->setCurrentIndex(ruz);
    const int gener = edytor::indeksPozycji(d.gener, ui->EGener->count());
    if (gener >= 0)
        ui->EGener->setCurrentIndex(gener);

    ustawTekst(ui->EVin, d.vin);
    kolorTla(ui->EVin,
             !d.vin.isEmpty() && d.vin.size() != 17 ? regula::kKolorVin : regula::kKolorWymagany);

    ui->ERokP->setText(edytor::liczbaLubPusty(d.rokP));
    ui->EPojemn->setText(edytor::liczbaLubPusty(d.pojemn));
    ui->EIlZaw->setText(edytor::liczbaLubPusty(d.ilZaw));
    ui->EIlCyl->setText(edytor::liczbaLubPusty(d.ilCyl));
    // Choosing another period runs the period rule; the same one nothing.
    ui->rgDataPR->setItemIndex(edytor::wyborGrupy(d.dataPR, ui->rgDataPR->items().size()));
    ui->EStanL->setText(edytor::liczbaLubPusty(d.stanL));
    ustawTekst(ui->EPrzeszkol, d.przeszkol);
    ui->rgPrzetwDan->setItemIndex(edytor::wyborGrupy(d.przetwDan, ui->rgPrzetwDan->items().size()));

    QHash<int, SlotEdit*> sloty;
    for (SlotEdit* box : findChildren<SlotEdit*>())
        sloty.insert(box->tag(), box);
    for (const SlotElementu s : kSlotyWprost) {
        if (SlotEdit* box = sloty.value(s))
            ustawTekst(box, d.slot(s).nazwa);
        m_elem->ustawId(s, d.slot(s).id);
    }
    m_elem->ustawId(sECU2, 0);

    ustawZbiornik(d, 1);
    ustawZbiornik(d, 2);

    ustawTekst(ui->EZbNr1, d.nrZbr);
    ustawTekst(ui->EZbNr2, d.nrZbr2);
    ustawTekst(ui->ENrProtZB1, d.nrProtZbr);
    ustawTekst(ui->ENrProtZB2, d.nrProtZbr2);
    ui->mmo1->setPlainText(d.uwagi1);
    ui->mmo2->setPlainText(d.uwagi2);

    {
        // Loading is no choice of the user: the fitter rule does not run.
        const QSignalBlocker b(ui->EOsMont);
        if (lEdycja)
            ui->EOsMont->setCurrentIndex(edytor::ostatniRowny(pozycje(ui->EOsMont), d.osMont));
        ui->EOsMont->setEditText(d.osMont);
    }
    ustawTekst(ui->EOsMontStan, d.osMontStan);
    ustawTekst(ui->EKodZ, d.kodZ);
    ustawTekst(ui->ENrPoj, d.nrPoj);
    ustawTekst(ui->EWRoku, d.wRoku);
    ui->EDataDim->setDate(d.dataDim.isValid() ? d.dataDim : QDate::currentDate());

    ui->cbKontrolaPdMI->setChecked(d.kontrolaPdMI == 1);
    ui->cbKontrolaPdMIW->setChecked(d.kontrolaPdMIW == 1);
    ustawTekst(ui->EUwagiBenz, d.uwagiBenz);
    const edytor::Diagnostyka dg = edytor::diagnostyka(d.kontrolaPdMIDS);
    if (dg.brakBledow)
        ui->rbKontrolaPdMIDS0->setChecked(true);
    else if (dg.bledy)
        ui->rbKontrolaPdMIDS1->setChecked(true);
    else
        odznacz(ui->rbKontrolaPdMIDS0, ui->rbKontrolaPdMIDS1);
    ustawTekst(ui->EErrBenz, d.errBenz);
    ui->cbKontrolaPoMI->setChecked(d.kontrolaPoMI == 1);
}

void StronaEdytora::ustawZbiornik(const Dokumentacja& dok, int n)
{
    const bool drugi = n == 2;
    TComboBoxKB* typ = drugi ? ui->EZbTyp2 : ui->EZbTyp1;
    TComboBoxKB* sr = drugi ? ui->EZbSr2 : ui->EZbSr1;
    TComboBoxKB* poj = drugi ? ui->EZbPoj2 : ui->EZbPoj1;
    SlotEdit* nazwa = drugi ? ui->EZbNazwa2 : ui->eZbNazwa1;
    const TypZbiornika& t = dok.typZbiornika[drugi ? 1 : 0];
    const int sZb = drugi ? sZbiornik2 : sZbiornik1;
    const int sWz = drugi ? sWieloz2 : sWieloz1;

    for (QComboBox* cb : {static_cast<QComboBox*>(typ), static_cast<QComboBox*>(sr),
                          static_cast<QComboBox*>(poj)}) {
        cb->setCurrentIndex(-1);
        if (cb->isEditable())
            cb->setEditText(QString());
    }
    // Loading opens no picker: when the capacity fits several tanks, the
    // row's own tank is set below anyway. PrzelKontrol switches the box
    // back afterwards.
    nazwa->setShowMode(true);
    const int it = edytor::indeksWgId(aTypZbr, t.typ);
    if (it >= 0)
        typ->setCurrentIndex(it);
    // The type rule fills the diameters (and runs the rules below it).
    m_reguly->EZbTyp1Change(n);
    const int d = edytor::pozycjaLiczby(pozycje(sr), t.d);
    if (d >= 0) {
        sr->setCurrentIndex(d);
        m_reguly->EZbSr1Change(n);
        const int v = edytor::pozycjaLiczby(pozycje(poj), t.v);
        if (v >= 0) {
            poj->setCurrentIndex(v);
            m_reguly->EZbPoj1Change(n);
        }
    }
    // The row's tank stands, whatever the look-up found, and so does its
    // multivalve: the look-up may have found another tank of the same
    // size first and dropped a multivalve that does not fit that one.
    ustawTekst(nazwa, dok.slot(sZb).nazwa);
    m_elem->ustawId(sZb, dok.slot(sZb).id);
    SlotEdit* wieloz = drugi ? ui->EWieloz2 : ui->EWieloz1;
    ustawTekst(wieloz, dok.slot(sWz).nazwa);
    m_elem->ustawId(sWz, dok.slot(sWz).id);
}

void StronaEdytora::PrzelKontrol(bool lEdycja)
{
    const bool ro = !lEdycja;
    m_reguly->trybEdycji = lEdycja;

    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (auto* slot = qobject_cast<SlotEdit*>(e)) {
            slot->setShowMode(ro);
            continue;
        }
        QWidget* rodzic = e->parentWidget();
        if (qobject_cast<QComboBox*>(rodzic) || qobject_cast<QAbstractSpinBox*>(rodzic))
            continue; // the edit part of a list or date box
        e->setReadOnly(ro || e->property("tag").toInt() == 9);
    }
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        m->setReadOnly(ro);
    for (TRadioGroup* g : findChildren<TRadioGroup*>())
        g->setReadOnly(ro);
    // A record shown stays as stored: no list opens or changes.
    for (TComboBoxKB* cb : findChildren<TComboBoxKB*>())
        cb->setZablokowany(ro);
    // The tank types: a plain box in show mode (no list opens), a list
    // while editing.
    for (TComboBoxKB* cb : {ui->EZbTyp1, ui->EZbTyp2}) {
        cb->setReadOnly(ro);
        cb->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
        cb->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    }
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setEnabled(!ro);
    for (QRadioButton* r : {ui->rbKontrolaPdMIDS0, ui->rbKontrolaPdMIDS1})
        r->setEnabled(!ro);

    // The LPG group: in show mode each slot and the heading of the slot
    // column span the producer column, whose lists and heading are hidden.
    // The producer lists of the pipes are never shown.
    const std::pair<QWidget*, QWidget*> wierszeLPG[] = {{ui->lblProducent, ui->lblNazwaEl},
                                                        {ui->EProdRedukt, ui->ERedukt},
                                                        {ui->EProdZawGaz, ui->EElZaw},
                                                        {nullptr, ui->EZFiltr},
                                                        {ui->EProdECU, ui->EECU},
                                                        {ui->eProdPrzelS, ui->EPrzelS},
                                                        {ui->EProdSCG, ui->ESCG},
                                                        {nullptr, ui->ESTG},
                                                        {ui->EProdWtrysk, ui->EWtrysk},
                                                        {nullptr, ui->EWtrMag},
                                                        {ui->EProdFiltrFL, ui->EFiltrFl},
                                                        {nullptr, ui->EPrzewGaz},
                                                        {nullptr, ui->EPrzewLPG}};
    QGridLayout* siatka = ui->layLPG;
    for (const auto& [producent, slot] : wierszeLPG) {
        int wiersz = 0, kolumna = 0, wierszy = 0, kolumn = 0;
        siatka->getItemPosition(siatka->indexOf(slot), &wiersz, &kolumna, &wierszy, &kolumn);
        siatka->removeWidget(slot);
        siatka->addWidget(slot, wiersz, ro ? 1 : 2, 1, ro ? 2 : 1);
        if (producent)
            producent->setVisible(!ro);
    }
}

void StronaEdytora::pokazPrzyciski(bool widoczne)
{
    ui->btnZapisz->setVisible(widoczne);
    ui->btnAnuluj->setVisible(widoczne);
    ui->btnKopOsP->setVisible(widoczne);
}

void StronaEdytora::bezNumeru()
{
    for (QLineEdit* e : {ui->EKodZ, ui->ENrPoj, ui->EWRoku})
        e->clear();
    ui->EDataDim->setDate(QDate::currentDate());
}

void StronaEdytora::naPoczatek()
{
    ui->pc1->setCurrentWidget(ui->ts11);
}

namespace {

bool jestPolem(const QWidget* w, const QWidget* strona)
{
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(strona))
        return false;
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QTabBar*>(w))
        return false;
    const QWidget* rodzic = w->parentWidget();
    if (qobject_cast<const QComboBox*>(rodzic) || qobject_cast<const QAbstractSpinBox*>(rodzic))
        return false; // the edit part of a list or date box: the box counts
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return !m->isReadOnly();
    if (const auto* cb = qobject_cast<const TComboBoxKB*>(w))
        return !cb->isReadOnly();
    return true;
}

} // namespace

QList<QWidget*> StronaEdytora::polaZakladki(int zakladka) const
{
    QList<QWidget*> pola;
    QWidget* strona = ui->pg2->widget(zakladka);
    if (!strona)
        return pola;
    QSet<const QWidget*> grupyRadiowe;
    // The tab order of the page: the focus chain, from the page on.
    QWidget* w = strona->nextInFocusChain();
    for (int n = 0; w != strona && n < 2000; w = w->nextInFocusChain(), ++n) {
        if (!strona->isAncestorOf(w) || !jestPolem(w, strona))
            continue;
        if (auto* r = qobject_cast<QRadioButton*>(w)) {
            // One stop per group of exclusive buttons: the chosen one, or
            // the first.
            const QWidget* grupa = r->parentWidget();
            if (grupyRadiowe.contains(grupa))
                continue;
            grupyRadiowe.insert(grupa);
            for (QRadioButton* inny :
                 grupa->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (inny->isChecked() && jestPolem(inny, strona))
                    w = inny;
        }
        pola.append(w);
    }
    return pola;
}

void StronaEdytora::naPierwszePole()
{
    ui->pg2->setCurrentIndex(0);
    const QList<QWidget*> pola = polaZakladki(0);
    if (!pola.isEmpty())
        pola.first()->setFocus(Qt::OtherFocusReason);
}

bool StronaEdytora::doNastepnegoPola(QWidget* od)
{
    const int n = ui->pg2->count();
    for (int z = 0; z < n; ++z) {
        const QList<QWidget*> pola = polaZakladki(z);
        // The field itself or the box it is part of.
        qsizetype i = -1;
        for (QWidget* w = od; w && i < 0; w = w->parentWidget())
            i = pola.indexOf(w);
        if (i < 0)
            continue;
        if (i + 1 < pola.size()) {
            pola.at(i + 1)->setFocus(Qt::TabFocusReason);
            return true;
        }
        for (int k = 1; k <= n; ++k) {
            const int nast = (z + k) % n;
            const QList<QWidget*> dalej = polaZakladki(nast);
            if (dalej.isEmpty())
                continue;
            ui->pg2->setCurrentIndex(nast);
            dalej.first()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return true;
    }
    return false;
}

void StronaEdytora::sprawdzNieudaneSloty()
{
    for (SlotEdit* box : findChildren<SlotEdit*>()) {
        const int s = box->tag();
        if (s >= 0 && s < kLiczbaSlotow && m_elem->aElemInst[size_t(s)].doSprawdzenia)
            m_elem->EReduktExit(box);
    }
}

Dokumentacja StronaEdytora::dokumentacja() const
{
    Dokumentacja d;
    d.nazwisko = ui->ENazwisko->text();
    d.imie = ui->EImie->text();
    d.miasto = ui->EMiasto->text();
    d.kodP = ui->EKodP->text();
    d.ulica = ui->EUlica->text();
    d.tel = ui->ETel->text();
    d.kom = ui->ETelKom->text();
    d.mail = ui->EMail->text();
    d.nip = ui->ENip->text();
    d.przetwDan = ui->rgPrzetwDan->itemIndex();
    d.nrRej = ui->ENrRej->text();
    d.model = ui->EModel->text();
    d.vin = ui->EVin->text();
    d.przeszkol = ui->EPrzeszkol->text();
    // No make chosen: none (0).
    const int marka = ui->EMarka->currentIndex();
    if (marka >= 0 && marka < aMarki.size()) {
        d.idMarka = aMarki.at(marka).ID;
        d.marka = ui->EMarka->currentText();
    }
    d.kat = ui->EKat->currentIndex() >= 0 ? ui->EKat->currentText() : QString();
    // Number boxes: not a number (empty included) gives 0.
    d.rokP = zapis::liczba(ui->ERokP->text());
    d.pojemn = zapis::liczba(ui->EPojemn->text());
    d.ilZaw = zapis::liczba(ui->EIlZaw->text());
    d.ilCyl = zapis::liczba(ui->EIlCyl->text());
    d.stanL = zapis::liczba(ui->EStanL->text());
    d.ruz = ui->ERUZ->currentIndex();
    d.gener = ui->EGener->currentIndex();
    d.dataPR = ui->rgDataPR->itemIndex();

    QHash<int, SlotEdit*> sloty;
    for (SlotEdit* box : findChildren<SlotEdit*>())
        sloty.insert(box->tag(), box);
    for (int i = 0; i < kLiczbaSlotow; ++i) {
        Skladnik& s = d.slot(i);
        s.id = m_elem->aElemInst[size_t(i)].ID;
        if (SlotEdit* box = sloty.value(i); box && s.id != 0)
            s.nazwa = box->text();
    }
    d.slot(sECU2) = Skladnik{};
    for (int n : {0, 1}) {
        const DaneZbiornika z = m_reguly->zbiornik(n + 1);
        d.typZbiornika[size_t(n)] = TypZbiornika{z.typ, z.srednica, z.pojemnosc};
    }
    d.nrZbr = ui->EZbNr1->text();
    d.nrProtZbr = ui->ENrProtZB1->text();
    d.nrZbr2 = ui->EZbNr2->text();
    d.nrProtZbr2 = ui->ENrProtZB2->text();

    // An emptied box counts as 0; any other text that is no number stops
    // the save.
    auto pomiar = [](const TFnpNumericEdit* e, const char* pole) {
        if (e->text().trimmed().isEmpty())
            return 0.0;
        try {
            return e->value();
        } catch (const NumericConversionError&) {
            throw std::invalid_argument(QStringLiteral("Pole „%1” nie zawiera poprawnej liczby.")
                                            .arg(QString::fromUtf8(pole))
                                            .toStdString());
        }
    };
    auto calk = [](double v) { return zapis::calkowita(v); };
    d.coJ = pomiar(ui->ECOJal, "CO bieg jałowy (LPG)");
    d.hcJ = calk(pomiar(ui->EHCJal, "HC bieg jałowy (LPG)"));
    d.coW = pomiar(ui->ECOPodw, "CO obroty podwyższone (LPG)");
    d.hcW = calk(pomiar(ui->EHCPodw, "HC obroty podwyższone (LPG)"));
    d.lambda = pomiar(ui->ELamPodw, "Lambda (LPG)");
    d.coJB = pomiar(ui->eCOJB, "CO bieg jałowy (benzyna)");
    d.hcJB = calk(pomiar(ui->eHCJB, "HC bieg jałowy (benzyna)"));
    d.coPB = pomiar(ui->eCOPB, "CO obroty podwyższone (benzyna)");
    d.hcPB = calk(pomiar(ui->eHCPB, "HC obroty podwyższone (benzyna)"));
    d.lPB = pomiar(ui->eLPB, "Lambda (benzyna)");

    d.uwagi1 = ui->mmo1->toPlainText();
    d.uwagi2 = ui->mmo2->toPlainText();
    d.osMont = ui->EOsMont->currentText();
    d.osMontStan = ui->EOsMontStan->text();
    d.kontrolaPdMI = ui->cbKontrolaPdMI->isChecked() ? 1 : 0;
    d.kontrolaPdMIW = ui->cbKontrolaPdMIW->isChecked() ? 1 : 0;
    d.kontrolaPoMI = ui->cbKontrolaPoMI->isChecked() ? 1 : 0;
    d.kontrolaPdMIDS = ui->rbKontrolaPdMIDS0->isChecked()   ? 0
                       : ui->rbKontrolaPdMIDS1->isChecked() ? 1
                                                            : -1;
    d.errBenz = ui->EErrBenz->text();
    d.uwagiBenz = ui->EUwagiBenz->text();
    d.kodZ = ui->EKodZ->text();
    d.nrPoj = ui->ENrPoj->text();
    d.wRoku = ui->EWRoku->text();
    d.dataDim = ui->EDataDim->date();
    return d;
}

void StronaEdytora::setGlify(const QIcon& zapisz, const QIcon& anuluj)
{
    ui->btnZapisz->setIcon(zapisz);
    ui->btnAnuluj->setIcon(anuluj);
}

} // namespace trelix
