// The documentation list of TFrame1 on real databases: search typed into
// the grid, ordering by a title click, colours, the year filter, keeping
// the current row, the after-scroll handler, the refresh on the change
// event, lazy reading, and the yearly number with a busy counter.
#include "common/TestDb.h"

#include "session/UDb.h"
#include "db/Fb.h"
#include "db/Script.h"
#include "db/Sql.h"
#include "editor/DimListModel.h"
#include "editor/DimListRules.h"
#include "editor/GlTrelix.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace trelix;
using namespace trelix::db;

namespace {

// Takes the characters at index 2 and 3 of the decimal year, so a four-digit year gives its last
// two digits. The fixed numbers and the expected "DEMO-001 0007 yy" texts carry the year in this
// form.
QString rr(int year)
{
    return QString::number(year).mid(2, 2);
}
// Read once when the test program starts, so every record, filter and counter in one run uses the
// same year.
const int kRok = QDate::currentDate().year();
const QString kRr = rr(kRok);        // this year, two digits
const QString kRrPop = rr(kRok - 1); // last year

// A zero status leaves the record's status as it is, and an empty number leaves it unnumbered.
// Otherwise wRoku is turned into an int, so the two-digit "yy" becomes the number yy.
void ustaw(Transaction& tra, int id, int stat, const QString& nrPoj = {}, const QString& wRoku = {})
{
    if (stat)
        Statement(tra, sql::updateDimStat(stat, id)).execute();
    if (!nrPoj.isEmpty())
        Statement(tra, sql::updateDimNumber(nrPoj, wRoku.toInt(), id)).execute();
}

// One workstation: its data module, a window with the search box and the
// frame, and what the frame reported.
struct Stanowisko {
    // Declared before dbf on purpose: members are built in declaration order, and dbf's
    // constructor is handed this object.
    CichyStartupUi start;
    TFDbf dbf;
    // Owns the layout, the search box and the frame through Qt parenting. Members are destroyed in
    // reverse order, so the window and frame go before dbf, and the frame never outlives the data
    // module it was given.
    QWidget okno;
    QLineEdit* EFiltr = nullptr;
    TFrame1* frm = nullptr;
    // Read through the lambda passed to setListControls each time the frame asks. A test may
    // change it after construction, and the next OpenDim sees the new value. The tests use 0 for
    // all records and 1 for the current year.
    int rg1 = 0;
    int przewiniecia = 0;        // calls of the after-scroll handler
    int idPrzyPrzewinieciu = -1; // current ID the handler saw last
    // The text of each message the frame reports through komunikator, in order; the tests expect
    // it empty except for the busy-counter case.
    QStringList komunikaty;

    // Opens the connection before the frame is initialised on the module. The box starts hidden
    // because the tests check it becomes visible only while a search is set.
    explicit Stanowisko(const ConnectParams& p) : dbf(Instalacja{}, start)
    {
        dbf.IBDB1.open(p);
        auto* lay = new QVBoxLayout(&okno);
        EFiltr = new QLineEdit(&okno);
        EFiltr->hide();
        frm = new TFrame1(&okno);
        lay->addWidget(EFiltr);
        lay->addWidget(frm);
        frm->Inicjuj(&dbf);
        // The lambda captures this, so it must not outlive the workstation. That holds because the
        // frame is a child of okno.
        frm->setListControls(EFiltr, [this] { return rg1; });
        // The main window binds the box's change as well.
        QObject::connect(EFiltr, &QLineEdit::textChanged, frm, &TFrame1::EFiltrChange);
        // Counts every call and keeps the frame's current ID at that moment. Tests compare these
        // before and after an action to tell a reopen or a row move from nothing.
        frm->AfterScroll = [this] {
            ++przewiniecia;
            idPrzyPrzewinieciu = frm->currentId();
        };
        frm->komunikator = [this](const Komunikat& k) { komunikaty << k.tekst; };
        // A fixed size keeps the grid's first screen, and so how many rows it reads lazily, the
        // same from run to run.
        okno.resize(1076, 705);
    }

    DimListModel* model() const { return frm->listModel(); }
    QTableView* grid() const { return frm->grid(); }

