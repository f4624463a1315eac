// Component slots and the picker: the picker query of every slot with its
// narrowing, the producer lists and their filter on real dictionaries, the
// look-up of a typed name (quotes and other SQL characters included), the
// picker window (columns, sizes, placement, "Koniec", "Anuluj", double
// click, lazy reading) and the slot box.
#include "common/TestDb.h"

#include "DemoDb.h"

#include "db/Fb.h"
#include "editor/ElemInst.h"
#include "editor/SlotEdit.h"
#include "editor/WyswZest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace trelix;
using namespace trelix::db;

// Registers DaneZbiornika with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH in pickerQuery.
Q_DECLARE_METATYPE(trelix::DaneZbiornika)

namespace {

// Rows added to the demo dictionaries.
constexpr int kEcuBezProducenta = 9001; // ECU whose producer is not set
// initTestCase adds this many STG rows with IDs 1001 to 1300. lazyReading expects the full picker
// list to be longer than this count, so the demo data must hold at least one active STG row of its
// own.
constexpr int kStgWierszy = 300;        // STG rows "Czujnik temperatury T-nnn"

// Runs the query in the given transaction and collects the first column of each row as an int,
// keeping the order the query returns. Several tests compare a picker's list to this in order, so
// the ORDER BY in the SQL passed here matters.
QList<int> ids(Transaction& tra, const QString& sql)
{
    Statement q(tra, sql);
    ResultSet rs = q.open();
    QList<int> out;
    while (rs.next())
        out << rs.field(0).asInt();
    return out;
}

// What the picker should do when it is shown.
enum class Akcja { Koniec, PodwojneKlikniecie, Anuluj, Escape };

} // namespace

// Registers Akcja so choose_data can hold it in a data column.
Q_DECLARE_METATYPE(Akcja)

class TstPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pickerQuery_data();
    void pickerQuery();
    void placement_data();
    void placement();
    void slotBox();

    void producerList_data();
    void producerList();
    void producerNarrowsPicker_data();
    void producerNarrowsPicker();

    void typedName_data();
    void typedName();
    void leavingTheBox();
    void databaseErrorsReported();
    void slotBoxTypingLimit_data();
    void slotBoxTypingLimit();

    void pickerWindow_data();
    void pickerWindow();
    void choose_data();
    void choose();
    void koniecOnEmptyList_data();
    void koniecOnEmptyList();
    void tankPickerNeedsCapacity_data();
    void tankPickerNeedsCapacity();
    void chosenTankNarrowsMultivalves();
    void chosenNameShowsItsStart_data();
    void chosenNameShowsItsStart();
    void lazyReading();

private:
    // Shows the picker, records what it lists, does m_akcja on row m_wiersz.
    int obsluz(TFWyswZest& d);

    // Test database fixture. TRELIX_REQUIRE_DB is checked against it at the start of every
    // database-backed test.
    test::TestDb m_fx;
    ConnectParams m_p;
    Attachment m_att;
    // The single transaction every test reads through. It is created once in initTestCase, after
    // all rows are added, and outlives the per-test ElemInst objects.
    std::unique_ptr<Transaction> m_tra;
    // Recreated in init for each test function and data row, so no slot state or hook carries over
    // from one test to the next.
    std::unique_ptr<ElemInst> m_elem;
    std::unique_ptr<QWidget> m_okno;
    // Owned by m_okno through the Qt parent chain, so it is deleted with the window in cleanup.
    // chosenTankNarrowsMultivalves points it at another box so that obsluz computes placement for
    // that box.
    SlotEdit* m_box = nullptr;
    // Tank data returned by the Zbiornik hook: tank n reads element n-1, so the hook supports only
    // tanks 1 and 2.
    std::array<DaneZbiornika, 2> m_zb;

    // the picker as the hook saw it
    Akcja m_akcja = Akcja::Koniec;
    // Row that obsluz makes current before acting. A value past the last row leaves no row
    // current.
    int m_wiersz = 0;
    // Number of times the picker was shown. Tests read 0 as "the picker did not open".
    int m_pokazan = 0;
    // Filled by obsluz with the id and INDEKS text of every row, after all rows have been fetched.
    // Calls append, so a second picker in one test needs these cleared first.
    QList<int> m_lista;
    QStringList m_indeksy;
    QSize m_rozmiar;
    // m_pozycja is where the dialog actually stood. m_oczekiwanaPozycja is what polozenieWyboru
    // gives for the current m_box, so choose can compare the two.
    QPoint m_pozycja, m_oczekiwanaPozycja;
    // Set when the dialog is hidden after the action, meaning the chosen button, double click or
    // Escape closed it.
    bool m_zamkniety = false;
};

// Builds the database once for the whole class: demo data, one ECU whose IDPROD is NULL
// (producerList expects it to give an empty producer entry), and 300 STG rows for lazyReading.
void TstPicker::initTestCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    m_p = m_fx.create();
    m_att = test::attach(m_p);
    demo::fillDatabase(m_att);
    m_att.executeImmediate(QStringLiteral("INSERT INTO ECU (ID,NAZWA,HOMOL,ACT,IDPROD) VALUES "
                                          "(%1,'ECU bez producenta','E0',1,NULL)")
                               .arg(kEcuBezProducenta));
    m_att.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO STG (ID,NAZWA,HOMOL,ACT) VALUES (1000+:I, "
                       "'Czujnik temperatury T-'||LPAD(:I,3,'0'), 'H-'||:I, 1); I = I + 1; END END")
            .arg(kStgWierszy));
    m_tra = std::make_unique<Transaction>(m_att);
}

// Both hooks send the dialog to obsluz instead of a real modal run, and tank data to m_zb. The
// transaction is only handed over when initTestCase created it.
void TstPicker::init()
{
    m_elem = std::make_unique<ElemInst>();
    if (m_tra)
        m_elem->setTransakcja(m_tra.get());
    m_elem->PokazWybor = [this](TFWyswZest& d) { return obsluz(d); };
    m_elem->Zbiornik = [this](int n) { return m_zb[size_t(n - 1)]; };
    m_zb = {};
    m_okno = std::make_unique<QWidget>();
    m_okno->resize(600, 500);
    auto* lay = new QVBoxLayout(m_okno.get());
    // The spacing moves the slot box down from the window's top edge, so its global position is
    // not the window origin.
    lay->addSpacing(260);
    m_box = new SlotEdit(m_okno.get());
    lay->addWidget(m_box);
    lay->addStretch();
    m_akcja = Akcja::Koniec;
    m_wiersz = 0;
    m_pokazan = 0;
    m_lista.clear();
    m_indeksy.clear();
    m_zamkniety = false;
}

