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
        const QVariant nrPoj = k == 4 ? QVariant() : k == 3 ? QVariant(QString()) : QVariant(QStringLiteral("%1").arg(i % 50, 4, 10, QChar(u'0')));
        const QVariant wRoku = k == 3 || k == 4 ? QVariant(QString()) : QVariant(k == 0 ? QStringLiteral("20") : kRr);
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
    void reopenKeepsAFarRow();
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
    QTest::newRow("surname") << "NAZWISKO" << QString() << false;
    QTest::newRow("town, NULLs") << "MIASTO" << QString() << false;
    QTest::newRow("number, NULL and empty") << "NRDOK" << QString() << false;
    QTest::newRow("registration") << "NRREJ" << QString() << false;
    QTest::newRow("surname searched") << "NAZWISKO" << QStringLiteral("M") << false;
    QTest::newRow("number searched, this year") << "NRDOK" << QStringLiteral("DEMO") << true;
    QTest::newRow("surname, this year") << "NAZWISKO" << QString() << true;
}

// Opened on a row anywhere, the rows around it, then every row read from
// the end backwards, then from the top again: always the whole list's.
void TstOknoListy::windowsGiveTheWholeListInOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, search);
    QFETCH(bool, year);
    const sql::ListFilter f = filtr(order, search, year);
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    tra.start();
    const QList<int> pelna = pelnaLista(tra, f);
    QVERIFY(pelna.size() > 2 * DimListModel::kPaczka);

    for (int poz : {0, 1, 63, int(pelna.size()) / 2, int(pelna.size()) - 2, int(pelna.size()) - 1}) {
        DimListModel m;
        m.open(tra, f, 10);
        QCOMPARE(m.locate(pelna[poz]), poz);
        for (int r = qMax(0, poz - 70); r < qMin(int(pelna.size()), poz + 70); ++r)
            QVERIFY2(r >= m.rowCount() || m.idAt(r) == pelna[r],
                     qPrintable(QStringLiteral("position %1, row %2").arg(poz).arg(r)));
        // Only the rows around it, not every row before it.
        QVERIFY2(m.fetchedRows() <= 10 + 140 + 2 * DimListModel::kPaczka + 64,
                 qPrintable(QString::number(m.fetchedRows())));
    }

    DimListModel m;
    m.open(tra, f, 10);
    QVERIFY(m.canFetchMore());
    m.fetchMore(); // the count
    QVERIFY(!m.canFetchMore());
    QCOMPARE(m.rowCount(), int(pelna.size()));
    QList<int> wstecz;
    for (int r = m.rowCount() - 1; r >= 0; --r)
        wstecz.prepend(m.idAt(r));
    QCOMPARE(wstecz, pelna);
    QVERIFY(m.fetchedAll());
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
    m.count();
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

    explicit Okno(const ConnectParams& p) : dbf(Instalacja{}, start)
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
    }
};

void TstOknoListy::ctrlEndCtrlHomeAndScrollBar_data()
{
    QTest::addColumn<QString>("search");
    QTest::newRow("whole list") << QString();
    QTest::newRow("searched") << QStringLiteral("M");
}

void TstOknoListy::ctrlEndCtrlHomeAndScrollBar()
{
    QFETCH(QString, search);
    Okno o(m_p);
    o.okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o.okno));
    o.EFiltr->setText(search);
    o.frm->OpenDim();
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
    QCOMPARE(g->currentIndex().row(), int(pelna.size()) - 1);
    QCOMPARE(g->currentIndex().column(), 3); // the column stays
    QCOMPARE(o.frm->currentId(), pelna.last());
    QVERIFY(m->fetchedRows() < int(pelna.size()));

    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(g->currentIndex().row(), 0);
    QCOMPARE(g->currentIndex().column(), 3);
    QCOMPARE(o.frm->currentId(), pelna.first());

    // The scroll bar dragged to the middle: the rows shown there are the
    // list's, read without the rows between.
    o.frm->OpenDim();
    m->fetchMore();
    QCOMPARE(m->rowCount(), int(pelna.size()));
    QCoreApplication::processEvents(); // the grid takes in the rows counted
    QScrollBar* sb = g->verticalScrollBar();
    sb->setValue(sb->maximum() / 2);
    g->viewport()->repaint();
    const int gora = g->rowAt(0);
    if (search.isEmpty()) // far beyond the first windows
        QVERIFY2(gora > 2 * DimListModel::kPaczka, qPrintable(QString::number(gora)));
    for (int r = gora; r < gora + 20; ++r)
        QCOMPARE(m->idAt(r), pelna[r]);
    QVERIFY(m->fetchedRows() < int(pelna.size()));
}

// A save or another workstation's change reopens the list on the user's
// row, however far down it is, reading only around it.
void TstOknoListy::reopenKeepsAFarRow()
{
    Okno o(m_p);
    o.okno.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o.okno));
    o.frm->OpenDim();
    QTableView* g = o.frm->grid();
    DimListModel* m = o.frm->listModel();
    m->fetchMore();
    const int daleko = kWiersze - 100;
    g->setCurrentIndex(m->index(daleko, 4));
    const int id = o.frm->currentId();
    QVERIFY(id > 0);
    o.frm->OpenDim(true);
    QCOMPARE(g->currentIndex().row(), daleko);
    QCOMPARE(g->currentIndex().column(), 4);
    QCOMPARE(o.frm->currentId(), id);
    QVERIFY2(m->fetchedRows() < 3 * DimListModel::kPaczka,
             qPrintable(QString::number(m->fetchedRows())));
}

QTEST_MAIN(TstOknoListy)
#include "tst_oknolisty.moc"