    void pokaz()
    {
        // Key and mouse clicks in the tests need a shown, exposed window, and the grid only lays
        // out and fetches for painting once visible.
        okno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&okno));
    }

    // Types into the grid: '\b' is Backspace, '\x1b' Escape.
    void pisz(const QString& klawisze)
    {
        // Keys go one at a time. Ordinary characters are sent with Qt::Key_unknown and only their
        // text, so the grid reacts to the text alone and not to a key code.
        for (const QChar c : klawisze) {
            if (c == u'\b')
                QTest::keyClick(grid(), Qt::Key_Backspace);
            else if (c == u'\x1b')
                QTest::keyClick(grid(), Qt::Key_Escape);
            else
                QTest::sendKeyEvent(QTest::Click, grid(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    // A column of every row of the list, reading it to its end.
    QStringList kolumna(const QString& pole)
    {
        // rowCount covers only the rows read so far, so every batch is fetched first.
        while (model()->canFetchMore())
            model()->fetchMore();
        // The last column whose field name matches wins. When none matches, k stays -1 and the row
        // IDs are returned as text instead; kolumna("ID") relies on this.
        int k = -1;
        for (int i = 0; i < DimListModel::kolumny().size(); ++i)
            if (DimListModel::kolumny().at(i).pole == pole)
                k = i;
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << (k >= 0 ? model()->textAt(r, k) : QString::number(model()->idAt(r)));
        return out;
    }

    // Column 0 of the given row becomes current. The row must already be fetched, or the index is
    // invalid.
    void idzDo(int row) { grid()->setCurrentIndex(model()->index(row, 0)); }
};

} // namespace

// Every test gets a fresh workstation from init, dropped again in cleanup. The shared database
// with the eleven fixed records is built once in initTestCase. Tests that add rows create a
// database of their own, so the shared counts stay true.
class TstList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchTypedIntoGrid_data();
    void searchTypedIntoGrid();
    void keysThatDoNotSearch_data();
    void keysThatDoNotSearch();
    void searchClearedWhenRowNoLongerHoldsIt();
    void searchHoldsTheLongestColumn();
    void searchLengthsAreThoseOfTheColumns();
    void searchForACharacterNoRowHolds_data();
    void searchForACharacterNoRowHolds();
    void orderByTitleClick_data();
    void orderByTitleClick();
    void gridKeepsItsGeometryAcrossReopen();
    void colours_data();
    void colours();
    void matchedPrefix_data();
    void matchedPrefix();
    void yearFilter_data();
    void yearFilter();
    void currentRowAcrossOpenDim_data();
    void currentRowAcrossOpenDim();
    void currentField_data();
    void currentField();
    void afterScrollOncePerOpen_data();
    void afterScrollOncePerOpen();
    void eventRefresh_data();
    void eventRefresh();
    void lazyFetch();
    void numbering_data();
    void numbering();
    void numberingBusy_data();
    void numberingBusy();

private:
    // The shared test database, created once for the whole class.
    test::TestDb m_fx;
    ConnectParams m_p;
    // Keyed by surname, so the fixed surnames must stay distinct, or one ID would overwrite
    // another and m_wszystkie would shrink.
    QMap<QString, int> m_id; // surname -> ID of the fixed records
    // Number of fixed records, 11 here. Tests compare it with a full list's row count.
    int m_wszystkie = 0;
    std::unique_ptr<Stanowisko> m_st;
};

void TstList::initTestCase()
{
    // Checked again in init, so each test sees the same database requirement.
    TRELIX_REQUIRE_DB(m_fx);
    m_p = m_fx.create();
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // The '^' ends the statement for runScript. The make with ID 1 is the one every fixed record
    // points to through NIDMARKA.
    runScript(tra, QStringLiteral("INSERT INTO Marka (ID, Marka) VALUES (1, 'ŠKODA')^"));
    struct R {
        const char* nazwisko;
        const char* imie;
        const char* miasto;
        const char* nrRej;
        int stat;
        // Empty nr and rok leave the record unnumbered.
        QString nr, rok;
    };
    // Kowal, Kowalczyk and Kowalski share a prefix, and Kowal and Kowalski share number 0007 in
    // different years. AXB Serwis sits beside A_B Serwis so an underscore cannot act as a
    // wildcard. O'Neill, 100% and "1000 Opon" cover the quote, the percent and the blank, and Żak
    // and Łódź cover Polish letters.
    const R rekordy[] = {
        {"Kowalski", "Jan", "Łódź", "EL 10001", 2, "0007", kRr},
        {"Kowalczyk", "Anna", "Kraków", "KR 20002", 2, "0017", kRr},
        {"Kowal", "Piotr", "Gdańsk", "GD 30003", 4, "0007", kRrPop},
        {"Kozłowski", "Ewa", "Zgierz", "EZG 40004", 0, {}, {}},
        {"Nowak", "Józef", "Bełchatów", "EBE 50005", 1, {}, {}},
        {"O'Neill", "Sean", "Warszawa", "WA 60006", 2, "0003", kRrPop},
        {"100% Bio Sp.", "Hurt", "Poznań", "PO 70007", 0, {}, {}},
        {"1000 Opon", "Serwis", "Sieradz", "ESI 80008", 0, {}, {}},
        {"A_B Serwis", "Adam", "Pabianice", "EPA 11111", 0, {}, {}},
        {"AXB Serwis", "Alicja", "Skierniewice", "ES 22222", 0, {}, {}},
        {"Żak", "Zofia", "Kutno", "EKU 90009", 4, "0021", kRr},
    };
    for (const R& r : rekordy) {
        const QString nazwisko = QString::fromUtf8(r.nazwisko);
        // CVIN uses m_id.size() before this record is inserted, so the n-th record gets n-1 padded
        // to nine digits. For example, Kowalczyk, the second, gets TMBZZZ1Z000000001, which
        // currentField expects.
        const int id = test::zapiszDim(
            tra, {{"CNAZWISKO", nazwisko},
                  {"CIMIE", QString::fromUtf8(r.imie)},
                  {"CMIASTO", QString::fromUtf8(r.miasto)},
                  {"CNRREJ", QString::fromUtf8(r.nrRej)},
                  {"CMODEL", QStringLiteral("Octavia")},
                  {"NIDMARKA", 1},
                  {"CVIN", QStringLiteral("TMBZZZ1Z%1").arg(m_id.size(), 9, 10, QChar(u'0'))},
                  {"BUWAGI1", QStringLiteral("Uwagi: %1").arg(nazwisko)}});
        ustaw(tra, id, r.stat, r.nr, r.rok);
        m_id.insert(nazwisko, id);
    }
    // One commit for all records, so every later attachment sees the full set.
    tra.commit();
    m_wszystkie = m_id.size();
}

void TstList::init()
{
    TRELIX_REQUIRE_DB(m_fx);
    // A new workstation per test starts with empty search, zero counters and no messages.
    m_st = std::make_unique<Stanowisko>(m_p);
}

void TstList::cleanup()
{
    // Destroys the window, frame and data module before the next test builds its own.
    m_st.reset();
}

// ------------------------------------------------------------ search

void TstList::searchTypedIntoGrid_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("search");   // the search box afterwards
    // The compared column is the one named by order, read to the end.
    QTest::addColumn<QStringList>("rows"); // the ordering column, in order; empty: every row

    QTest::newRow("three letters") << "NAZWISKO"
                                   << "kow"
                                   << "KOW" << QStringList{"Kowal", "Kowalczyk", "Kowalski"};
    // Backspace drops the last letter, so "KOW" becomes "KO" and Kozłowski joins the list.
    QTest::newRow("Backspace widens")
        << "NAZWISKO"
        << "kow\b"
        << "KO" << QStringList{"Kowal", "Kowalczyk", "Kowalski", "Kozłowski"};
    // Escape empties the search, and the test then expects the whole list by count.
    QTest::newRow("Escape shows everything") << "NAZWISKO"
                                             << "kow\x1b"
                                             << "" << QStringList{};
    QTest::newRow("Backspace on empty text") << "NAZWISKO"
                                             << "\b"
                                             << "" << QStringList{};
    // The grid's search upper-cases Polish letters too: "ża" becomes "ŻA".
    QTest::newRow("Polish letter upper-cased") << "NAZWISKO"
                                               << "ża"
                                               << "ŻA" << QStringList{"Żak"};
    QTest::newRow("quote") << "NAZWISKO"
                           << "o'n"
                           << "O'N" << QStringList{"O'Neill"};
    // Percent and underscore are matched as themselves, not as wildcards: "A_" finds A_B Serwis
    // but not AXB Serwis.
    QTest::newRow("percent is a character") << "NAZWISKO"
                                            << "100%"
                                            << "100%" << QStringList{"100% Bio Sp."};
    QTest::newRow("underscore is a character") << "NAZWISKO"
                                               << "a_"
                                               << "A_" << QStringList{"A_B Serwis"};
    QTest::newRow("blank is a character") << "NAZWISKO"
                                          << "1000 o"
                                          << "1000 O" << QStringList{"1000 Opon"};
    // A number is searched without its blanks. Kowal and Kowalski both hold 0007, in last and this
    // year, and last year's comes first in number order.
    QTest::newRow("number without blanks, both years")
        << "NRDOK"
        << "demo-0010007"
        << "DEMO-0010007" << QStringList{"DEMO-001 0007 " + kRrPop, "DEMO-001 0007 " + kRr};
    // Adding the year digits after the number leaves only this year's 0007.
    QTest::newRow("number without blanks, with year")
        << "NRDOK"
        << "demo-0010007" + kRr << "DEMO-0010007" + kRr << QStringList{"DEMO-001 0007 " + kRr};
    // The shown number has blanks, yet typing them matches nothing, because the search runs
    // against the number without blanks.
    QTest::newRow("number with blanks finds nothing") << "NRDOK"
                                                      << "demo-001 0007"
                                                      << "DEMO-001 0007" << QStringList{};
    QTest::newRow("by town") << "MIASTO"
                             << "ł"
                             << "Ł" << QStringList{"Łódź"};
}

