// The documentation list read a window at a time: opened on a row far down,
// read backwards from the end, jumped to by the scroll bar, Ctrl+End and
// Ctrl+Home; every time the rows and their order are those of the whole
// list statement, with ties of the ordering column broken by ID and NULLs
// first, also with a search and the year filter.
#include "common/TestDb.h"

#include "session/UDb.h"
#include "db/Fb.h"
#include "db/Sql.h"
#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace trelix;
using namespace trelix::db;

namespace {

constexpr int kWiersze = 700;
const QString kRr = QString::number(QDate::currentDate().year()).mid(2, 2);

// Surnames with many ties, NULL, an empty one and Polish letters that
// sort by the Polish collation (Ł after L, Ż last); towns likewise.
QVariant nazwisko(int i)
{
    static const char* const n[] = {"Lis", "Łukasz", "Mazur", "Żak", "Adam", "Kowal"};
    if (i % 11 == 0)
        return QVariant(); // NULL
    return QString::fromUtf8(n[i % 6]);
}

QVariant miasto(int i)
{
    return i % 13 == 0 ? QVariant() : QVariant(QStringLiteral("Miasto %1").arg(i % 4));
}

// IDs in an order of their own, so that ties are not in insertion order.
void wypelnij(const ConnectParams& p)
{
    Attachment att = test::attach(p);
    Transaction tra(att);
    tra.start();
    QList<int> ids;
    for (int i = 0; i < kWiersze; ++i)
        ids << 1000 + i;
    QRandomGenerator r(7);
    for (int i = ids.size() - 1; i > 0; --i)
        ids.swapItemsAt(i, int(r.bounded(i + 1)));
    Statement st(tra, QStringLiteral("INSERT INTO DIM (ID,NAZWISKO,IMIE,MIASTO,NRREJ,MODEL,KODZ,"
                                     "NRPOJ,WROKU,STAT) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kWiersze; ++i) {
        // Numbered this year, last year, not yet (empty: ties), or NULL.
        const int k = i % 5;
        const QVariant nrPoj = k == 4 ? QVariant()
                               : k == 3
                                   ? QVariant(QString())
                                   : QVariant(QStringLiteral("%1").arg(i % 50, 4, 10, QChar(u'0')));
        const QVariant wRoku =
            k == 3 || k == 4 ? QVariant(QString()) : QVariant(k == 0 ? QStringLiteral("20") : kRr);
        st.bindAll({ids[i], nazwisko(i), QStringLiteral("Imię %1").arg(i % 3), miasto(i),
                    QStringLiteral("EL %1").arg(i % 17), QStringLiteral("Model"),
                    QStringLiteral("DEMO-001"), nrPoj, wRoku, i % 9 == 0 ? 4 : 0});
        st.execute();
    }
    tra.commit();
}

// The IDs of the whole list, as the list statement reads it in one go.
QList<int> pelnaLista(Transaction& tra, const sql::ListFilter& f)
{
    QList<int> out;
    Statement st(tra, sql::listQuery(f));
    ResultSet rs = st.open();
    while (rs.next())
        out << rs["ID"].asInt();
    return out;
}

sql::ListFilter filtr(const QString& order, const QString& search, bool year)
{
    sql::ListFilter f;
    f.order = order;
    f.search = search;
    f.currentYearOnly = year;
    f.year = QDate::currentDate().year();
    return f;
}

} // namespace

class TstOknoListy : public QObject
{
    Q_OBJECT
    test::TestDb m_fx;
    ConnectParams m_p;

private slots:
    void initTestCase();

    void windowsGiveTheWholeListInOrder_data();
    void windowsGiveTheWholeListInOrder();
    void tiesByIdNullsFirst();
    void ctrlEndCtrlHomeAndScrollBar_data();
    void ctrlEndCtrlHomeAndScrollBar();
    void reopenKeepsAFarRow_data();
    void reopenKeepsAFarRow();
    void estimatesPutRight_data();
    void estimatesPutRight();
};

void TstOknoListy::initTestCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    m_p = m_fx.create();
    wypelnij(m_p);
}