// The window goes first, deleting m_box and any boxes a test added to it, and then the ElemInst
// those boxes were bound to.
void TstPicker::cleanup()
{
    m_okno.reset();
    m_elem.reset();
}

// Stands in for the modal run of the picker. It records the size and position, shows the dialog
// and waits until it is exposed, and returns -1 if that never happens. It then reads every batch
// so the recorded lists are complete, makes m_wiersz current, and performs m_akcja. The dialog's
// result is returned to ElemInst as the outcome of the run.
int TstPicker::obsluz(TFWyswZest& d)
{
    ++m_pokazan;
    m_rozmiar = d.size();
    m_pozycja = d.pos();
    // The expected position is computed the way the dialog is placed: the box geometry in its
    // parent's coordinates, plus the parent's origin on screen.
    const QWidget* rodzic = m_box->parentWidget();
    const QPoint p = rodzic->mapToGlobal(QPoint(0, 0));
    m_oczekiwanaPozycja = polozenieWyboru(m_box->geometry(), p.x(), p.y(), d.size());
    d.show();
    if (!QTest::qWaitForWindowExposed(&d))
        return -1;
    WyborModel* m = d.model();
    while (m->canFetchMore())
        m->fetchMore();
    for (int r = 0; r < m->rowCount(); ++r) {
        m_lista << m->wiersz(r).id;
        m_indeksy << m->data(m->index(r, WyborModel::kIndeks)).toString();
    }
    // If the list is shorter than m_wiersz (for example, empty), no row becomes current, and the
    // action then runs with nothing chosen.
    if (m_wiersz < m->rowCount()) {
        const QModelIndex ix = m->index(m_wiersz, WyborModel::kNazwa);
        d.grid()->setCurrentIndex(ix);
        d.grid()->scrollTo(ix);
    }
    switch (m_akcja) {
    case Akcja::Koniec:
        QTest::mouseClick(d.btnKoniec(), Qt::LeftButton);
        break;
    // A single click selects the row under the cursor before the double click. Both clicks hit the
    // centre of the row's name cell.
    case Akcja::PodwojneKlikniecie: {
        const QRect r = d.grid()->visualRect(m->index(m_wiersz, WyborModel::kNazwa));
        QTest::mouseClick(d.grid()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(d.grid()->viewport(), Qt::LeftButton, {}, r.center());
        break;
    }
    case Akcja::Anuluj:
        QTest::mouseClick(d.btnAnuluj(), Qt::LeftButton);
        break;
    case Akcja::Escape:
        QTest::keyClick(d.grid(), Qt::Key_Escape);
        break;
    }
    // The dialog's own visibility after the action shows whether that action closed it.
    m_zamkniety = !d.isVisible();
    return d.result();
}

// ------------------------------------------------------------ pure parts

void TstPicker::pickerQuery_data()
{
    // Each row gives a slot, the slot's producer, the two multivalve lists and both tanks' data,
    // and expects the exact SQL text that zapytanieWyboru returns. A null string in sql means it
    // must return no query.
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("idProd");
    QTest::addColumn<QString>("dop1");
    QTest::addColumn<QString>("dop2");
    QTest::addColumn<DaneZbiornika>("zb1");
    QTest::addColumn<DaneZbiornika>("zb2");
    QTest::addColumn<QString>("sql"); // null: the picker does not open

    const DaneZbiornika pusty;
    const QString tail = QStringLiteral(" ORDER BY Nazwa");

    QTest::newRow("reducer, producer chosen")
        << 0 << 5 << ""
        << "" << pusty << pusty
        << "SELECT * FROM Reduktory WHERE Act=1 and IDPROD=5 ORDER BY Nazwa";
    QTest::newRow("reducer, empty producer")
        << 0 << 0 << ""
        << "" << pusty << pusty << "SELECT * FROM Reduktory WHERE Act=1 ORDER BY Nazwa";
    // In these slots the producer narrows the list only when it is above 0. With 3 the query gains
    // "and IDPROD=3"; with 0 it ends after "Act=1".
    for (int s : {1, 2, 3, 4, 5, 6, 8, 11}) {
        QTest::addRow("slot %d honours its producer", s)
            << s << 3 << ""
            << "" << pusty << pusty
            << "SELECT * FROM " + tabelaSlotu(s) + " WHERE Act=1 and IDPROD=3" + tail;
        QTest::addRow("slot %d, empty producer", s)
            << s << 0 << ""
            << "" << pusty << pusty << "SELECT * FROM " + tabelaSlotu(s) + " WHERE Act=1" + tail;
    }
    // In these slots, producer 3 is set but must not reach the WHERE clause.
    for (int s : {9, 10, 12, 13, 14, 15, 16, 20})
        QTest::addRow("slot %d ignores a producer", s)
            << s << 3 << ""
            << "" << pusty << pusty << "SELECT * FROM " + tabelaSlotu(s) + " WHERE Act=1" + tail;

    // The list is wrapped in commas and tested with LIKE against ",IDP,". For example, ",1,2,5,"
    // matches IDP 2 through "%,2,%" but would not match 12. Slot 7 reads dop1 and slot 19 reads
    // dop2.
    QTest::newRow("multivalve of tank 1")
        << 7 << 0 << "1,2,5"
        << "4" << pusty << pusty
        << "SELECT * FROM Wieloz WHERE Act=1 and ',1,2,5,' LIKE '%,'||IDP||',%' ORDER BY Nazwa";
    // An empty list gives ",,", which no numeric IDP can match, so the picker lists nothing rather
    // than everything.
    QTest::newRow("multivalve of tank 1, empty list")
        << 7 << 0 << ""
        << "4" << pusty << pusty
        << "SELECT * FROM Wieloz WHERE Act=1 and ',,' LIKE '%,'||IDP||',%' ORDER BY Nazwa";
    QTest::newRow("multivalve of tank 2 uses tank 2's list")
        << 19 << 0 << "1"
        << "3,4" << pusty << pusty
        << "SELECT * FROM Wieloz WHERE Act=1 and ',3,4,' LIKE '%,'||IDP||',%' ORDER BY Nazwa";
    QTest::newRow("multivalve ignores a producer")
        << 7 << 3 << "1"
        << "" << pusty << pusty
        << "SELECT * FROM Wieloz WHERE Act=1 and ',1,' LIKE '%,'||IDP||',%' ORDER BY Nazwa";
    // The quote is doubled inside the literal, so the list "1','2" becomes ',1'',''2,' and stays a
    // single string.
    QTest::newRow("multivalve list with a quote stays one text")
        << 7 << 0 << "1','2"
        << "" << pusty << pusty
        << "SELECT * FROM Wieloz WHERE Act=1 and ',1'',''2,' LIKE '%,'||IDP||',%' ORDER BY Nazwa";

    // The three fields are the tank's type, diameter and capacity, as the expected SQL shows:
    // {3,"300","42,5"} gives Typ=3, D=300 and V=42.5 once the decimal comma becomes a dot.
    const DaneZbiornika zb42{3, QStringLiteral("300"), QStringLiteral("42,5")};
    const DaneZbiornika zb54{5, QStringLiteral("600"), QStringLiteral("54")};
    // Tank 1 (slot 17) without a capacity must not open the picker, even though tank 2 has one.
    QTest::newRow("tank 1, capacity empty")
        << 17 << 0 << ""
        << "" << DaneZbiornika{3, "300", ""} << zb54 << QString();
    QTest::newRow("tank 1, capacity blank")
        << 17 << 0 << ""
        << "" << DaneZbiornika{3, "300", "  "} << zb54 << QString();
    QTest::newRow("tank 1, decimal comma")
        << 17 << 0 << ""
        << "" << zb42 << DaneZbiornika{}
        << "SELECT * FROM Zbiorniki WHERE Act=1 and Typ=3 and D=300 and V=42.5 ORDER BY Nazwa";
    // Blanks around the capacity are trimmed: " 60 " gives V=60.
    QTest::newRow("tank 1, blanks around the capacity")
        << 17 << 0 << ""
        << "" << DaneZbiornika{3, "300", " 60 "} << pusty
        << "SELECT * FROM Zbiorniki WHERE Act=1 and Typ=3 and D=300 and V=60 ORDER BY Nazwa";
    QTest::newRow("tank 1 ignores a producer")
        << 17 << 4 << ""
        << "" << zb42 << pusty
        << "SELECT * FROM Zbiorniki WHERE Act=1 and Typ=3 and D=300 and V=42.5 ORDER BY Nazwa";
    // Tank 2 (slot 18) reads only its own data, so a capacity set only for tank 1 still gives no
    // query.
    QTest::newRow("tank 2 with only tank 1's capacity")
        << 18 << 0 << ""
        << "" << zb42 << DaneZbiornika{5, "600", ""} << QString();
    QTest::newRow("tank 2 uses tank 2's tab")
        << 18 << 0 << ""
        << "" << DaneZbiornika{3, "300", ""} << zb54
        << "SELECT * FROM Zbiorniki WHERE Act=1 and Typ=5 and D=600 and V=54 ORDER BY Nazwa";
    // These four rows put non-numeric text into the diameter or capacity, or leave the diameter
    // empty. Each must yield no query, not a query carrying that text.
    QTest::newRow("capacity with a statement appended")
        << 17 << 0 << ""
        << "" << DaneZbiornika{3, "300", "42,5; DELETE FROM DIM"} << pusty << QString();
    QTest::newRow("diameter with a condition appended")
        << 17 << 0 << ""
        << "" << DaneZbiornika{3, "300 or 1=1", "42"} << pusty << QString();
    QTest::newRow("capacity with two commas")
        << 17 << 0 << ""
        << "" << DaneZbiornika{3, "300", "4,2,5"} << pusty << QString();
    QTest::newRow("diameter empty") << 17 << 0 << ""
                                    << "" << DaneZbiornika{3, "", "42"} << pusty << QString();
}

void TstPicker::pickerQuery()
{
    QFETCH(int, slot);
    QFETCH(int, idProd);
    QFETCH(QString, dop1);
    QFETCH(QString, dop2);
    QFETCH(DaneZbiornika, zb1);
    QFETCH(DaneZbiornika, zb2);
    QFETCH(QString, sql);

    // The slot's current choice (77) appears nowhere in any expected SQL, so an existing choice
    // does not narrow the list.
    TElemInst e{tabelaSlotu(slot), 77, idProd};
    WarunkiWyboru w;
    w.cDopWielZ = dop1;
    w.cDopWielZ2 = dop2;
    w.zbiornik = {zb1, zb2};
    const std::optional<QString> q = zapytanieWyboru(slot, e, w);
    if (sql.isNull()) {
        QVERIFY2(!q, qPrintable(q.value_or(QString())));
    } else {
        QVERIFY(q.has_value());
        QCOMPARE(*q, sql);
    }
}

void TstPicker::placement_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");

    // y = owner's top + offset + 2; above when height + 100 < y.
    QTest::newRow("near the top: below the box")
        << QRect(10, 20, 200, 21) << QPoint(100, 50) << QSize(415, 239) << QPoint(116, 87);
    QTest::newRow("far down: above the box")
        << QRect(10, 500, 200, 21) << QPoint(100, 300) << QSize(415, 239) << QPoint(116, 563);
    // At the edge: y = 300+37+2 = 339, which equals 239+100, so the window goes below at 339+15 =
    // 354. With offset 38, y = 340 and the window goes above at 340-239 = 101.
    QTest::newRow("height + 100 equal to y: below")
        << QRect(0, 300, 200, 21) << QPoint(0, 37) << QSize(415, 239) << QPoint(6, 354);
    QTest::newRow("height + 100 one less than y: above")
        << QRect(0, 300, 200, 21) << QPoint(0, 38) << QSize(415, 239) << QPoint(6, 101);
    // x = 40+200+6 = 246 and y = 120+400+2 = 522, which is past 339, so the wider tank picker goes
    // above at 522-239 = 283.
    QTest::newRow("tank picker") << QRect(40, 120, 300, 24) << QPoint(200, 400) << QSize(545, 239)
                                 << QPoint(246, 283);
}