void TstList::searchTypedIntoGrid()
{
    QFETCH(QString, order);
    QFETCH(QString, typed);
    QFETCH(QString, search);
    QFETCH(QStringList, rows);
    Stanowisko& s = *m_st;
    s.pokaz();
    // The ordering is set before OpenDim, which reads it when it opens the list.
    s.frm->cOrder = order;
    s.frm->OpenDim();
    s.pisz(typed);

    QCOMPARE(s.EFiltr->text(), search);
    // The hidden search box shows exactly while a search is set.
    QCOMPARE(s.EFiltr->isVisible(), !search.isEmpty());
    QCOMPARE(s.frm->szukany(), search);
    const QStringList got = s.kolumna(order);
    if (search.isEmpty())
        QCOMPARE(got.size(), m_wszystkie);
    else
        QCOMPARE(got, rows);
}

void TstList::searchHoldsTheLongestColumn()
{
    // A database of its own, with one surname as long as the column.
    test::TestDb fx;
    const ConnectParams p = fx.create();
    // Five letters plus 115 X make 120 characters, equal to the longest searchable column checked
    // right after.
    const QString dluga = QStringLiteral("DŁUGA") + QString(115, u'X');
    {
        Attachment att = test::attach(p);
        Transaction tra(att);
        test::zapiszDim(tra, {{"CNAZWISKO", QStringLiteral("KRÓTKA")}});
        test::zapiszDim(tra, {{"CNAZWISKO", dluga}});
        tra.commit();
    }
    Stanowisko s(p);
    s.pokaz();
    s.frm->OpenDim();
    // OpenDim sets the box's limit to the longest column the search can hold.
    QCOMPARE(s.EFiltr->maxLength(), 120);

    // Pasted far longer than any column: the box keeps what a column can
    // hold, and that still finds the row.
    s.EFiltr->setText(dluga + QString(10000, u'Y'));
    QCOMPARE(s.EFiltr->text(), dluga);
    QCOMPARE(s.kolumna(QStringLiteral("NAZWISKO")), QStringList{dluga});
    // Typed into the grid beyond it: nothing more is taken.
    s.pisz(QStringLiteral("Z"));
    QCOMPARE(s.frm->szukany(), dluga);
    QCOMPARE(s.kolumna(QStringLiteral("NAZWISKO")), QStringList{dluga});
    QVERIFY2(s.komunikaty.isEmpty(), qPrintable(s.komunikaty.join(u'|')));
}

void TstList::searchLengthsAreThoseOfTheColumns()
{
    Attachment att = test::attach(m_p);
    auto dlugosc = [&](const char* pole) {
        // Reads a field's declared character length in view V_DIM from the Firebird system tables.
        // A missing field gives no value, and toInt turns that into 0.
        return test::jedna(att, QStringLiteral("SELECT f.RDB$CHARACTER_LENGTH FROM "
                                               "RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON "
                                               "f.RDB$FIELD_NAME=r.RDB$FIELD_SOURCE WHERE "
                                               "r.RDB$RELATION_NAME='V_DIM' AND "
                                               "r.RDB$FIELD_NAME='%1'")
                                    .arg(QLatin1String(pole)))
            .toInt();
    };
    int najdluzsza = 0;
    for (const DimListModel::Kolumna& k : DimListModel::kolumny()) {
        // The number column is the code, the number and the year joined without blanks, so its
        // length is the sum of those three fields.
        const int n = k.pole == QLatin1String("NRDOK")
                          ? dlugosc("KODZ") + dlugosc("NRPOJ") + dlugosc("WROKU")
                          : dlugosc(k.pole.toLatin1().constData());
        // A zero length means the field was not found in the view, so the field name is reported.
        QVERIFY2(n > 0, qPrintable(k.pole));
        QCOMPARE(sql::listColumnLength(k.pole), n);
        najdluzsza = qMax(najdluzsza, n);
    }
    QCOMPARE(DimListModel::najdluzszeSzukanie(), najdluzsza);
}

