// The painting of the documentation list's cells, pixel for pixel: the grid
// of the list page painted by DimListDelegate against the same grid painted
// by the plain algorithm below (every cell through the model's roles, with
// the painter's own text path under a clip), on a table of cases: statuses,
// the selected row, the matched prefix in green, texts clipped at the cell
// edge, and texts the delegate leaves to the painter's own text path. The
// grid paints its rows in one pass and keeps them in an image: the first
// painting, the copy from the image, and what the window shows after the
// grid has repainted only what a change touched (selection, scrolling,
// columns, search, palette, font) are each compared.
#include "common/TestDb.h"

#include "db/Fb.h"
#include "db/Sql.h"
#include "editor/DimListDelegate.h"
#include "editor/DimListModel.h"
#include "editor/DimListRules.h"
#include "editor/SiatkaListy.h"
#include "editor/StronaListy.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

using namespace trelix;
using namespace trelix::db;

namespace {

// The cell painting of the list as plainly as it goes.
class ZwyklyDelegate : public QStyledItemDelegate
{
public:
    // The search the reference paints with; while it is empty no cell gets a green prefix, so the
    // tests copy into it whatever search the list's delegate was given.
    QString szukany;

    // Reference painting for one cell. It fills the status colours, clips to the cell and draws
    // the display text on the baseline of DimListDelegate::textRect. Only in a selected cell of
    // the model's ordering column does it draw the matched prefix a second time in green. Its
    // output is the pattern every image from DimListDelegate must equal pixel for pixel.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool zaznaczony = option.state & QStyle::State_Selected;
        // Using the widget's palette when there is one means a palette set on the grid also
        // colours this reference, which the palette change case relies on.
        const QPalette& paleta = option.widget ? option.widget->palette() : option.palette;
        const lista::KoloryKomorki k = lista::koloryKomorki(
            index.data(DimListModel::StatRole).toInt(), zaznaczony, index.row(), paleta);
        const QString tekst = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->fillRect(option.rect, k.tlo);
        // The clip comes after the fill and before the text, so text wider than the cell is cut at
        // the cell edge; the narrow and long-text cases compare exactly this cut.
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        painter->setPen(k.tekst);
        const QRect r = DimListDelegate::textRect(option.rect);
        // drawText at a point places the baseline there, so the baseline is the text rectangle's
        // top plus the font's ascent.
        const QPointF linia(r.left(), r.top() + option.fontMetrics.ascent());
        painter->drawText(linia, tekst);
        if (zaznaczony && !szukany.isEmpty()) {
            const auto* model = qobject_cast<const DimListModel*>(index.model());
            const QString pole = index.data(DimListModel::FieldRole).toString();
            // The comparison ignores case, so a field name matching the model's order in any case
            // still counts as the ordering column.
            if (model && pole.compare(model->order(), Qt::CaseInsensitive) == 0) {
                const QString klucz = index.data(DimListModel::KeyRole).toString();
                // Only the search's length is passed; the match is measured on the row's key
                // against the text. The result is the number of leading characters of the text to
                // draw green, and nothing is drawn when it is 0.
                const int n = lista::dlugoscDopasowania(tekst, klucz, int(szukany.size()));
                if (n > 0) {
                    painter->setPen(lista::kolorZielony());
                    // The prefix is drawn again on the same baseline, so its green glyphs lie
                    // exactly over the first ones and the rest of the text keeps its colour.
                    painter->drawText(linia, tekst.left(n));
                }
            }
        }
        // Restoring drops this cell's pen, font and clip, so the next cell is not cut by this
        // one's clip.
        painter->restore();
    }
};

QImage obraz(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta under the rendering makes any pixel a painting leaves untouched show up, and differ,
    // in the comparison.
    img.fill(Qt::magenta);
    // render sends a fresh paint to the widget, so each call paints the cells again rather than
    // reading the screen.
    w->render(&img);
    return img;
}