void TstOknoListy::windowsGiveTheWholeListInOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("year");
    QTest::addColumn<bool>("estimated"); // places estimated, as on a large DIM
    QTest::addColumn<bool>("stale");     // ties read without the ID's index
    for (bool est : {false, true}) {
        const char* s = est ? ", estimated" : "";
        QTest::addRow("surname%s", s) << "NAZWISKO" << QString() << false << est << false;
        QTest::addRow("town, NULLs%s", s) << "MIASTO" << QString() << false << est << false;
        QTest::addRow("number, NULL and empty%s", s)
            << "NRDOK" << QString() << false << est << false;
        QTest::addRow("registration%s", s) << "NRREJ" << QString() << false << est << false;
        QTest::addRow("surname searched%s", s)
            << "NAZWISKO" << QStringLiteral("M") << false << est << false;
        QTest::addRow("number searched, this year%s", s)
            << "NRDOK" << QStringLiteral("DEMO") << true << est << false;
        QTest::addRow("surname, this year%s", s) << "NAZWISKO" << QString() << true << est << false;
        QTest::addRow("surname, stale selectivities%s", s)
            << "NAZWISKO" << QString() << false << est << true;
        QTest::addRow("town, NULLs, stale selectivities%s", s)
            << "MIASTO" << QString() << false << est << true;
    }
}

// Reads the model as the grid does while it scrolls from `od` to the first
// row: a row at a time, the queued corrections of the estimate taken in as
// they come (rowsShifted moves the place as the grid moves). The IDs in
// the model's order.
QList<int> wsteczOd(DimListModel& m, int od)
{
    int r = od;
    QObject kontekst;
    QObject::connect(&m, &DimListModel::rowsShifted, &kontekst, [&r](int d) { r += d; });
    QList<int> ids;
    for (int krok = 0; r >= 0 && krok < 100000; ++krok) {
        const int id = m.idAt(r);
        QCoreApplication::processEvents();
        if (id != 0)
            ids.prepend(id);
        --r;
    }
    return ids;
}

// Opened on a row anywhere, the rows around it, then every row read from
// the end backwards, then from the top again: always the whole list's.
// With estimated places the row's place may differ from its number in
// the list, but its neighbours are its neighbours, and reading to both
// ends puts the places right.
void TstOknoListy::windowsGiveTheWholeListInOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, search);
    QFETCH(bool, year);
    QFETCH(bool, estimated);
    QFETCH(bool, stale);
    sql::ListFilter f = filtr(order, search, year);
    f.tiesWithoutIdIndex = stale;
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    tra.start();
    const QList<int> pelna = pelnaLista(tra, f);
    QVERIFY(pelna.size() > 2 * DimListModel::kPaczka);

    for (int poz :
         {0, 1, 63, int(pelna.size()) / 2, int(pelna.size()) - 2, int(pelna.size()) - 1}) {
        DimListModel m;
        if (estimated)
            m.setExactUpTo(0);
        m.open(tra, f, 10);
        const int w = m.locate(pelna[poz]);
        if (!estimated)
            QCOMPARE(w, poz);
        QVERIFY(w >= 0);
        QCOMPARE(m.exactPlaces(), !estimated || poz <= DimListModel::kPaczka);
        for (int d = -70; d < 70; ++d) {
            const int r = w + d;
            if (poz + d < 0 || poz + d >= pelna.size() || r < 0 || r >= m.rowCount())
                continue;
            QVERIFY2(m.idAt(r) == pelna[poz + d],
                     qPrintable(QStringLiteral("position %1, row %2").arg(poz).arg(r)));
        }
        // Only the rows around it, not every row before it.
        QVERIFY2(m.fetchedRows() <= 10 + 140 + 2 * DimListModel::kPaczka + 64,
                 qPrintable(QString::number(m.fetchedRows())));
    }

    DimListModel m;
    if (estimated)
        m.setExactUpTo(0);
    m.open(tra, f, 10);
    QVERIFY(m.canFetchMore());
    m.fetchMore(); // the length: counted, or estimated
    QVERIFY(!m.canFetchMore());
    if (!estimated)
        QCOMPARE(m.rowCount(), int(pelna.size()));
    const int ostatni = m.lastRow();
    QCOMPARE(ostatni, m.rowCount() - 1);
    QCOMPARE(m.idAt(ostatni), pelna.last());
    QCOMPARE(wsteczOd(m, ostatni), pelna);
    QCOMPARE(m.rowCount(), int(pelna.size()));
    QVERIFY(m.fetchedAll());
    QVERIFY(m.exactPlaces());
}