void TstList::searchForACharacterNoRowHolds_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("search");
    // None of these characters is held by any fixed row. The emoji is a surrogate pair after an
    // ordinary letter.
    QTest::newRow("Greek letter") << "NAZWISKO" << QStringLiteral("Ω");
    QTest::newRow("emoji after letters") << "NAZWISKO" << QStringLiteral("K😀");
    QTest::newRow("by number") << "NRDOK" << QStringLiteral("€Ж");
}

void TstList::searchForACharacterNoRowHolds()
{
    QFETCH(QString, order);
    QFETCH(QString, search);
    Stanowisko& s = *m_st;
    s.pokaz();
    s.frm->cOrder = order;
    s.frm->OpenDim();
    // setText emits textChanged, which the constructor bound to EFiltrChange, so the list reopens
    // with this search.
    s.EFiltr->setText(search);
    // No row can hold it: an empty list, no message.
    QVERIFY(s.frm->isListOpen());
    QCOMPARE(s.model()->rowCount(), 0);
    QVERIFY2(s.komunikaty.isEmpty(), qPrintable(s.komunikaty.join(u'|')));
    // Clearing the box reopens the full list.
    s.EFiltr->clear();
    QCOMPARE(s.kolumna(QStringLiteral("ID")).size(), m_wszystkie);
    QVERIFY(s.komunikaty.isEmpty());
}

void TstList::keysThatDoNotSearch_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text"); // as the keyboard reports it
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("rowAfter"); // current row after the key

    // Each key comes with the text a keyboard would report for it: 0x7f for Delete, character 3 or
    // plain "c" for Ctrl+C.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString(QChar(0x7f)) << 0 << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << 0 << 0;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << 0 << 0;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << QString(QChar(3)) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+C as letter") << int(Qt::Key_C) << "c" << int(Qt::ControlModifier) << 0;
    QTest::newRow("Alt+K") << int(Qt::Key_K) << "k" << int(Qt::AltModifier) << 0;
    // Only Down should move the current row from 0 to 1.
    QTest::newRow("Down still moves") << int(Qt::Key_Down) << "" << 0 << 1;
}

void TstList::keysThatDoNotSearch()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(int, rowAfter);
    Stanowisko& s = *m_st;
    s.pokaz();
    s.frm->OpenDim();
    s.pisz(QStringLiteral("ko"));
    // Snapshot taken after typing "ko", so the typing's own reopens are not counted.
    const int otwarcia = s.przewiniecia;
    // The key event needs the grid to hold the focus.
    s.grid()->setFocus();
    QTest::sendKeyEvent(QTest::Click, s.grid(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    // None of these keys changes the search "KO".
    QCOMPARE(s.frm->szukany(), QStringLiteral("KO"));
    QCOMPARE(s.grid()->currentIndex().row(), rowAfter);
    // Only a move of the current row reaches the handler; nothing reopened.
    QCOMPARE(s.przewiniecia, otwarcia + (rowAfter ? 1 : 0));
}

void TstList::searchClearedWhenRowNoLongerHoldsIt()
{
    Stanowisko& s = *m_st;
    s.frm->OpenDim();
    s.pisz(QStringLiteral("kow"));
    // Kowal, Kowalczyk and Kowalski hold "KOW".
    QCOMPARE(s.model()->rowCount(), 3);
    // The search box changes while a record is edited: the list stays.
    s.frm->lEdycja = true;
    s.EFiltr->setText(QStringLiteral("NOW"));
    QCOMPARE(s.model()->rowCount(), 3);
    s.frm->lEdycja = false;
    // The selected row (Kowal) does not contain "NOW": the search goes and
    // the whole list comes back.
    s.frm->GDb1GetCellParams();
    QCOMPARE(s.EFiltr->text(), QString());
    QCOMPARE(s.kolumna("NAZWISKO").size(), m_wszystkie);

    // A search that the selected row contains stays.
    s.pisz(QStringLiteral("kowalc"));
    // The current row holds "KOWALC", so the check keeps the search.
    s.frm->GDb1GetCellParams();
    QCOMPARE(s.EFiltr->text(), QStringLiteral("KOWALC"));
}

// ----------------------------------------------------------- ordering

void TstList::orderByTitleClick_data()
{
    QTest::addColumn<QString>("startOrder");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("first"); // the first row's value of the ordering column
    // Whether the click reopens the list; when false, first is not checked.
    QTest::addColumn<bool>("reopened");

    // Column 2 orders by town, where Bełchatów comes first among the fixed towns.
    QTest::newRow("town") << "NAZWISKO" << 2 << "MIASTO"
                          << "Bełchatów" << true;
    QTest::newRow("registration") << "NAZWISKO" << 5 << "NRREJ"
                                  << "EBE 50005" << true;
    QTest::newRow("first name") << "NRDOK" << 1 << "IMIE"
                                << "Adam" << true;
    // Column 0 is the surname column the list already orders by, so the click changes nothing.
    QTest::newRow("current ordering title") << "NAZWISKO" << 0 << "NAZWISKO"
                                            << "" << false;
}

void TstList::orderByTitleClick()
{
    QFETCH(QString, startOrder);
    QFETCH(int, column);
    QFETCH(QString, order);
    QFETCH(QString, first);
    QFETCH(bool, reopened);
    Stanowisko& s = *m_st;
    s.pokaz();
    s.frm->cOrder = startOrder;
    s.frm->OpenDim();
    // The ordering column's own text is used for the search: "demo" matches numbered records, "k"
    // surnames.
    s.pisz(startOrder == QLatin1String("NRDOK") ? QStringLiteral("demo") : QStringLiteral("k"));
    // Moved off row 0 so the no-change case can show the row is kept.
    s.idzDo(1);
    const int id = s.frm->currentId();
    const QString search = s.frm->szukany();
    const int calls = s.przewiniecia;

    QHeaderView* h = s.grid()->horizontalHeader();
    // Clicks 10 pixels into the column's title, halfway down the header.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));

    QCOMPARE(s.frm->cOrder, order);
    // Only the ordering column's title gets the red foreground; the others have none.
    for (int c = 0; c < s.model()->columnCount(); ++c) {
        const QVariant fg = s.model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole);
        if (c == column)
            QCOMPARE(fg.value<QBrush>().color(), QColor(255, 0, 0));
        else
            QVERIFY2(!fg.isValid(), qPrintable(QString::number(c)));
    }
    if (!reopened) {
        // Nothing happens: same search, same list, same row, no reopening.
        QCOMPARE(s.frm->szukany(), search);
        QCOMPARE(s.frm->currentId(), id);
        QCOMPARE(s.przewiniecia, calls);
        return;
    }
    QCOMPARE(s.przewiniecia, calls + 1);   // reopened once
    QCOMPARE(s.EFiltr->text(), QString()); // the search goes with the old ordering
    QVERIFY(!s.EFiltr->isVisible());
    // Read before kolumna, on the first row of the reopened list in the new order.
    QCOMPARE(s.model()->textAt(0, column), first);
    const QStringList all = s.kolumna(order);
    QCOMPARE(all.size(), m_wszystkie);
}