// What the window shows of the widget (its backing store), as the widget's
// own repaints left it.
QImage ekran(QWidget* w)
{
    // grabWindow takes window coordinates, so the widget's origin is mapped into its top-level
    // window first.
    const QPoint p = w->mapTo(w->window(), QPoint(0, 0));
    // The grab is converted to the same format obraz produces, because QImage equality also
    // compares the format.
    return w->screen()
        ->grabWindow(w->window()->winId(), p.x(), p.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Where two pictures part first, for the failure message.
QString roznica(const QImage& a, const QImage& b)
{
    // When the sizes differ no pixel is compared.
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    // Scans row by row and reports the first pixel that differs as two 8-digit hex ARGB values.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    // An empty message means the images are equal.
    return {};
}

} // namespace

class TstMalowanieListy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sameAsPlainPainting_data();
    void sameAsPlainPainting();
    void repaintAfterChange_data();
    void repaintAfterChange();
    void otherModels();

private:
    // The test database fixture; without a database each test returns early through
    // TRELIX_REQUIRE_DB.
    test::TestDb m_fx;
    ConnectParams m_p;
    // A single attachment kept for all test functions; each test starts its own transaction on it
    // in m_tra.
    std::unique_ptr<Attachment> m_att;
    std::unique_ptr<Transaction> m_tra;
};

void TstMalowanieListy::initTestCase()
{
    TRELIX_REQUIRE_DB(m_fx);
    m_p = m_fx.create();
    Attachment att = test::attach(m_p);
    Transaction tra(att);
    // One record per row. A stat of 0 leaves the row's status as saved, and a null nr leaves it
    // without a number.
    struct R {
        const char* nazwisko;
        const char* miasto;
        int stat;
        const char* nr;
    };
    // The nine rows include a name far wider than any column, Polish letters, a tab, signs and
    // letter pairs that may form ligatures or kern. sameAsPlainPainting checks that at least nine
    // rows are there.
    const R rekordy[] = {
        {"Kowalski", "Łódź", 2, "0007"},
        {"Kowalczyk", "Kraków", 4, "0017"},
        {"Kowal", "Gdańsk", 0, nullptr},
        {"Nowak", "Bełchatów", 1, "0021"},
        {"Przedsiębiorstwo Wielobranżowe Handlowo-Usługowe „Żuraw” Sp. z o.o.", "Łódź", 2,
         nullptr},
        {"Wąwóz Żółwi – Ćma Śląska Ęą Óó Ńń", "Zgierz", 4, "0003"},
        {"Tab\tulator", "Kutno", 0, nullptr},
        {"Znak™ Cena 5 € ‰", "Sieradz", 0, nullptr},
        {"ffi fl WAVAW Tj yjg", "Pabianice", 1, nullptr},
    };
    for (const R& r : rekordy) {
        const int id = test::zapiszDim(tra, {{"CNAZWISKO", QString::fromUtf8(r.nazwisko)},
                                    {"CIMIE", QStringLiteral("Jan")},
                                    {"CMIASTO", QString::fromUtf8(r.miasto)},
                                    {"CNRREJ", QStringLiteral("EL 10001")},
                                    {"CMODEL", QStringLiteral("Octavia")}});
        if (r.stat)
            Statement(tra, sql::updateDimStat(r.stat, id)).execute();
        if (r.nr)
            Statement(tra, sql::updateDimNumber(QString::fromLatin1(r.nr), 24, id)).execute();
    }
    // The rows are committed before m_att is attached, so transactions started on m_att can read
    // them.
    tra.commit();
    m_att = std::make_unique<Attachment>(test::attach(m_p));
}

void TstMalowanieListy::cleanup()
{
    // Ends the test's transaction before the next test replaces it.
    m_tra.reset();
}