// The order itself: NULLs first, then the Polish collation, ties by ID.
void TstOknoListy::tiesByIdNullsFirst()
{
    const sql::ListFilter f = filtr(QStringLiteral("NAZWISKO"), QString(), false);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    tra.start();
    DimListModel m;
    m.open(tra, f, 5);
    m.fetchMore(); // counted: a small DIM
    QCOMPARE(m.rowCount(), kWiersze);
    QStringList grupy;
    int poprzedniId = 0;
    QString poprzedni;
    for (int r = kWiersze - 1; r >= 0; --r) { // backwards: windows read before rows
        const QString n = m.textAt(r, 0);
        if (r == kWiersze - 1 || n != poprzedni) {
            grupy.prepend(n);
        } else {
            QVERIFY2(m.idAt(r) < poprzedniId, qPrintable(QString::number(r)));
        }
        poprzedni = n;
        poprzedniId = m.idAt(r);
    }
    QCOMPARE(grupy.first(), QString()); // NULL
    QCOMPARE(grupy.size(), 7);
    QVERIFY(grupy.indexOf(QStringLiteral("Lis")) < grupy.indexOf(QStringLiteral("Łukasz")));
    QVERIFY(grupy.indexOf(QStringLiteral("Łukasz")) < grupy.indexOf(QStringLiteral("Mazur")));
    QCOMPARE(grupy.last(), QStringLiteral("Żak"));
}

struct Okno {
    CichyStartupUi start;
    TFDbf dbf;
    QWidget okno;
    QLineEdit* EFiltr = nullptr;
    TFrame1* frm = nullptr;

    // `szacunek`: places estimated, as on a large DIM.
    explicit Okno(const ConnectParams& p, bool szacunek = false) : dbf(Instalacja{}, start)
    {
        dbf.IBDB1.open(p);
        auto* lay = new QVBoxLayout(&okno);
        EFiltr = new QLineEdit(&okno);
        EFiltr->hide();
        frm = new TFrame1(&okno);
        lay->addWidget(EFiltr);
        lay->addWidget(frm);
        frm->Inicjuj(&dbf);
        frm->setListControls(EFiltr, [] { return 0; });
        frm->komunikator = [](const Komunikat& k) { QFAIL(qPrintable(k.tekst)); };
        okno.resize(1076, 705);
        if (szacunek)
            frm->listModel()->setExactUpTo(0);
    }

    // Shows the window and opens the list with `search` typed; false when
    // the window is never shown.
    bool otworz(const QString& search = QString())
    {
        okno.show();
        if (!QTest::qWaitForWindowExposed(&okno))
            return false;
        EFiltr->setText(search);
        frm->OpenDim();
        return true;
    }
};

void TstOknoListy::ctrlEndCtrlHomeAndScrollBar_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("estimated");
    QTest::newRow("whole list") << QString() << false;
    QTest::newRow("searched") << QStringLiteral("M") << false;
    QTest::newRow("whole list, estimated") << QString() << true;
    QTest::newRow("searched, estimated") << QStringLiteral("M") << true;
}