void TstPicker::placement()
{
    QFETCH(QRect, owner);
    QFETCH(QPoint, offset);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(polozenieWyboru(owner, offset.x(), offset.y(), size), expected);
}

void TstPicker::slotBox()
{
    SlotEdit& b = *m_box;
    // QObject::setProperty returns true only for a property the class declares, so this checks
    // that "tag" is a real property and not a dynamic one a form would silently create.
    QVERIFY(b.setProperty("tag", 17)); // as a form sets it
    QCOMPARE(b.tag(), 17);

    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    QSignalSpy klik(&b, &SlotEdit::buttonClicked);
    auto* przycisk = b.findChild<QToolButton*>();
    QVERIFY(przycisk);

    // In edit mode the box takes typing and shows its button. Both a click on the button and
    // Alt+Down emit buttonClicked.
    b.setShowMode(false);
    QVERIFY(!b.isReadOnly());
    QVERIFY(b.isButtonVisible());
    // Lets pending events run so the button's visibility reflects the mode change before it is
    // checked.
    QTest::qWait(0);
    QVERIFY(przycisk->isVisible());
    QTest::mouseClick(przycisk, Qt::LeftButton);
    QCOMPARE(klik.count(), 1);
    b.setFocus();
    QTest::keyClick(&b, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(klik.count(), 2);
    QTest::keyClicks(&b, "abc");
    QCOMPARE(b.text(), QStringLiteral("abc"));

    // In show mode the box is read-only and the button is hidden. Alt+Down neither emits the
    // signal nor changes the text, and neither does typing.
    b.setShowMode(true);
    QVERIFY(b.isReadOnly());
    QVERIFY(!b.isButtonVisible());
    QTest::qWait(0);
    QVERIFY(!przycisk->isVisible());
    QTest::keyClick(&b, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClicks(&b, "x");
    QCOMPARE(klik.count(), 2);
    QCOMPARE(b.text(), QStringLiteral("abc"));
}

// ------------------------------------------------------- producer lists

void TstPicker::producerList_data()
{
    QTest::addColumn<int>("slot");
    // The slots that have a producer combo, as listed again in producerNarrowsPicker.
    for (int s : {0, 1, 2, 3, 4, 8, 11})
        QTest::addRow("slot %d %s", s, qPrintable(tabelaSlotu(s))) << s;
}

void TstPicker::producerList()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    const QString tabela = tabelaSlotu(slot);

    // What the list must hold, found another way: the producer of every
    // active component, 0 for one whose producer is unknown.
    QMap<int, QString> produc;
    {
        Statement q(*m_tra, QStringLiteral("SELECT ID, Nazwa FROM Produc"));
        ResultSet rs = q.open();
        while (rs.next())
            produc.insert(rs.field(0).asInt(), rs.field(1).asString());
    }
    // A NULL or unknown IDPROD maps to 0, so several such rows count as one empty entry.
    QSet<int> oczekiwane;
    for (int p : ids(*m_tra, "SELECT IDPROD FROM " + tabela + " WHERE Act=1"))
        oczekiwane.insert(produc.contains(p) ? p : 0);

    // The combo and the slot start out holding stale values ("stary wpis"; table "Inna" with ID 5
    // and producer 7) so the test can show that loading replaces both.
    QComboBox cb;
    cb.addItem(QStringLiteral("stary wpis"));
    QVector<TaProd>& a = *m_elem->producenci(slot);
    m_elem->aElemInst[size_t(slot)] = {QStringLiteral("Inna"), 5, 7};
    // LiczProducentow must count distinct producers before loading, including a single 0 for all
    // components without a known producer.
    QCOMPARE(m_elem->LiczProducentow(tabela), int(oczekiwane.size()));
    m_elem->WczytajProducentow(a, tabela, slot, &cb);

    // Loading rebinds the slot to its table and clears both the chosen component and the producer.
    QCOMPARE(m_elem->aElemInst[size_t(slot)].Tabela, tabela);
    QCOMPARE(m_elem->aElemInst[size_t(slot)].ID, 0);
    QCOMPARE(m_elem->aElemInst[size_t(slot)].IdProd, 0);
    // The combo holds an empty first entry and then one entry per producer, so producer a[i] sits
    // at combo index i+1, which is its Ind.
    QCOMPARE(cb.count(), int(a.size()) + 1);
    QCOMPARE(cb.itemText(0), QString());
    QCOMPARE(cb.currentIndex(), 0);
    QSet<int> naLiscie;
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].Ind, i + 1);
        QCOMPARE(cb.itemText(i + 1), a[i].Nazwa);
        QCOMPARE(a[i].Nazwa, produc.value(a[i].ID));
        QVERIFY2(!naLiscie.contains(a[i].ID), "a producer listed twice");
        naLiscie.insert(a[i].ID);
    }
    QCOMPARE(naLiscie, oczekiwane);
    if (slot == 1)
        QVERIFY2(naLiscie.contains(0), "an ECU without producer gives an empty entry");
}