void TstMalowanieListy::sameAsPlainPainting_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("search");
    // Matched with startsWith, so a prefix such as "Przeds" is enough to find the long name.
    QTest::addColumn<QString>("selected"); // the surname the selected row starts with; "": none
    QTest::addColumn<int>("width");    // of every column; 0: the list's own widths
    QTest::addColumn<int>("fontSize");

    QTest::newRow("rows, none selected") << "NAZWISKO" << "" << "" << 0 << 8;
    QTest::newRow("plain row selected") << "NAZWISKO" << "" << "Nowak" << 0 << 8;
    QTest::newRow("cancelled row selected") << "NAZWISKO" << "" << "Kowalczyk" << 0 << 8;
    QTest::newRow("search, prefix in green") << "NAZWISKO" << "KOWA" << "Kowalski" << 0 << 8;
    QTest::newRow("search, cancelled row") << "NAZWISKO" << "KOWAL" << "Kowalczyk" << 0 << 8;
    QTest::newRow("search longer than the text")
        << "NAZWISKO" << "KOWALCZYK" << "Kowalczyk" << 0 << 8;
    // Ordered by the number column, so the green prefix is checked in that column rather than the
    // surname.
    QTest::newRow("search in the number, blanks skipped")
        << "NRDOK" << "DEMO-001000" << "Kowalski" << 0 << 8;
    QTest::newRow("long text selected, clipped") << "NAZWISKO" << "PRZ" << "Przeds" << 0 << 8;
    QTest::newRow("long prefix clipped") << "NAZWISKO" << "PRZEDSIĘBIORSTWO WIELOBRANŻOWE"
                                         << "Przeds" << 60 << 8;
    QTest::newRow("narrow columns") << "NAZWISKO" << "" << "Kowal" << 37 << 8;
    QTest::newRow("narrower columns") << "NAZWISKO" << "KO" << "Kowal" << 23 << 8;
    // One pixel wider than the narrow columns case, to check the clip at the pixel boundary.
    QTest::newRow("one pixel more") << "NAZWISKO" << "" << "" << 38 << 8;
    QTest::newRow("tall font in short rows") << "MIASTO" << "Ł" << "Kowalski" << 0 << 14;
    QTest::newRow("small font") << "NAZWISKO" << "W" << "Wąwóz" << 0 << 6;
    QTest::newRow("tab in the text") << "NAZWISKO" << "TAB" << "Tab" << 0 << 8;
    QTest::newRow("signs") << "NAZWISKO" << "ZNAK" << "Znak" << 0 << 8;
}

void TstMalowanieListy::sameAsPlainPainting()
{
    QFETCH(QString, order);
    QFETCH(QString, search);
    QFETCH(QString, selected);
    QFETCH(int, width);
    QFETCH(int, fontSize);
    TRELIX_REQUIRE_DB(m_fx);

    StronaListy strona;
    strona.resize(900, 240);
    strona.show();
    // Images are taken only after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&strona));
    QTableView* g = strona.grid();
    QFont f = g->font();
    f.setPointSize(fontSize);
    g->setFont(f);
    if (width > 0)
        for (int c = 0; c < g->model()->columnCount(); ++c)
            g->setColumnWidth(c, width);

    // The model reads its rows through this transaction, so it stays open, held in m_tra, until
    // cleanup.
    m_tra = std::make_unique<Transaction>(*m_att);
    m_tra->start();
    sql::ListFilter filtr;
    filtr.order = order;
    strona.model()->open(*m_tra, filtr);
    QVERIFY(strona.model()->rowCount() >= 9);
    // The search is given before any image is taken, so the first painting already shows the green
    // prefix.
    strona.delegate()->setSearch(search);
    if (!selected.isEmpty()) {
        int wiersz = -1;
        // The loop stops at the first row, in the model's order, whose first column starts with
        // the wanted text.
        for (int r = 0; r < strona.model()->rowCount() && wiersz < 0; ++r)
            if (strona.model()->textAt(r, 0).startsWith(selected))
                wiersz = r;
        QVERIFY(wiersz >= 0);
        g->setCurrentIndex(strona.model()->index(wiersz, 0));
        // The search shows in the selected row's ordering column.
        if (!search.isEmpty()) {
            int kolumna = -1;
            for (int c = 0; c < DimListModel::kolumny().size(); ++c)
                if (DimListModel::kolumny().at(c).pole == order)
                    kolumna = c;
            // Makes sure the case really paints a green prefix; otherwise it would only compare
            // plain text.
            QVERIFY(lista::dlugoscDopasowania(strona.model()->textAt(wiersz, kolumna),
                                              strona.model()->keyAt(wiersz),
                                              int(search.size())) > 0);
        }
    }

    QCoreApplication::processEvents(); // the grid's delayed layout
    auto* siatka = qobject_cast<SiatkaListy*>(g);
    QVERIFY(siatka);
    QWidget* komorki = g->viewport();
    // Taken before the images below. Each image that goes through the grid's one-pass painting
    // raises the count by 1.
    const int przebiegi = siatka->onePassPaints();
    const QImage szybki = obraz(komorki); // glyphs shaped as painted
    const int wiersze = siatka->paintedRows();
    // A second render with nothing changed. The unchanged paintedRows below shows that its rows
    // come from the kept image and are not painted again.
    const QImage zapamietany = obraz(komorki); // rows copied from the kept image
    QVERIFY(strona.delegate()->cachedTexts() > 0);
    QCOMPARE(siatka->onePassPaints(), przebiegi + 2);
    QCOMPARE(siatka->paintedRows(), wiersze);

    auto* zwykly = new ZwyklyDelegate;
    // The page owns the reference delegate and deletes it with itself.
    zwykly->setParent(&strona);
    zwykly->szukany = search;
    g->setItemDelegate(zwykly);
    const QImage wzor = obraz(komorki);
    // A count that does not move shows the reference image did not go through the one-pass path.
    QCOMPARE(siatka->onePassPaints(), przebiegi + 2); // the plain painting is QTableView's

    QVERIFY2(szybki == wzor, qPrintable(roznica(szybki, wzor)));
    QVERIFY2(zapamietany == wzor, qPrintable(roznica(zapamietany, wzor)));
}