void TstOknoListy::ctrlEndCtrlHomeAndScrollBar()
{
    QFETCH(QString, search);
    QFETCH(bool, estimated);
    Okno o(m_p, estimated);
    QVERIFY(o.otworz(search));
    QTableView* g = o.frm->grid();
    DimListModel* m = o.frm->listModel();
    QList<int> pelna;
    {
        Transaction tra(o.dbf.IBDB1);
        tra.start();
        pelna = pelnaLista(tra, filtr(QStringLiteral("NAZWISKO"), search, false));
    }
    g->setCurrentIndex(m->index(2, 3));

    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g->currentIndex().row(), m->rowCount() - 1);
    if (!estimated)
        QCOMPARE(g->currentIndex().row(), int(pelna.size()) - 1);
    QCOMPARE(g->currentIndex().column(), 3); // the column stays
    QCOMPARE(o.frm->currentId(), pelna.last());
    QVERIFY(m->fetchedRows() < int(pelna.size()));
    QVERIFY(g->viewport()->rect().intersects(g->visualRect(g->currentIndex())));

    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(g->currentIndex().row(), 0);
    QCOMPARE(g->currentIndex().column(), 3);
    QCOMPARE(o.frm->currentId(), pelna.first());

    // The scroll bar dragged to the middle: the rows shown there are the
    // list's, one after another, read without the rows between.
    o.frm->OpenDim();
    m->fetchMore();
    if (!estimated)
        QCOMPARE(m->rowCount(), int(pelna.size()));
    QCoreApplication::processEvents(); // the grid takes in the length
    QScrollBar* sb = g->verticalScrollBar();
    sb->setValue(sb->maximum() / 2);
    g->viewport()->repaint();
    const int gora = g->rowAt(0);
    if (search.isEmpty()) // far beyond the first windows
        QVERIFY2(gora > 2 * DimListModel::kPaczka, qPrintable(QString::number(gora)));
    const int od = int(pelna.indexOf(m->idAt(gora)));
    QVERIFY(od >= 0);
    if (!estimated)
        QCOMPARE(od, gora);
    else // about the middle
        QVERIFY2(qAbs(od - int(pelna.size()) / 2) < int(pelna.size()) / 4,
                 qPrintable(QString::number(od)));
    for (int r = gora; r < gora + 20 && od + r - gora < pelna.size(); ++r)
        QCOMPARE(m->idAt(r), pelna[od + r - gora]);
    QVERIFY(m->fetchedRows() < int(pelna.size()));
}

void TstOknoListy::reopenKeepsAFarRow_data()
{
    QTest::addColumn<bool>("estimated");
    QTest::newRow("exact") << false;
    QTest::newRow("estimated") << true;
}

// A save or another workstation's change reopens the list on the user's
// row, however far down it is, reading only around it; the screen stays
// as it was.
void TstOknoListy::reopenKeepsAFarRow()
{
    QFETCH(bool, estimated);
    Okno o(m_p, estimated);
    QVERIFY(o.otworz());
    QTableView* g = o.frm->grid();
    DimListModel* m = o.frm->listModel();
    m->fetchMore();
    const int daleko = kWiersze - 100;
    g->setCurrentIndex(m->index(daleko, 4));
    g->scrollTo(g->currentIndex(), QAbstractItemView::PositionAtCenter);
    const int id = o.frm->currentId();
    const int gora = g->rowAt(0);
    QVERIFY(id > 0);
    o.frm->OpenDim(true);
    QCOMPARE(g->currentIndex().row(), daleko);
    QCOMPARE(g->currentIndex().column(), 4);
    QCOMPARE(o.frm->currentId(), id);
    QCOMPARE(g->rowAt(0), gora);
    QVERIFY2(m->fetchedRows() < 3 * DimListModel::kPaczka,
             qPrintable(QString::number(m->fetchedRows())));
    // Reading up to the first row puts the places right.
    QCOMPARE(m->exactPlaces(), !estimated);
    for (int i = 0; i < kWiersze && g->currentIndex().row() > 0; ++i) {
        QTest::keyClick(g, Qt::Key_PageUp);
        QCoreApplication::processEvents();
    }
    QCOMPARE(g->currentIndex().row(), 0);
    QVERIFY(m->exactPlaces());
    Transaction tra(o.dbf.IBDB1);
    tra.start();
    QCOMPARE(m->locate(id),
             int(pelnaLista(tra, filtr(QStringLiteral("NAZWISKO"), QString(), false)).indexOf(id)));
}