// Uses the same slots as producerList.
void TstPicker::producerNarrowsPicker_data()
{
    producerList_data();
}

void TstPicker::producerNarrowsPicker()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    const QString tabela = tabelaSlotu(slot);
    QHash<int, QComboBox*> listy;
    std::vector<std::unique_ptr<QComboBox>> boxy;
    // Inicjuj needs a combo for each of these slots, not only for the slot under test.
    for (int s : {0, 1, 2, 3, 4, 8, 11}) {
        boxy.push_back(std::make_unique<QComboBox>());
        listy.insert(s, boxy.back().get());
    }
    m_elem->Inicjuj(listy);
    QComboBox* cb = listy.value(slot);
    const QVector<TaProd>& a = *m_elem->producenci(slot);
    QVERIFY(cb->count() > 1);
    m_elem->aElemInst[size_t(slot)].ID = 4242; // the chosen component

    const QList<int> wszystkie = ids(*m_tra, "SELECT ID FROM " + tabela + " WHERE Act=1");
    // Goes from the last entry down to the empty one at index 0. Each selection must set the
    // slot's producer (0 for the empty entry) without touching the chosen component, 4242. The
    // resulting query must then list exactly the active rows of that producer.
    for (int i = cb->count() - 1; i >= 0; --i) {
        cb->setCurrentIndex(i);
        const int idProd = i == 0 ? 0 : a[i - 1].ID;
        QCOMPARE(m_elem->aElemInst[size_t(slot)].IdProd, idProd);
        QCOMPARE(m_elem->aElemInst[size_t(slot)].ID, 4242);

        const std::optional<QString> sql = m_elem->zapytanie(slot);
        QVERIFY(sql);
        WyborModel m;
        m.open(*m_tra, *sql);
        while (m.canFetchMore())
            m.fetchMore();
        QList<int> lista;
        QStringList nazwy;
        for (int r = 0; r < m.rowCount(); ++r) {
            lista << m.wiersz(r).id;
            nazwy << m.wiersz(r).nazwa;
        }
        // The expected list ignores a producer of 0, so an entry for components without a known
        // producer also expects every active row. Both lists are sorted because only membership is
        // compared here.
        QList<int> oczekiwane =
            idProd > 0 ? ids(*m_tra, QStringLiteral("SELECT ID FROM %1 WHERE Act=1 AND IDPROD=%2")
                                         .arg(tabela)
                                         .arg(idProd))
                       : wszystkie;
        std::sort(lista.begin(), lista.end());
        std::sort(oczekiwane.begin(), oczekiwane.end());
        QCOMPARE(lista, oczekiwane);
    }
    // The empty entry again lists everything; zerujProducentow resets all.
    cb->setCurrentIndex(1);
    // Index 1 is the first producer. Its ID stays 0 only when that entry is the one for an unknown
    // producer.
    QVERIFY(m_elem->aElemInst[size_t(slot)].IdProd != 0 || a[0].ID == 0);
    m_elem->zerujProducentow();
    QCOMPARE(cb->currentIndex(), 0);
    for (const TElemInst& e : m_elem->aElemInst)
        QCOMPARE(e.IdProd, 0);
}