void TstList::gridKeepsItsGeometryAcrossReopen()
{
    Stanowisko& s = *m_st;
    s.pokaz();
    QTableView* g = s.grid();
    QList<int> widths;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        widths << g->columnWidth(c);
    // Column widths come from the model's column list at start.
    QCOMPARE(widths.at(0), DimListModel::kolumny().at(0).szerokosc);
    s.frm->OpenDim();
    // A width the user set must survive the reopens that follow, including one with a search.
    g->setColumnWidth(3, 200); // the user widens a column
    s.pisz(QStringLiteral("k"));
    s.frm->OpenDim();
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(g->columnWidth(c), c == 3 ? 200 : widths.at(c));
    // Rows and header are 17 pixels high, and a click selects whole rows.
    QCOMPARE(g->rowHeight(0), 17);
    QCOMPARE(g->horizontalHeader()->height(), 17);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
}

// ------------------------------------------------------------ colours

void TstList::colours_data()
{
    QTest::addColumn<int>("stat");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("row");
    // The text column follows the same rule.
    QTest::addColumn<QColor>("background"); // invalid: the palette's
    QTest::addColumn<QColor>("text");

    const QColor brak;
    const QColor czerwony(255, 0, 0);
    // Status 4 turns the text red; rows 1 and 3 are grey (221,221,221), rows 0 and 2 keep the
    // palette. Selected and cancelled swap to a red background with white text.
    QTest::newRow("cancelled") << 4 << false << 0 << brak << czerwony;
    QTest::newRow("cancelled, grey row") << 4 << false << 1 << QColor(221, 221, 221) << czerwony;
    QTest::newRow("cancelled, selected") << 4 << true << 1 << czerwony << QColor(255, 255, 255);
    QTest::newRow("sent, grey row") << 2 << false << 3 << QColor(221, 221, 221) << brak;
    QTest::newRow("sent, plain row") << 2 << false << 2 << brak << brak;
    QTest::newRow("ready, selected") << 1 << true << 0 << brak << brak;
}

void TstList::colours()
{
    QFETCH(int, stat);
    QFETCH(bool, selected);
    QFETCH(int, row);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    // Each role gets a distinct colour, so a fall-back to the palette is visible. The inactive
    // highlight differs from the active one so the active colours can be told apart.
    QPalette pal;
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Highlight, Qt::darkBlue);
    pal.setColor(QPalette::HighlightedText, Qt::yellow);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
    // koloryKomorki takes status, selection, row and palette only, so it is tested without a grid.
    const lista::KoloryKomorki k = lista::koloryKomorki(stat, selected, row, pal);
    // Invalid expectations stand for the palette's own colours (the
    // selection keeps its active colours without the focus).
    QCOMPARE(k.tlo, background.isValid() ? background
                    : selected           ? QColor(Qt::darkBlue)
                                         : QColor(Qt::white));
    QCOMPARE(k.tekst, text.isValid() ? text : selected ? QColor(Qt::yellow) : QColor(Qt::black));

    // The list gives the colours the status they are chosen by.
    Stanowisko& s = *m_st;
    s.frm->OpenDim();
    // All rows are read first, so the three records can be found by ID wherever they sort.
    const QStringList ids = [&] {
        while (s.model()->canFetchMore())
            s.model()->fetchMore();
        QStringList l;
        for (int r = 0; r < s.model()->rowCount(); ++r)
            l << QString::number(s.model()->idAt(r));
        return l;
    }();
    // Kowal and Żak carry status 4 and Nowak status 1 in the fixed records.
    for (const char* n : {"Kowal", "Żak", "Nowak"}) {
        const int r = int(ids.indexOf(QString::number(m_id.value(QString::fromUtf8(n)))));
        QVERIFY(r >= 0);
        QCOMPARE(s.model()->index(r, 0).data(DimListModel::StatRole).toInt(),
                 QString::fromUtf8(n) == QLatin1String("Nowak") ? 1 : 4);
    }
    // With no ordering set, column 0's title is red, as it is for the surname ordering.
    QCOMPARE(s.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(255, 0, 0));
}