void TstOknoListy::estimatesPutRight_data()
{
    QTest::addColumn<int>("zmiana"); // rows added (removed) before it
    QTest::newRow("rows added before it") << 90;
    QTest::newRow("rows removed before it") << -90;
    QTest::newRow("nothing changed") << 0;
}

// Another workstation adds (removes) rows before the user's row while the
// list is estimated: reopened, the row stays where it was on the screen,
// though its place in the list is now further down (up). Scrolling up to
// the top meets every row once, in order, and puts the places right (or,
// when nothing changed, finds them right).
void TstOknoListy::estimatesPutRight()
{
    QFETCH(int, zmiana);
    const bool added = zmiana > 0;
    const sql::ListFilter f = filtr(QStringLiteral("NAZWISKO"), QString(), false);
    auto zmien = [this](bool dodaj) {
        Attachment att = test::attach(m_p);
        Transaction tra(att);
        tra.start();
        if (dodaj) {
            Statement st(tra, QStringLiteral("INSERT INTO DIM (ID,NAZWISKO) VALUES (?,?)"));
            for (int i = 0; i < 90; ++i) {
                st.bindAll({5000 + i, QStringLiteral("Aaa %1").arg(i, 2, 10, QChar(u'0'))});
                st.execute();
            }
        } else {
            Statement(tra, QStringLiteral("DELETE FROM DIM WHERE ID BETWEEN 5000 AND 5089"))
                .execute();
        }
        tra.commit();
    };
    auto usun = qScopeGuard([&] { zmien(false); });
    if (zmiana < 0)
        zmien(true);
    Okno o(m_p);
    QVERIFY(o.otworz());
    QTableView* g = o.frm->grid();
    DimListModel* m = o.frm->listModel();
    m->fetchMore();
    const int daleko = 400; // its exact place
    g->setCurrentIndex(m->index(daleko, 0));
    const int id = o.frm->currentId();
    m->setExactUpTo(0); // from now on as on a large DIM
    if (zmiana != 0)
        zmien(added);
    QList<int> pelna;
    {
        Transaction tra(o.dbf.IBDB1);
        tra.start();
        pelna = pelnaLista(tra, f);
    }
    QCOMPARE(pelna.indexOf(id), daleko + zmiana);
    o.frm->OpenDim(true);
    QCOMPARE(g->currentIndex().row(), daleko); // not counted: where it was
    QCOMPARE(o.frm->currentId(), id);
    QVERIFY(!m->exactPlaces());

    // Up a row at a time to the top, as the grid scrolls: the rows before
    // it are found more than its place leaves room for, and rows are
    // added above (the corrections are queued while reading and taken in
    // on the way); the current row and the screen move with them.
    QList<int> widziane{o.frm->currentId()};
    for (int i = 0; i < 2000 && g->currentIndex().row() > 0; ++i) {
        QTest::keyClick(g, Qt::Key_Up);
        QCoreApplication::processEvents();
        widziane.prepend(o.frm->currentId());
        QVERIFY(g->viewport()->rect().intersects(g->visualRect(g->currentIndex())));
    }
    QCOMPARE(widziane, pelna.mid(0, pelna.indexOf(id) + 1));
    QVERIFY(m->exactPlaces());
    QCOMPARE(m->locate(id), int(pelna.indexOf(id)));

    // Ctrl+End and back up: the end, then the whole list once.
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(o.frm->currentId(), pelna.last());
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(o.frm->currentId(), pelna.first());
    QCOMPARE(g->currentIndex().row(), 0);
}

QTEST_MAIN(TstOknoListy)
#include "tst_oknolisty.moc"
