/*
 * Holds the state of the editor's component slots: each slot's dictionary table (from kTabele),
 * its chosen component ID and a producer filter. Inicjuj loads the producer lists from the
 * database into combo boxes and binds each box to zmianaProducenta, which maps the box index to a
 * producer ID. zapytanie combines a slot's state with warunki (multivalve kinds and the tank tabs
 * read through Zbiornik) into the picker query. EReduktButtonClick runs that picker and stores the
 * chosen ID, while leaving a box resolves the typed name through IdPoNazwie. Every database call
 * goes through transakcja, so a transaction must be set before Inicjuj or any look-up.
 */
#include "ElemInst.h"

#include "LimitWpisywania.h"
#include "OknoKomunikatu.h"
#include "SlotEdit.h"
#include "WyswZest.h"

#include "db/Fb.h"
#include "db/Sql.h"
#include "db/Win1250.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <stdexcept>

namespace trelix {

namespace {

// The array is indexed by slot number, so the order must follow the slot constants; several slots
// share a table (1 and 10, 7 and 19, 14 and 20, 17 and 18).
const std::array<const char*, kLiczbaSlotow> kTabele = {
    "Reduktory", // 0  ERedukt
    "ECU",       // 1  EECU
    "SCG",       // 2  ESCG
    "Wtrysk",    // 3  EWtrysk
    "FiltrFl",   // 4  EFiltrFl
    "PrzewGaz",  // 5  EPrzewGaz
    "PrzewLPG",  // 6  EPrzewLPG
    "Wieloz",    // 7  EWieloz1
    "ZawGaz",    // 8  EElZaw
    "ZFiltr",    // 9  EZFiltr
    "ECU",       // 10 (no control)
    "PrzelS",    // 11 EPrzelS
    "STG",       // 12 ESTG
    "MgWtrysk",  // 13 EWtrMag
    "ObZaw",     // 14 EObWiel1
    "WlewG",     // 15 EWlewG
    "ZawB",      // 16 EZawB
    "Zbiorniki", // 17 eZbNazwa1
    "Zbiorniki", // 18 EZbNazwa2
    "Wieloz",    // 19 EWieloz2
    "ObZaw",     // 20 EObWiel2
};

} // namespace

QString tabelaSlotu(int slot)
{
    if (slot < 0 || slot >= kLiczbaSlotow)
        return {};
    return QString::fromLatin1(kTabele[size_t(slot)]);
}

bool maListeProducentow(int slot)
{
    // Slots 5 and 6 honour a producer filter but have no list, so their IdProd stays 0 unless
    // something outside this class sets it.
    return (slot >= sRedukt && slot <= sFiltrFl) || slot == sElZaw || slot == sPrzelS;
}

bool filtrujePoProducencie(int slot)
{
    return (slot >= sRedukt && slot <= sPrzewLPG) || slot == sElZaw || slot == sPrzelS;
}

int zbiornikSlotu(int slot)
{
    return slot == sZbiornik1 ? 1 : slot == sZbiornik2 ? 2 : 0;
}

int zbiornikWielozaworu(int slot)
{
    return slot == sWieloz1 ? 1 : slot == sWieloz2 ? 2 : 0;
}

std::optional<QString> liczbaZbiornika(const QString& tekst)
{
    QString t = tekst.trimmed();
    // Example: " 12,5 " becomes "12.5" before isPlainNumber judges it.
    t.replace(u',', u'.');
    if (!db::sql::isPlainNumber(t))
        return std::nullopt;
    return t;
}

std::optional<QString> zapytanieWyboru(int slot, const TElemInst& elem, const WarunkiWyboru& w)
{
    db::sql::PickerFilter f;
    f.table = elem.Tabela;
    // IdProd 0 adds no producer condition, and slots outside filtrujePoProducencie ignore IdProd
    // entirely.
    if (elem.IdProd > 0 && filtrujePoProducencie(slot))
        f.producer = elem.IdProd;
    // Slot 7 takes tank 1's multivalve kinds and slot 19 takes tank 2's.
    if (const int n = zbiornikWielozaworu(slot))
        f.allowedMultivalves = n == 1 ? w.cDopWielZ : w.cDopWielZ2;
    if (const int n = zbiornikSlotu(slot)) {
        const DaneZbiornika& z = w.zbiornik[size_t(n - 1)];
        // An empty capacity stops the picker before the diameter is even examined.
        if (z.pojemnosc.trimmed().isEmpty())
            return std::nullopt;
        // A diameter or capacity that is not a number matches no tank.
        const auto d = liczbaZbiornika(z.srednica);
        const auto v = liczbaZbiornika(z.pojemnosc);
        if (!d || !v)
            return std::nullopt;
        f.tank = db::sql::PickerFilter::Tank{z.typ, *d, *v};
    }
    return db::sql::pickerQuery(f);
}

// ---------------------------------------------------------------- ElemInst

ElemInst::ElemInst(QObject* parent) : QObject(parent)
{
    // Only Tabela is set here; ID, IdProd and doSprawdzenia keep their defaults until Inicjuj
    // runs.
    for (int s = 0; s < kLiczbaSlotow; ++s)
        aElemInst[size_t(s)].Tabela = tabelaSlotu(s);
}

ElemInst::~ElemInst() = default;

db::Transaction& ElemInst::transakcja() const
{
    // With no transaction set, every query of this class throws logic_error instead of running.
    if (!m_tra)
        throw std::logic_error("ElemInst: no read transaction");
    return *m_tra;
}

QVector<TaProd>* ElemInst::producenci(int slot)
{
    switch (slot) {
    case sRedukt:
        return &aProdRedukt;
    case sECU:
        return &aProdECU;
    case sSCG:
        return &aProdSCG;
    case sWtrysk:
        return &aProdWtrysk;
    case sFiltrFl:
        return &aProdFiltrFL;
    case sPrzewGaz:
        return &aProdPrzewGaz;
    case sPrzewLPG:
        return &aProdPrzewLPG;
    case sElZaw:
        return &aProdZawGaz;
    case sPrzelS:
        return &aProdPrzelS;
    default:
        return nullptr;
    }
}

WarunkiWyboru ElemInst::warunki() const
{
    WarunkiWyboru w;
    w.cDopWielZ = cDopWielZ;
    w.cDopWielZ2 = cDopWielZ2;
    // Without the Zbiornik callback both tank entries keep empty texts, so the tank pickers never
    // open (zapytanieWyboru returns nullopt).
    if (Zbiornik) {
        w.zbiornik[0] = Zbiornik(1);
        w.zbiornik[1] = Zbiornik(2);
    }
    return w;
}

void ElemInst::Inicjuj(const QHash<int, QComboBox*>& listyProducentow)
{
    for (int s = 0; s < kLiczbaSlotow; ++s) {
        if (maListeProducentow(s)) {
            QComboBox* cb = listyProducentow.value(s);
            // The box is rebound only when it differs from the one already held; the old
            // connection is dropped first, so a repeated Inicjuj never makes one change fire
            // twice.
            if (cb && m_listy.value(s) != cb) {
                QObject::disconnect(m_polaczenia.value(s));
                m_listy.insert(s, cb);
                m_polaczenia.insert(s,
                                    connect(cb, &QComboBox::currentIndexChanged, this,
                                            [this, s](int index) { zmianaProducenta(s, index); }));
            }
            // producenci is non-null for every slot that maListeProducentow accepts; a null cb
            // still fills the array.
            WczytajProducentow(*producenci(s), tabelaSlotu(s), s, cb);
        } else {
            // Slots without a list are reset to their table with ID and filter 0, and
            // doSprawdzenia back to false.
            aElemInst[size_t(s)] = TElemInst{tabelaSlotu(s), 0, 0};
        }
    }
    // The hose arrays are emptied because their slots get no list here.
    aProdPrzewGaz.clear();
    aProdPrzewLPG.clear();
}

int ElemInst::LiczProducentow(const QString& tabela)
{
    db::Statement q(transakcja(), db::sql::producentList(tabela));
    db::ResultSet rs = q.open();
    int n = 0;
    // The producers are counted by stepping through the rows; nothing else is read.
    while (rs.next())
        ++n;
    return n;
}

void ElemInst::WczytajProducentow(QVector<TaProd>& a, const QString& tabela, int slot,
                                  QComboBox* cb)
{
    // Reading into locals first means an exception thrown mid-read leaves the array, the box and
    // the slot unchanged.
    QVector<TaProd> nowe;
    QStringList nazwy;
    {
        db::Statement q(transakcja(), db::sql::producentList(tabela));
        db::ResultSet rs = q.open();
        while (rs.next()) {
            const QString nazwa = rs.field(1).asString();
            // Ind is the position plus 1 because combo index 0 is the empty item; the third
            // producer gets Ind 3 and sits at combo index 3.
            nowe.append(TaProd{rs.field(0).asInt(), int(nowe.size()) + 1,
                               nazwa.left(TaProd::kDlugoscNazwy)});
            nazwy << nazwa;
        }
    }
    a = nowe;
    if (cb) {
        // Filling the list is no choice of the user.
        const QSignalBlocker blokada(cb);
        cb->clear();
        cb->addItem(QString());
        cb->addItems(nazwy);
        // Because signals are blocked, zmianaProducenta does not run; the slot reset below zeroes
        // the filter instead.
        cb->setCurrentIndex(0);
    }
    if (slot >= 0 && slot < kLiczbaSlotow)
        aElemInst[size_t(slot)] = TElemInst{tabela, 0, 0};
}

void ElemInst::zmianaProducenta(int slot, int index)
{
    if (slot < 0 || slot >= kLiczbaSlotow)
        return;
    const QVector<TaProd>* a = producenci(slot);
    int id = 0;
    // Index 0 (the empty item) and -1 (a cleared box) give 0; index 2 takes the ID of entry 1.
    if (a && index >= 1 && index <= a->size())
        id = a->at(index - 1).ID;
    aElemInst[size_t(slot)].IdProd = id;
}

void ElemInst::zerujProducentow()
{
    for (auto it = m_listy.constBegin(); it != m_listy.constEnd(); ++it)
        if (it.value())
            it.value()->setCurrentIndex(0);
    for (TElemInst& e : aElemInst)
        e.IdProd = 0;
}

std::optional<QString> ElemInst::zapytanie(int slot) const
{
    if (slot < 0 || slot >= kLiczbaSlotow)
        return std::nullopt;
    // The conditions are read at call time, so each opening sees the current tank tabs and
    // multivalve kinds.
    return zapytanieWyboru(slot, aElemInst[size_t(slot)], warunki());
}

void ElemInst::EReduktButtonClick(SlotEdit* box)
{
    const int s = box->tag();
    const std::optional<QString> sql = zapytanie(s);
    if (!sql)
        return;
    const int n = zbiornikSlotu(s);
    // The picker is placed by the box's position on the screen.
    const QWidget* rodzic = box->parentWidget();
    // The picker is placed at the parent's top-left corner in screen coordinates, or at the screen
    // origin when the box has no parent.
    const QPoint p = rodzic ? rodzic->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    TFWyswZest okno(box, p.x(), p.y(), *sql, n > 0, &transakcja());
    const int wynik = PokazWybor ? PokazWybor(okno) : okno.exec();
    if (wynik != QDialog::Accepted)
        return;
    box->setText(okno.cNazwaElem);
    box->setCursorPosition(0); // a name longer than the box shows its start
    ustawId(s, okno.nIdElem);
    if (n > 0) {
        // The multivalves that fit are those of the tank just chosen.
        (n == 1 ? cDopWielZ : cDopWielZ2) = okno.cWielZElem;
        emit zbiornikWybrany(n);
    }
}

int ElemInst::IdPoNazwie(int slot, const QString& nazwa)
{
    if (slot < 0 || slot >= kLiczbaSlotow)
        return 0;
    // A name the database's code page cannot hold, or longer than the name
    // column, names no component.
    const QString& tabela = aElemInst[size_t(slot)].Tabela;
    // firstUnrepresentable returning 0 or more means at least one character cannot be encoded;
    // such names, names containing NUL and over-long names all give 0 without running a query.
    if (db::firstUnrepresentable(nazwa) >= 0 || nazwa.contains(QChar(0)) ||
        nazwa.size() > db::sql::elementNameLength(tabela))
        return 0;
    std::optional<QString> dop;
    // Multivalve slots restrict the look-up to their tank's allowed kinds; other slots pass
    // nullopt.
    if (const int n = zbiornikWielozaworu(slot))
        dop = n == 1 ? cDopWielZ : cDopWielZ2;
    db::Statement q(transakcja(), db::sql::elementByName(tabela, nazwa, dop));
    db::ResultSet rs = q.open();
    // Only the first matching row counts, and its ID is read by column name.
    return rs.next() ? rs.field(QStringLiteral("ID")).asInt() : 0;
}

void ElemInst::EReduktExit(SlotEdit* box)
{
    const int s = box->tag();
    if (s < 0 || s >= kLiczbaSlotow)
        return;
    // A look-up that fails leaves the slot empty, not on the component
    // it held before the name was changed, and to be looked up again.
    TElemInst& e = aElemInst[size_t(s)];
    e.ID = 0;
    e.doSprawdzenia = true;
    e.ID = IdPoNazwie(s, box->text());
    // This line is reached only when IdPoNazwie returns; if it throws, the ID of 0 and the flag
    // set above remain.
    e.doSprawdzenia = false;
}

void ElemInst::ustawId(int slot, int id)
{
    if (slot < 0 || slot >= kLiczbaSlotow)
        return;
    aElemInst[size_t(slot)].ID = id;
    // The flag is cleared because the ID now matches what the box shows.
    aElemInst[size_t(slot)].doSprawdzenia = false;
}

template <typename F> void ElemInst::zObsluga(QWidget* okno, F&& f)
{
    // Errors go to komunikator when it is set, otherwise to one built for the window, under the
    // title "Błąd".
    trelix::zObsluga(komunikator ? komunikator : komunikatorOkna(okno), std::forward<F>(f),
                     QStringLiteral("Błąd"));
}

void ElemInst::podlacz(SlotEdit* box)
{
    // A name is typed no longer than the component tables hold it; one
    // loaded or picked stays whole.
    const int s = box->tag();
    if (s >= 0 && s < kLiczbaSlotow)
        LimitWpisywania::ustaw(box, db::sql::elementNameLength(aElemInst[size_t(s)].Tabela));
    connect(box, &SlotEdit::buttonClicked, this,
            [this, box] { zObsluga(box, [&] { EReduktButtonClick(box); }); });
    connect(box, &SlotEdit::exited, this, [this, box] {
        // Multivalves are chosen in the picker only; a box that cannot be
        // typed into holds nothing typed to look up.
        if (zbiornikWielozaworu(box->tag()) || box->isReadOnly())
            return;
        zObsluga(box, [&] { EReduktExit(box); });
    });
}

} // namespace trelix