void TstList::matchedPrefix_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("searchLength");
    QTest::addColumn<int>("green");

    // Of a search three letters long, the first three shown letters are green.
    QTest::newRow("surname") << "Kowalski"
                             << "Kowalski" << 3 << 3;
    // The green part never passes the shown text: nine searched letters on "Kowal" give 5.
    QTest::newRow("longer than the text") << "Kowal"
                                          << "Kowal" << 9 << 5;
    // The key has no blanks. Ten key characters, "DEMO-00100", cover eleven shown ones, "DEMO-001
    // 00", because the blank after the code is skipped.
    QTest::newRow("number: blanks skipped") << "DEMO-001 0007 24"
                                            << "DEMO-001000724" << 10 << 11;
    // All 14 key characters reach the end of the 16 shown, crossing both blanks.
    QTest::newRow("number: whole") << "DEMO-001 0007 24"
                                   << "DEMO-001000724" << 14 << 16;
    // Eight characters end at the code, before any blank, so 8 stay 8.
    QTest::newRow("number: code only") << "DEMO-001 0007 24"
                                       << "DEMO-001000724" << 8 << 8;
}

void TstList::matchedPrefix()
{
    QFETCH(QString, shown);
    QFETCH(QString, key);
    QFETCH(int, searchLength);
    QFETCH(int, green);
    QCOMPARE(lista::dlugoscDopasowania(shown, key, searchLength), green);
}

// ------------------------------------------------------- filter, rows

void TstList::yearFilter_data()
{
    QTest::addColumn<int>("rg1");
    QTest::addColumn<QStringList>("absent");
    // With 0 every fixed record is listed.
    QTest::newRow("wszystkie") << 0 << QStringList{};
    // Last year's numbers go; unnumbered and this year's stay.
    QTest::newRow("z bieżącego roku") << 1 << QStringList{"Kowal", "O'Neill"};
}

void TstList::yearFilter()
{
    QFETCH(int, rg1);
    QFETCH(QStringList, absent);
    Stanowisko& s = *m_st;
    s.rg1 = rg1;
    s.frm->OpenDim();
    const QStringList got = s.kolumna("NAZWISKO");
    // The count and the presence of each fixed surname are both checked, so a missing and an extra
    // row are both caught.
    QCOMPARE(got.size(), m_wszystkie - absent.size());
    for (auto it = m_id.constBegin(); it != m_id.constEnd(); ++it)
        QCOMPARE(got.contains(it.key()), !absent.contains(it.key()));
}

void TstList::currentRowAcrossOpenDim_data()
{
    QTest::addColumn<int>("rg1");
    QTest::addColumn<bool>("kept");
    // With the current-year filter, a reopen lands on the same record and row 4. With all records
    // it returns to row 0.
    QTest::newRow("z bieżącego roku keeps the row") << 1 << true;
    QTest::newRow("wszystkie starts on the first row") << 0 << false;
}

void TstList::currentRowAcrossOpenDim()
{
    QFETCH(int, rg1);
    QFETCH(bool, kept);
    Stanowisko& s = *m_st;
    s.rg1 = rg1;
    s.frm->OpenDim();
    // Taken before the move, to compare with the row after the reopen.
    const int first = s.frm->currentId();
    s.idzDo(4);
    const int id = s.frm->currentId();
    QVERIFY(id != first);
    s.frm->OpenDim();
    QCOMPARE(s.frm->currentId(), kept ? id : first);
    QCOMPARE(s.grid()->currentIndex().row(), kept ? 4 : 0);
    // The handler ran last on the row the reopen settled on.
    QCOMPARE(s.idPrzyPrzewinieciu, s.frm->currentId());
}

void TstList::currentField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("shown column") << "NAZWISKO" << QVariant(QStringLiteral("Kowalczyk"));
    // Field names are matched regardless of letter case.
    QTest::newRow("any letter case") << "Miasto" << QVariant(QStringLiteral("Kraków"));
    // The computed number holds blanks, unlike the searched key.
    QTest::newRow("computed number") << "nrdok" << QVariant("DEMO-001 0017 " + kRr);
    // VIN is not a grid column. Kowalczyk was inserted second, so its VIN ends in 1.
    QTest::newRow("column not shown") << "VIN" << QVariant(QStringLiteral("TMBZZZ1Z000000001"));
    // The make comes through NIDMARKA from the Marka table.
    QTest::newRow("joined make") << "MARKA" << QVariant(QStringLiteral("ŠKODA"));
    QTest::newRow("remarks blob") << "UWAGI1" << QVariant(QStringLiteral("Uwagi: Kowalczyk"));
    QTest::newRow("status") << "STAT" << QVariant(2);
    // An unknown name gives an invalid QVariant, not an empty string.
    QTest::newRow("unknown column") << "NIEMA" << QVariant();
}

void TstList::currentField()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    Stanowisko& s = *m_st;
    s.frm->OpenDim();
    // The rows are read in the default order to find Kowalczyk's row.
    const QStringList names = s.kolumna("NAZWISKO");
    s.idzDo(int(names.indexOf(QStringLiteral("Kowalczyk"))));
    QCOMPARE(s.frm->currentId(), m_id.value(QStringLiteral("Kowalczyk")));
    QCOMPARE(s.frm->currentStat(), 2);
    const QVariant got = s.frm->currentField(name);
    // Values are compared as text, so the status 2 matches whether it comes back as a number or a
    // string.
    QCOMPARE(got.isValid(), value.isValid());
    if (value.isValid())
        QCOMPARE(got.toString(), value.toString());
}

void TstList::afterScrollOncePerOpen_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("rows");
    // 11 is the number of fixed records; "QQQ" matches none.
    QTest::newRow("list with rows") << "" << 11;
    QTest::newRow("empty list") << "QQQ" << 0;
}