// ------------------------------------------------------------ typed name

void TstPicker::typedName_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QString>("dop1");
    QTest::addColumn<QString>("dop2");
    QTest::addColumn<int>("id");

    // Look-up needs the exact name in the slot's own table: one changed letter, or an injector
    // name in the reducer slot, finds nothing and gives ID 0.
    QTest::newRow("injector, exact name") << 3 << "Wtryskiwacz Nova Jet 2 Ohm"
                                          << ""
                                          << "" << 1;
    QTest::newRow("injector, one letter differs") << 3 << "Wtryskiwacz Nova Jet 2 Ohn"
                                                  << ""
                                                  << "" << 0;
    QTest::newRow("injector name in the reducer slot") << 0 << "Wtryskiwacz Nova Jet 2 Ohm"
                                                       << ""
                                                       << "" << 0;
    // The quote is matched as part of the name, so "O'Brien" finds row 12, while a doubled quote
    // typed by the user matches nothing.
    QTest::newRow("quote in the name") << 0 << "Reduktor O'Brien Twin 140"
                                       << ""
                                       << "" << 12;
    QTest::newRow("quote typed twice") << 0 << "Reduktor O''Brien Twin 140"
                                       << ""
                                       << "" << 0;
    // Text shaped like SQL (an appended OR, a comment, the % wildcard) is compared literally and
    // so matches no row.
    QTest::newRow("condition appended") << 0 << "Reduktor RX-1 Mini' OR Act=0 OR Nazwa='"
                                        << ""
                                        << "" << 0;
    QTest::newRow("always-true condition") << 0 << "x' OR '1'='1"
                                           << ""
                                           << "" << 0;
    QTest::newRow("comment") << 0 << "Reduktor RX-1 Mini'--"
                             << ""
                             << "" << 0;
    QTest::newRow("wildcard") << 0 << "Reduktor RX-1%"
                              << ""
                              << "" << 0;
    QTest::newRow("Polish letters") << 0 << "Reduktor Halny Żar 140"
                                    << ""
                                    << "" << 28;
    // An inactive component is not found even when its name matches exactly.
    QTest::newRow("inactive component") << 0 << "Reduktor podciśnieniowy P-1"
                                        << ""
                                        << "" << 0;
    // Characters outside the code page, and a name longer than the column, are expected to give ID
    // 0.
    QTest::newRow("outside the code page") << 0 << "Reduktor 中 140"
                                           << ""
                                           << "" << 0;
    QTest::newRow("longer than the column") << 0 << "Reduktor " + QString(90, u'x') << ""
                                            << "" << 0;
    QTest::newRow("empty") << 0 << ""
                           << ""
                           << "" << 0;
    // A typed multivalve counts only if its kind is in the slot's tank list. These rows imply that
    // this valve's kind is 1: it is found with "1,2" but not with "2,5", and slot 19 reads "3,1"
    // from dop2.
    QTest::newRow("multivalve that fits tank 1") << 7 << "Wielozawór cylindryczny WC-0° Gazomex"
                                                 << "1,2"
                                                 << "" << 1;
    QTest::newRow("multivalve that does not fit tank 1")
        << 7 << "Wielozawór cylindryczny WC-0° Gazomex"
        << "2,5"
        << "1" << 0;
    QTest::newRow("multivalve of tank 2 uses tank 2's list")
        << 19 << "Wielozawór cylindryczny WC-0° Gazomex"
        << "2"
        << "3,1" << 1;
    // A quote in the tank list must not break the query; the valve is simply not found.
    QTest::newRow("multivalve, quote in the list") << 7 << "Wielozawór cylindryczny WC-0° Gazomex"
                                                   << "1'"
                                                   << "" << 0;
}

void TstPicker::typedName()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    QFETCH(QString, tekst);
    QFETCH(QString, dop1);
    QFETCH(QString, dop2);
    QFETCH(int, id);

    m_elem->cDopWielZ = dop1;
    m_elem->cDopWielZ2 = dop2;
    m_box->setTag(slot);
    m_box->setText(tekst);
    // The previous ID is set to 99 so that a failed look-up has to clear it to 0. The typed text
    // itself stays unchanged either way.
    m_elem->aElemInst[size_t(slot)].ID = 99;
    m_elem->EReduktExit(m_box);
    QCOMPARE(m_elem->aElemInst[size_t(slot)].ID, id);
    QCOMPARE(m_box->text(), tekst);
}

void TstPicker::leavingTheBox()
{
    TRELIX_REQUIRE_DB(m_fx);
    // Three boxes bound as the frame binds them: an injector, the tank 1
    // multivalve (no typed names) and a box in show mode.
    auto* wtrysk = m_box;
    // The two slot constants name the injector slot and the tank 1 multivalve slot. The plain line
    // edit only serves as a place to move focus to.
    wtrysk->setTag(sWtrysk);
    auto* wieloz = new SlotEdit(m_okno.get());
    wieloz->setTag(sWieloz1);
    auto* pokaz = new SlotEdit(m_okno.get());
    pokaz->setTag(sRedukt);
    pokaz->setShowMode(true);
    auto* inny = new QLineEdit(m_okno.get());
    m_okno->layout()->addWidget(wieloz);
    m_okno->layout()->addWidget(pokaz);
    m_okno->layout()->addWidget(inny);
    // podlacz binds each box so that leaving it triggers the look-up of its text.
    for (SlotEdit* b : {wtrysk, wieloz, pokaz})
        m_elem->podlacz(b);
    m_okno->show();
    m_okno->activateWindow();
    // Focus changes deliver focus-out events only in an active window, so the test waits for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(m_okno.get()));

    // Typing the exact name and tabbing away finds injector 4 in place of 99.
    m_elem->aElemInst[sWtrysk].ID = 99;
    wtrysk->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(wtrysk, "Wtryskiwacz Fiord F-1");
    inny->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_elem->aElemInst[sWtrysk].ID, 4);

    // One backspace leaves a name that matches nothing. Leaving by mouse also looks it up and
    // clears the ID, while the text stays as typed.
    wtrysk->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(wtrysk, Qt::Key_Backspace);
    inny->setFocus(Qt::MouseFocusReason);
    QCOMPARE(m_elem->aElemInst[sWtrysk].ID, 0);
    QCOMPARE(wtrysk->text(), QStringLiteral("Wtryskiwacz Fiord F-"));

    // The multivalve slot ignores typed names: even a name that fits list "1" leaves the earlier
    // choice, 55, in place.
    m_elem->cDopWielZ = QStringLiteral("1");
    m_elem->aElemInst[sWieloz1].ID = 55;
    wieloz->setText(QStringLiteral("Wielozawór cylindryczny WC-0° Gazomex"));
    wieloz->setFocus(Qt::OtherFocusReason);
    inny->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_elem->aElemInst[sWieloz1].ID, 55);

    // A box in show mode does not look up its text when it loses focus.
    m_elem->aElemInst[sRedukt].ID = 66;
    pokaz->setText(QStringLiteral("Reduktor RX-1 Mini"));
    pokaz->setFocus(Qt::OtherFocusReason);
    inny->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_elem->aElemInst[sRedukt].ID, 66);
}