void TstMalowanieListy::repaintAfterChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("selection moved down") << "selection";
    QTest::newRow("scrolled two rows") << "scroll";
    QTest::newRow("scrolled one column") << "scroll sideways";
    QTest::newRow("column widened") << "width";
    QTest::newRow("column hidden") << "hide";
    QTest::newRow("columns swapped") << "move";
    QTest::newRow("search typed") << "search";
    QTest::newRow("selection colour") << "palette";
    QTest::newRow("larger font") << "font";
    QTest::newRow("grid off") << "grid";
    QTest::newRow("list reopened in another order") << "order";
}

// The grid on screen, changed after its rows were painted and kept: what
// it repaints of itself, and a painting from scratch, against the plain
// painting of the changed grid.
void TstMalowanieListy::repaintAfterChange()
{
    QFETCH(QString, change);
    TRELIX_REQUIRE_DB(m_fx);

    StronaListy strona;
    // Small enough that not every row and column fits, so scrolling both ways is possible.
    strona.resize(520, 100); // a few rows and columns: room to scroll
    strona.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strona));
    QTableView* g = strona.grid();
    auto* siatka = qobject_cast<SiatkaListy*>(g);
    QVERIFY(siatka);
    m_tra = std::make_unique<Transaction>(*m_att);
    m_tra->start();
    sql::ListFilter filtr;
    filtr.order = QStringLiteral("NAZWISKO");
    strona.model()->open(*m_tra, filtr);
    g->setCurrentIndex(strona.model()->index(1, 0));
    // With focus, the Down key in the selection case reaches the grid.
    g->setFocus();
    QCoreApplication::processEvents();
    const int przed = siatka->onePassPaints();
    // A screen grab here makes sure the rows were shown, and kept, before the change.
    QVERIFY(!ekran(g->viewport()).isNull());
    QVERIFY(siatka->paintedRows() > 0);

    if (change == QLatin1String("selection")) {
        QTest::keyClick(g, Qt::Key_Down);
    } else if (change == QLatin1String("scroll")) {
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->value() + 2);
    } else if (change == QLatin1String("scroll sideways")) {
        // Sideways scrolling needs columns wider than the view; otherwise the case would test
        // nothing.
        QVERIFY(g->horizontalScrollBar()->maximum() > 0);
        g->horizontalScrollBar()->setValue(1);
    } else if (change == QLatin1String("width")) {
        g->setColumnWidth(0, g->columnWidth(0) + 23);
    } else if (change == QLatin1String("hide")) {
        g->setColumnHidden(1, true);
    } else if (change == QLatin1String("move")) {
        g->horizontalHeader()->swapSections(0, 2);
    } else if (change == QLatin1String("search")) {
        strona.delegate()->setSearch(QStringLiteral("KOW"));
        g->setCurrentIndex(strona.model()->index(0, 0)); // Kowal
        // A repaint of the viewport is requested so the search shows on screen.
        g->viewport()->update();
    } else if (change == QLatin1String("palette")) {
        QPalette p = g->palette();
        p.setColor(QPalette::Highlight, QColor(20, 90, 30));
        g->setPalette(p);
    } else if (change == QLatin1String("font")) {
        QFont f = g->font();
        f.setPointSize(10);
        g->setFont(f);
    } else if (change == QLatin1String("grid")) {
        g->setShowGrid(false);
    } else if (change == QLatin1String("order")) {
        strona.model()->close();
        filtr.order = QStringLiteral("MIASTO");
        strona.model()->open(*m_tra, filtr);
        // Row 3 is selected in the new order so the selection is painted somewhere new.
        g->setCurrentIndex(strona.model()->index(3, 0));
    } else {
        QFAIL("unknown change");
    }
    QTest::qWait(50); // the grid repaints what changed (columns after a zero timer)
    QWidget* komorki = g->viewport();
    // The screen is grabbed before obraz renders again, so it holds only what the grid's own
    // repaint after the change left.
    const QImage naEkranie = ekran(komorki);
    const QImage odNowa = obraz(komorki);
    // The change must have led to at least one more one-pass painting.
    QVERIFY(siatka->onePassPaints() > przed);

    auto* zwykly = new ZwyklyDelegate;
    zwykly->setParent(&strona);
    // Only the search case has a non-empty search here; the other cases compare without green.
    zwykly->szukany = strona.delegate()->search();
    g->setItemDelegate(zwykly);
    const QImage wzor = obraz(komorki);
    QVERIFY2(naEkranie == wzor, qPrintable(roznica(naEkranie, wzor)));
    QVERIFY2(odNowa == wzor, qPrintable(roznica(odNowa, wzor)));
}