void TstList::afterScrollOncePerOpen()
{
    QFETCH(QString, search);
    QFETCH(int, rows);
    Stanowisko& s = *m_st;
    // Signals are blocked so setting the text does not reopen the list. The search is still in the
    // box when OpenDim runs.
    s.EFiltr->blockSignals(true);
    s.EFiltr->setText(search);
    s.EFiltr->blockSignals(false);
    // Each OpenDim calls the handler exactly once, even on an empty list.
    for (int i = 1; i <= 3; ++i) {
        s.frm->OpenDim();
        QCOMPARE(s.przewiniecia, i);
    }
    QCOMPARE(s.model()->rowCount(), rows);
    QCOMPARE(s.frm->isEmpty(), rows == 0);
    // On an empty list the handler saw ID 0.
    QCOMPARE(s.idPrzyPrzewinieciu, rows ? s.model()->idAt(0) : 0);
    QVERIFY(s.frm->AfterScroll); // attached again
    if (rows == 0) {
        QVERIFY(!s.frm->currentField(QStringLiteral("NAZWISKO")).isValid());
        return;
    }
    // One typed key reopens once, though the box is bound twice.
    s.pisz(QStringLiteral("k"));
    QCOMPARE(s.przewiniecia, 4);
    // A move of the row calls it too.
    QTest::keyClick(s.grid(), Qt::Key_Down);
    QCOMPARE(s.przewiniecia, 5);
    QCOMPARE(s.idPrzyPrzewinieciu, s.model()->idAt(1));
    // While editing, OpenDim does nothing.
    s.frm->lEdycja = true;
    s.frm->OpenDim();
    QCOMPARE(s.przewiniecia, 5);
}

// ----------------------------------------------------- change events

void TstList::eventRefresh_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("rg1");
    // In both filter modes the list refreshes while shown; during editing it waits.
    QTest::newRow("list shown, z bieżącego roku") << false << 1;
    QTest::newRow("list shown, wszystkie") << false << 0;
    QTest::newRow("record being edited") << true << 1;
}

void TstList::eventRefresh()
{
    QFETCH(bool, editing);
    QFETCH(int, rg1);
    // A database of its own: the records added here stay out of the
    // others' lists.
    test::TestDb fx;
    const ConnectParams p = fx.create();
    // A second attachment plays the other workstation. Its commits are what the frame's event
    // listener is meant to hear.
    Attachment inny = test::attach(p);
    int pierwszy = 0;
    {
        Transaction tra(inny);
        pierwszy = test::zapiszDim(tra, {{"CNAZWISKO", QStringLiteral("Adamski")}});
        test::zapiszDim(tra, {{"CNAZWISKO", QStringLiteral("Zieliński")}});
        tra.commit();
    }
    Stanowisko s(p);
    s.rg1 = rg1; // another workstation's change keeps the row in either
    s.frm->OpenDim();
    // Row 1 is Zieliński in the default order, so the user's row is not the first.
    s.idzDo(1);
    const int obecny = s.frm->currentId();
    QVERIFY(obecny != pierwszy);
    // Listening starts only after the list is open and a row chosen.
    s.frm->registerEvents();
    QTest::qWait(100); // the listener's first answer only tells the counts
    s.frm->lEdycja = editing;
    // Reopens are counted from here, after any caused by registering.
    const int przed = s.przewiniecia;

    Transaction tra(inny);
    const int nowy = test::zapiszDim(tra, {{"CNAZWISKO", QStringLiteral("Baran")}});
    tra.commit();

    // While editing, the event reopens nothing for 500 ms and the list keeps its two rows.
    if (editing) {
        QTest::qWait(500);
        QCOMPARE(s.przewiniecia, przed);
        QCOMPARE(s.model()->rowCount(), 2);
        // Once editing ends the list catches up, on the user's row.
        s.frm->lTblStart = true;
        s.frm->btnAnulujClick();
        QCOMPARE(s.model()->rowCount(), 3);
        QCOMPARE(s.frm->currentId(), obecny);
        return;
    }
    // The event arrives asynchronously, so QTRY_COMPARE polls until the single reopen shows up or
    // its timeout passes.
    QTRY_COMPARE(s.przewiniecia, przed + 1);
    QCOMPARE(s.kolumna("NAZWISKO"), (QStringList{"Adamski", "Baran", "Zieliński"}));
    QCOMPARE(s.frm->currentId(), obecny); // the user's row, now the third
    // The new record is in the refreshed list.
    QVERIFY(s.model()->locate(nowy) >= 0);

    // Other event names are not the list's; after unregistering nothing
    // comes.
    s.frm->ibvnts1EventAlert(QStringLiteral("InneZdarzenie"));
    QCOMPARE(s.przewiniecia, przed + 1);
    s.frm->unregisterEvents();
    Transaction tra2(inny);
    test::zapiszDim(tra2, {{"CNAZWISKO", QStringLiteral("Cieślak")}});
    tra2.commit();
    // A wait long enough for an event to arrive, had it still been registered.
    QTest::qWait(300);
    QCOMPARE(s.przewiniecia, przed + 1);
}

// ---------------------------------------------------------- lazy read

void TstList::lazyFetch()
{
    const int kWiersze = 3000;
    test::TestDb fx;
    const ConnectParams p = fx.create();
    {
        Attachment att = test::attach(p);
        Transaction tra(att);
        // The procedure is prepared once and run for each of the 3000 inserts in one transaction.
        Procedure proc(tra, QStringLiteral("NOWY_DIM"));
        for (int i = 0; i < kWiersze; ++i)
            test::zapiszDim(proc, {{"CNAZWISKO", QStringLiteral("Nazwisko %1").arg(i, 5, 10, QChar(u'0'))}});
        tra.commit();
    }
    Stanowisko s(p);
    // The current-year filter keeps the current row across OpenDim, which the deep-row check below
    // needs.
    s.rg1 = 1;
    s.pokaz();
    s.frm->OpenDim();
    QTest::qWait(50); // the grid lays out and paints its first screen
    QVERIFY(s.model()->rowCount() > 0);
    // Only what the first screen needs is read, well under 200 rows of 3000.
    QVERIFY2(s.model()->fetchedRows() < 200, qPrintable(QString::number(s.model()->fetchedRows())));
    QVERIFY(s.model()->canFetchMore());

    // Scrolling to the end reads the rest.
    s.grid()->scrollToBottom();
    QTest::qWait(20);
    // Scrolling has read beyond the first batch of kPaczka rows.
    QVERIFY(s.model()->fetchedRows() > DimListModel::kPaczka);

    // A remembered row far down: reopening reads up to it, not the rest.
    const int deep = 700;
    // Batches are read until row 700 exists, since idzDo needs a fetched row.
    while (s.model()->rowCount() <= deep)
        s.model()->fetchMore();
    s.idzDo(deep);
    const int id = s.frm->currentId();
    s.frm->OpenDim();
    QCOMPARE(s.frm->currentId(), id);
    QCOMPARE(s.frm->currentField(QStringLiteral("NAZWISKO")).toString(),
             QStringLiteral("Nazwisko %1").arg(deep, 5, 10, QChar(u'0')));
    // The reopen reads up to the remembered row but not the whole table.
    QVERIFY2(s.model()->fetchedRows() < kWiersze,
             qPrintable(QString::number(s.model()->fetchedRows())));
    // kolumna reads the rest, so all 3000 rows are there.
    QCOMPARE(s.kolumna("NAZWISKO").size(), kWiersze);
}