void TstPicker::databaseErrorsReported()
{
    TRELIX_REQUIRE_DB(m_fx);
    QStringList bledy;
    // Collects every message ElemInst reports instead of showing it.
    m_elem->komunikator = [&bledy](const Komunikat& k) { bledy << k.tekst; };
    m_box->setTag(sZawB);
    // Points the slot at a table that does not exist, so both the picker query and the name
    // look-up fail in the database.
    m_elem->aElemInst[sZawB].Tabela = QStringLiteral("BrakTakiejTabeli");
    m_elem->podlacz(m_box);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));

    // The failed query is reported once, with the table name in the text. The hook is never
    // reached, and no picker window is left among the top-level widgets.
    emit m_box->buttonClicked();
    QCOMPARE(bledy.size(), 1);
    QVERIFY2(bledy.at(0).contains(QStringLiteral("BRAKTAKIEJTABELI"), Qt::CaseInsensitive),
             qPrintable(bledy.at(0)));
    QCOMPARE(m_pokazan, 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<TFWyswZest*>(w), "the picker outlived its error");

    // A failed look-up leaves no old component behind the new text.
    m_elem->aElemInst[sZawB].ID = 77;
    m_box->setText(QStringLiteral("cokolwiek"));
    emit m_box->exited();
    QCOMPARE(bledy.size(), 2);
    QCOMPARE(m_elem->aElemInst[sZawB].ID, 0);
}

void TstPicker::slotBoxTypingLimit_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("limit");
    // Typing limit per slot: 60 characters for reducers, 50 for ECUs.
    QTest::newRow("reducer") << int(sRedukt) << 60;
    QTest::newRow("ECU") << int(sECU) << 50;
}

void TstPicker::slotBoxTypingLimit()
{
    QFETCH(int, slot);
    QFETCH(int, limit);
    m_box->setTag(slot);
    m_elem->podlacz(m_box);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    m_box->setFocus();
    // Typing three characters past the limit keeps only the first limit characters, e.g. 63 keys
    // leave 60.
    QTest::keyClicks(m_box, QString(limit + 3, u'x'));
    QCOMPARE(m_box->text().size(), limit);
    // A name set by the program (loaded, picked) stays whole.
    const QString dluga(limit + 10, u'y');
    m_box->setText(dluga);
    QCOMPARE(m_box->text(), dluga);
}

// ---------------------------------------------------------- the picker

void TstPicker::pickerWindow_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("kontrola"); // the rows it must list
    // Each row gives the ordered IDs the picker must list. The tank query matches the data the
    // test puts in m_zb[0]: type 1, 200 and "28,0", read as 28.
    QTest::newRow("reducer") << int(sRedukt)
                             << "SELECT ID FROM Reduktory WHERE Act=1 ORDER BY Nazwa";
    QTest::newRow("tank") << int(sZbiornik1)
                          << "SELECT ID FROM Zbiorniki WHERE Act=1 AND Typ=1 AND D=200 "
                             "AND V=28 ORDER BY Nazwa";
}

void TstPicker::pickerWindow()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    QFETCH(QString, kontrola);
    const bool zbiornik = zbiornikSlotu(slot) > 0;
    m_zb[0] = {1, QStringLiteral("200"), QStringLiteral("28,0")};

    const QString sql = *m_elem->zapytanie(slot);
    m_box->setTag(slot);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    const QPoint p = m_okno->mapToGlobal(QPoint(0, 0));
    // Builds the dialog directly, without the hook, so its layout can be inspected before it is
    // shown.
    TFWyswZest d(m_box, p.x(), p.y(), sql, zbiornik, m_tra.get());

    QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
    // Wider by as much as the approval column is wider than 108.
    const int homol = d.grid()->columnWidth(WyborModel::kHomol);
    QVERIFY(homol >= 108);
    // Base width is 415, or 545 for a tank picker, widened by any excess of the approval column
    // over 108. For example, a 120-pixel column on the tank picker gives 545+12 = 557 by 239.
    QCOMPARE(d.size(), QSize((zbiornik ? 545 : 415) + homol - 108, 239));
    QCOMPARE(d.pos(), polozenieWyboru(m_box->geometry(), p.x(), p.y(), d.size()));
    auto* panel = d.findChild<QFrame*>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(192, 220, 192));
    QCOMPARE(d.btnKoniec()->text(), QStringLiteral("Koniec"));
    QCOMPARE(d.btnAnuluj()->text(), QStringLiteral("Anuluj"));

    QTableView* g = d.grid();
    QCOMPARE(g->objectName(), QStringLiteral("dbG1"));
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g->verticalHeader()->defaultSectionSize(), 17);
    // The INDEKS column is shown only in the tank picker, where it is 130 pixels wide.
    QCOMPARE(g->isColumnHidden(WyborModel::kIndeks), !zbiornik);
    if (zbiornik)
        QCOMPARE(g->columnWidth(WyborModel::kIndeks), 130);
    QCOMPARE(g->columnWidth(WyborModel::kNazwa), 280);
    QCOMPARE(d.model()->headerData(WyborModel::kHomol, Qt::Horizontal).toString(),
             QStringLiteral("Homologacja"));
    QCOMPARE(d.model()->headerData(WyborModel::kIndeks, Qt::Horizontal).toString(),
             QStringLiteral("INDEKS"));

    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The grid grows with the window.
    static int obramowanie = -1;
    if (obramowanie < 0)
        obramowanie = d.width() - g->width();
    QCOMPARE(d.width() - g->width(), obramowanie);
    QCOMPARE(g->currentIndex().row(), 0);
    // The approval column shows its title and rows whole, inside the grid.
    QVERIFY(homol >= g->horizontalHeader()->sectionSizeHint(WyborModel::kHomol));
    QVERIFY(homol >= static_cast<QAbstractItemView*>(g)->sizeHintForColumn(WyborModel::kHomol));
    QVERIFY(g->columnViewportPosition(WyborModel::kHomol) + homol <= g->viewport()->width());

    QList<int> lista;
    // Reads every batch so the whole list can be compared in order with the control query.
    while (d.model()->canFetchMore())
        d.model()->fetchMore();
    for (int r = 0; r < d.model()->rowCount(); ++r)
        lista << d.model()->wiersz(r).id;
    QCOMPARE(lista, ids(*m_tra, kontrola));
    // The INDEKS cell of the first row must show that tank's INDEKS from the database.
    if (zbiornik) {
        Statement q(*m_tra,
                    QStringLiteral("SELECT INDEKS FROM Zbiorniki WHERE ID=%1").arg(lista[0]));
        ResultSet rs = q.open();
        QVERIFY(rs.next());
        QCOMPARE(d.model()->data(d.model()->index(0, WyborModel::kIndeks)).toString(),
                 rs.field(0).asString());
    }
}