// A model other than the list's own goes through the model's roles.
void TstMalowanieListy::otherModels()
{
    TRELIX_REQUIRE_DB(m_fx);
    StronaListy strona;
    strona.resize(700, 200);
    strona.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strona));
    QTableView* g = strona.grid();
    m_tra = std::make_unique<Transaction>(*m_att);
    m_tra->start();
    strona.model()->open(*m_tra, sql::ListFilter{});
    // The same rows copied into a plain table model with the status role.
    auto* kopia =
        new QStandardItemModel(strona.model()->rowCount(), strona.model()->columnCount(), &strona);
    for (int r = 0; r < kopia->rowCount(); ++r)
        for (int c = 0; c < kopia->columnCount(); ++c) {
            auto* it = new QStandardItem(strona.model()->textAt(r, c));
            // Each cell gets only the text and the status role. Because the model is not a
            // DimListModel, the reference never draws a green prefix, and the list's delegate must
            // match that.
            it->setData(strona.model()->statAt(r), DimListModel::StatRole);
            kopia->setItem(r, c, it);
        }
    // Texts the list's database cannot hold.
    kopia->item(0, 1)->setText(QStringLiteral("שלום Firma"));
    kopia->item(2, 2)->setText(QStringLiteral("Ελλάδα • 東京 🚗"));
    // Replacing the model leaves the grid painting rows the list's model never held.
    g->setModel(kopia);
    g->setCurrentIndex(kopia->index(1, 0));
    auto* szybki = new DimListDelegate(&strona);
    szybki->setSearch(QStringLiteral("KOW"));
    g->setItemDelegate(szybki);
    QCoreApplication::processEvents();
    const QImage a = obraz(g->viewport());
    // Texts were cached for this model too, so the delegate's own path ran rather than only a
    // fallback.
    QVERIFY(szybki->cachedTexts() > 0);
    auto* zwykly = new ZwyklyDelegate;
    zwykly->setParent(&strona);
    zwykly->szukany = QStringLiteral("KOW");
    g->setItemDelegate(zwykly);
    const QImage b = obraz(g->viewport());
    // Both images come from the same grid and model with the same search, so any difference comes
    // from the delegates alone.
    QVERIFY2(a == b, qPrintable(roznica(a, b)));
}

QTEST_MAIN(TstMalowanieListy)
#include "tst_malowanielisty.moc"