// ---------------------------------------------------------- numbering

void TstList::numbering_data()
{
    QTest::addColumn<int>("counter"); // the year's counter beforehand; -1: no row
    QTest::addColumn<QStringList>("numbers");
    // With no counter row for the year, numbering starts at 0001, and the next call gives 0002.
    QTest::newRow("first of the year") << -1 << QStringList{"0001", "0002"};
    // The next number is the counter plus one, padded to four digits: 41 gives 0042.
    QTest::newRow("four digits") << 41 << QStringList{"0042", "0043"};
    // Past 9999 the number is five digits, not cut to four.
    QTest::newRow("five digits unpadded") << 9999 << QStringList{"10000", "10001"};
}

void TstList::numbering()
{
    QFETCH(int, counter);
    QFETCH(QStringList, numbers);
    Stanowisko& s = *m_st;
    {
        Attachment att = test::attach(m_p);
        Transaction tra(att);
        // The whole counter table is emptied so only this year's row, if any, counts.
        Statement(tra, QStringLiteral("DELETE FROM NrDok")).execute();
        if (counter >= 0) {
            // The row is inserted and then set, so the counter holds exactly the given value.
            Statement(tra, sql::insertNrDok(kRok)).execute();
            Statement(tra, sql::updateNrDok(counter, kRok)).execute();
        }
        tra.commit();
    }
    for (const QString& expected : numbers) {
        // Each number is taken in its own IBT2 transaction and committed, so the next call sees
        // the increased counter.
        s.dbf.IBT2.start();
        QCOMPARE(s.frm->NrDokWRoku(), expected);
        s.dbf.IBT2.commit();
    }
    QVERIFY(s.komunikaty.isEmpty());
}

void TstList::numberingBusy_data()
{
    QTest::addColumn<bool>("rowExists");
    QTest::addColumn<int>("releasedAt"); // attempt before which the other side commits; 0: never
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("attempts");

    // A counter row the other side never releases: after 11 attempts no number comes, only the
    // busy message.
    QTest::newRow("counter row locked") << true << 0 << "" << 11;
    // The same happens while the other side's uncommitted insert holds the year's first row.
    QTest::newRow("first row being inserted") << false << 0 << "" << 11;
    // Committing before attempt 2 releases counter 41, so the second attempt gets 0042.
    QTest::newRow("free again for the second attempt") << true << 2 << "0042" << 2;
    QTest::newRow("free again for the eleventh attempt") << true << 11 << "0042" << 11;
    // Once the other side's inserted row is committed, the number is 0002, as for the second call
    // of a new year.
    QTest::newRow("first row committed for the eleventh attempt") << false << 11 << "0002" << 11;
}

void TstList::numberingBusy()
{
    QFETCH(bool, rowExists);
    QFETCH(int, releasedAt);
    QFETCH(QString, number);
    QFETCH(int, attempts);
    Stanowisko& s = *m_st;
    // A separate attachment, so its transaction competes with the workstation's IBT2 for the
    // counter row.
    Attachment inny = test::attach(m_p);
    {
        Transaction tra(inny);
        Statement(tra, QStringLiteral("DELETE FROM NrDok")).execute();
        if (rowExists) {
            Statement(tra, sql::insertNrDok(kRok)).execute();
            Statement(tra, sql::updateNrDok(40, kRok)).execute();
        }
        tra.commit();
    }
    // The other workstation is numbering and has not committed yet.
    Transaction drugi(inny);
    // Left uncommitted on purpose: this update or insert holds the counter row while NrDokWRoku
    // runs.
    Statement(drugi, rowExists ? sql::updateNrDok(41, kRok) : sql::insertNrDok(kRok)).execute();
    int proby = 0;
    // Called with each attempt's number. It keeps the last one and commits the other side just
    // before the attempt given by releasedAt; with 0 it never commits.
    s.frm->ProbaNumeru = [&](int proba) {
        proby = proba;
        if (proba == releasedAt)
            drugi.commit();
    };

    s.dbf.IBT2.start();
    QCOMPARE(s.frm->NrDokWRoku(), number);
    QCOMPARE(proby, attempts);
    if (!number.isEmpty()) {
        QVERIFY(s.komunikaty.isEmpty());
        s.dbf.IBT2.commit();
        return;
    }
    // Giving up reports exactly one message.
    QCOMPARE(s.komunikaty, QStringList{QStringLiteral("Baza zajęta - spróbuj zapisać później")});
    QVERIFY(!s.dbf.IBT2.isActive()); // rolled back

    // Once the other side has committed, the next number is free.
    drugi.commit();
    s.dbf.IBT2.start();
    // Counter 41 committed by the other side gives 0042; the inserted first row gives 0002.
    QCOMPARE(s.frm->NrDokWRoku(), rowExists ? QStringLiteral("0042") : QStringLiteral("0002"));
    s.dbf.IBT2.commit();
    // The retry succeeds without a second message.
    QCOMPARE(s.komunikaty.size(), 1);
}

// QTEST_MAIN builds a QApplication, which the widgets in every test need.
QTEST_MAIN(TstList)
#include "tst_list.moc"