void TstPicker::choose_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<Akcja>("akcja");
    QTest::addColumn<int>("wiersz");
    QTest::addColumn<bool>("wybrano");

    // Runs for the reducer and for both tank slots. The choosing rows expect at least three rows
    // in the list; Anuluj and Escape must change nothing.
    for (int s : {int(sRedukt), int(sZbiornik1), int(sZbiornik2)}) {
        QTest::addRow("slot %d, Koniec on the third row", s) << s << Akcja::Koniec << 2 << true;
        QTest::addRow("slot %d, double click on the second row", s)
            << s << Akcja::PodwojneKlikniecie << 1 << true;
        QTest::addRow("slot %d, Anuluj", s) << s << Akcja::Anuluj << 2 << false;
        QTest::addRow("slot %d, Escape", s) << s << Akcja::Escape << 2 << false;
    }
}

void TstPicker::choose()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    QFETCH(Akcja, akcja);
    QFETCH(int, wiersz);
    QFETCH(bool, wybrano);
    const int n = zbiornikSlotu(slot);
    // Type 1, 200 mm, 28 l: three active tanks with different multivalve lists.
    m_zb[size_t(qMax(n, 1) - 1)] = {1, QStringLiteral("200"), QStringLiteral("28,0")};
    // Earlier values for the text, ID and both multivalve lists, so a cancelled picker can be
    // shown to leave all of them alone.
    m_elem->cDopWielZ = QStringLiteral("przed1");
    m_elem->cDopWielZ2 = QStringLiteral("przed2");
    m_box->setTag(slot);
    m_box->setText(QStringLiteral("poprzedni"));
    m_elem->aElemInst[size_t(slot)].ID = 99;
    QSignalSpy odblokuj(m_elem.get(), &ElemInst::zbiornikWybrany);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));

    m_akcja = akcja;
    m_wiersz = wiersz;
    // Opens the picker through ElemInst, which calls obsluz through the PokazWybor hook.
    m_elem->EReduktButtonClick(m_box);
    QCOMPARE(m_pokazan, 1);
    QVERIFY(m_zamkniety);
    QCOMPARE(m_pozycja, m_oczekiwanaPozycja);
    QVERIFY(m_lista.size() > wiersz);

    // A cancel keeps the earlier text, ID and multivalve list, and does not emit zbiornikWybrany.
    if (!wybrano) {
        QCOMPARE(m_box->text(), QStringLiteral("poprzedni"));
        QCOMPARE(m_elem->aElemInst[size_t(slot)].ID, 99);
        QCOMPARE(odblokuj.count(), 0);
        QCOMPARE(m_elem->cDopWielZ, QStringLiteral("przed1"));
        return;
    }
    const int id = m_lista.at(wiersz);
    Statement q(*m_tra, n ? QStringLiteral("SELECT Nazwa, WielZ FROM Zbiorniki WHERE ID=%1").arg(id)
                          : QStringLiteral("SELECT Nazwa FROM Reduktory WHERE ID=%1").arg(id));
    ResultSet rs = q.open();
    QVERIFY(rs.next());
    QCOMPARE(m_box->text(), rs.field(0).asString());
    QCOMPARE(m_elem->aElemInst[size_t(slot)].ID, id);
    // Choosing a tank emits zbiornikWybrany once with the tank number. It copies that tank's WielZ
    // list into cDopWielZ for tank 1 or cDopWielZ2 for tank 2, and leaves the other list at its
    // earlier value.
    if (n) {
        QCOMPARE(odblokuj.count(), 1);
        QCOMPARE(odblokuj.at(0).at(0).toInt(), n);
        QCOMPARE(n == 1 ? m_elem->cDopWielZ : m_elem->cDopWielZ2, rs.field(1).asString());
        QCOMPARE(n == 1 ? m_elem->cDopWielZ2 : m_elem->cDopWielZ,
                 n == 1 ? QStringLiteral("przed2") : QStringLiteral("przed1"));
    } else {
        QCOMPARE(odblokuj.count(), 0);
    }
}

void TstPicker::koniecOnEmptyList_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("idProd");
    // Two ways to an empty list: an empty multivalve list, and a producer (30) whose reducers are
    // all inactive.
    QTest::newRow("multivalve with an empty list") << int(sWieloz1) << 0;
    QTest::newRow("producer with inactive reducers only") << int(sRedukt) << 30;
}

void TstPicker::koniecOnEmptyList()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    QFETCH(int, idProd);
    m_elem->cDopWielZ.clear();
    m_elem->aElemInst[size_t(slot)].IdProd = idProd;
    m_elem->aElemInst[size_t(slot)].ID = 5;
    m_box->setTag(slot);
    m_box->setText(QStringLiteral("poprzedni"));
    m_akcja = Akcja::Koniec;
    // The picker opens even with no rows. Koniec with no current row then clears both the text and
    // the earlier ID, 5.
    m_elem->EReduktButtonClick(m_box);
    QCOMPARE(m_pokazan, 1);
    QVERIFY(m_lista.isEmpty());
    QCOMPARE(m_box->text(), QString());
    QCOMPARE(m_elem->aElemInst[size_t(slot)].ID, 0);
}

void TstPicker::tankPickerNeedsCapacity_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("poj1");
    QTest::addColumn<QString>("poj2");
    QTest::addColumn<bool>("otwiera");
    // The picker opens only when the slot's own tank has a numeric capacity: tank 2 ignores tank
    // 1's value, "28,0" counts as 28, and "28'" does not count.
    QTest::newRow("tank 1, no capacity") << int(sZbiornik1) << ""
                                         << "28" << false;
    QTest::newRow("tank 1, capacity") << int(sZbiornik1) << "28"
                                      << "" << true;
    QTest::newRow("tank 2, only tank 1's capacity") << int(sZbiornik2) << "28"
                                                    << "" << false;
    QTest::newRow("tank 2, capacity") << int(sZbiornik2) << ""
                                      << "28,0" << true;
    QTest::newRow("tank 1, capacity not a number") << int(sZbiornik1) << "28'"
                                                   << "28" << false;
}

void TstPicker::tankPickerNeedsCapacity()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    QFETCH(QString, poj1);
    QFETCH(QString, poj2);
    QFETCH(bool, otwiera);
    m_zb[0] = {1, QStringLiteral("200"), poj1};
    m_zb[1] = {1, QStringLiteral("200"), poj2};
    m_box->setTag(slot);
    m_box->setText(QStringLiteral("poprzedni"));
    // Anuluj closes the picker once it opens, so the box keeps its text in every row.
    m_akcja = Akcja::Anuluj;
    m_elem->EReduktButtonClick(m_box);
    QCOMPARE(m_pokazan, otwiera ? 1 : 0);
    if (otwiera) {
        QCOMPARE(m_lista, ids(*m_tra, QStringLiteral("SELECT ID FROM Zbiorniki WHERE Act=1 AND "
                                                     "Typ=1 AND D=200 AND V=28 ORDER BY Nazwa")));
        // Widened for INDEKS (and the approval column for its rows).
        QVERIFY(m_rozmiar.width() >= 545);
        QCOMPARE(m_rozmiar.height(), 239);
        // Every listed tank has a non-empty INDEKS.
        QVERIFY(!m_indeksy.contains(QString()));
    }
    QCOMPARE(m_box->text(), QStringLiteral("poprzedni"));
}

void TstPicker::chosenTankNarrowsMultivalves()
{
    TRELIX_REQUIRE_DB(m_fx);
    // Type 1, 200 mm, 28 l: the tank with the lowest ID (4) takes multivalve
    // kinds 1, 2 and 5, the first by name (5, Gazomex) only 1 and 5.
    m_zb[0] = {1, QStringLiteral("200"), QStringLiteral("28")};
    m_elem->cDopWielZ = QStringLiteral("1,2,5"); // as the capacity rule left it
    m_box->setTag(sZbiornik1);
    m_akcja = Akcja::Koniec;
    m_wiersz = 0;
    m_elem->EReduktButtonClick(m_box);
    // Koniec on the first row picks tank 5, and its list, "1,5", replaces the "1,2,5" set before.
    QCOMPARE(m_elem->aElemInst[sZbiornik1].ID, 5);
    QCOMPARE(m_elem->cDopWielZ, QStringLiteral("1,5"));

    // A second box for the tank 1 multivalve. m_box must point at it so that obsluz places the
    // picker by this box, and m_lista is cleared because obsluz appends.
    auto* wieloz = new SlotEdit(m_okno.get());
    wieloz->setTag(sWieloz1);
    m_box = wieloz; // the hook places by this box
    m_lista.clear();
    m_akcja = Akcja::Anuluj;
    m_elem->EReduktButtonClick(wieloz);
    QCOMPARE(m_pokazan, 2);
    QVERIFY(!m_lista.isEmpty());
    // The multivalve picker must now offer only kinds 1 and 5, following the chosen tank.
    QCOMPARE(m_lista, ids(*m_tra, QStringLiteral("SELECT ID FROM Wieloz WHERE Act=1 AND "
                                                 "IDP IN (1,5) ORDER BY Nazwa")));
}

void TstPicker::chosenNameShowsItsStart_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("reducer") << int(sRedukt);
    QTest::newRow("tank") << int(sZbiornik1);
}

// A name longer than its box shows from its first letter after the choice.
void TstPicker::chosenNameShowsItsStart()
{
    TRELIX_REQUIRE_DB(m_fx);
    QFETCH(int, slot);
    m_zb[0] = {1, QStringLiteral("200"), QStringLiteral("28,0")};
    m_box->setTag(slot);
    // An 80-pixel box is narrower than the chosen name, as the check after the choice confirms.
    m_box->setMaximumWidth(80);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    m_akcja = Akcja::Koniec;
    m_wiersz = 0;
    m_elem->EReduktButtonClick(m_box);
    QCOMPARE(m_pokazan, 1);
    QVERIFY(m_box->fontMetrics().horizontalAdvance(m_box->text()) > m_box->width());
    // With the cursor at position 0, the box shows the start of the name instead of its end.
    QCOMPARE(m_box->cursorPosition(), 0);
}

void TstPicker::lazyReading()
{
    TRELIX_REQUIRE_DB(m_fx);
    // 300 temperature sensors: the picker opens with one batch and reads
    // the rest as the grid scrolls, losing and repeating nothing.
    m_box->setTag(sSTG);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    // Built directly at position 0,0. Placement plays no part here.
    TFWyswZest d(m_box, 0, 0, *m_elem->zapytanie(sSTG), false, m_tra.get());
    WyborModel* m = d.model();
    // Opening reads only the first batch of kPaczka rows and leaves more to fetch.
    QCOMPARE(m->rowCount(), int(WyborModel::kPaczka));
    QVERIFY(m->canFetchMore());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Scrolling to the bottom makes the view ask for the next batch. Processing events lets it do
    // so. The loop is capped at 100 rounds in case fetching never completes.
    for (int i = 0; i < 100 && !m->fetchedAll(); ++i) {
        d.grid()->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY(m->fetchedAll());
    const QList<int> oczekiwane =
        ids(*m_tra, QStringLiteral("SELECT ID FROM STG WHERE Act=1 ORDER BY Nazwa"));
    QList<int> lista;
    for (int r = 0; r < m->rowCount(); ++r)
        lista << m->wiersz(r).id;
    // The batches join into the exact ordered list, with no row lost or repeated, and include more
    // than the 300 added rows.
    QCOMPARE(lista, oczekiwane);
    QVERIFY(lista.size() > kStgWierszy);

    // Choosing the last row, which arrived in the final batch, must return that row's ID, name and
    // approval text.
    const int ostatni = m->rowCount() - 1;
    d.grid()->setCurrentIndex(m->index(ostatni, WyborModel::kNazwa));
    QTest::mouseClick(d.btnKoniec(), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.nIdElem, oczekiwane.last());
    Statement q(*m_tra, QStringLiteral("SELECT Nazwa, Homol FROM STG WHERE ID=%1").arg(d.nIdElem));
    ResultSet rs = q.open();
    QVERIFY(rs.next());
    QCOMPARE(d.cNazwaElem, rs.field(0).asString());
    QCOMPARE(d.cHomolElem, rs.field(1).asString());
    // After the choice, the model is no longer open.
    QVERIFY(!m->isOpen());
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order,
// calling each _data slot before its test.
QTEST_MAIN(TstPicker)
#include "tst_picker.moc"
