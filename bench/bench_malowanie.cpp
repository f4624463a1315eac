// bench_malowanie [--db PATH] [--runs K]
//
// Times one repaint of the documentation list's rows as the user sees them:
// the frame TFrame1 in a 1076 x 705 window (offscreen) on the demo database
// of 100,000 records (made by bench_listview), its grid's viewport painted
// again with nothing changed. Cases: the top of the list with its first row
// current, a row in the middle of the screen current with a search text
// shown in green, and the list scrolled to its middle. Each case is
// measured twice in turn: as the grid paints it (its single pass), and cell
// by cell through QTableView's own painting with the same delegate behind a
// forwarding one. Prints the median and the fastest of K repaints.
#include "OtwarcieBazy.h"
#include "session/UDb.h"
#include "db/Fb.h"
#include "editor/DimListDelegate.h"
#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace trelix;

namespace {

// The list's delegate behind one the grid does not know: QTableView's own
// painting, cell by cell.
class PoKomorce : public QStyledItemDelegate
{
public:
    explicit PoKomorce(const DimListDelegate* d, QObject* parent)
        : QStyledItemDelegate(parent), m_d(d)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& ix) const override
    {
        m_d->paint(p, o, ix);
    }

private:
    const DimListDelegate* m_d;
};

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("demo database file"),
                             QStringLiteral("PATH"),
                             QStringLiteral("/tmp/trelix-bench/bench100k.fdb"));
    QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("repaints per case"),
                               QStringLiteral("K"), QStringLiteral("200"));
    cl.addOptions({dbOpt, runsOpt});
    cl.process(app);
    const int runs = qMax(1, cl.value(runsOpt).toInt());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const QString path = QFileInfo(cl.value(dbOpt)).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "bench_malowanie: %s is missing (bench_listview makes it)\n",
                     qPrintable(path));
        return 1;
    }
    CichyStartupUi startup;
    TFDbf dbf(Instalacja{}, startup);
    if (!bench::otworzCzekajac(dbf.IBDB1, TFDbf::parametry(path), "bench_malowanie"))
        return 1;

    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* EFiltr = new QLineEdit(&window);
    EFiltr->hide();
    auto* frm = new TFrame1(&window);
    lay->addWidget(EFiltr);
    lay->addWidget(frm);
    frm->Inicjuj(&dbf);
    frm->setListControls(EFiltr, [] { return 0; });
    window.resize(1076, 705);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTableView* grid = frm->grid();
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    frm->OpenDim();
    settle();

    auto* wlasny = qobject_cast<DimListDelegate*>(grid->itemDelegate());
    if (!wlasny)
        return 1;
    auto* poKomorce = new PoKomorce(wlasny, &window);
    // `przed` runs before every repaint, unmeasured.
    auto measure = [&](const char* name, const std::function<void()>& przed = {}) {
        QWidget* w = grid->viewport();
        w->repaint(); // the rows of the screen read and their texts shaped
        QVector<double> jeden, komorki;
        QElapsedTimer t;
        for (int i = 0; i < runs; ++i) {
            for (QVector<double>* v : {&jeden, &komorki}) {
                if (przed)
                    przed();
                grid->setItemDelegate(v == &jeden ? static_cast<QAbstractItemDelegate*>(wlasny)
                                                  : poKomorce);
                t.start();
                w->repaint();
                *v << double(t.nsecsElapsed()) / 1e6;
            }
        }
        grid->setItemDelegate(wlasny);
        const int widoczne = grid->rowAt(w->height() - 1) - grid->rowAt(0) + 1;
        std::printf("%-28s %d rows: median %.3f ms (min %.3f), cell by cell %.3f ms (min %.3f)\n",
                    name, widoczne, median(jeden), *std::min_element(jeden.begin(), jeden.end()),
                    median(komorki), *std::min_element(komorki.begin(), komorki.end()));
    };

    measure("top, first row current");

    EFiltr->setText(QStringLiteral("K"));
    settle();
    grid->setCurrentIndex(frm->listModel()->index(20, 0));
    settle();
    measure("search \"K\", row 20 current");

    EFiltr->setText(QString());
    settle();
    frm->listModel()->fetchMore();
    settle();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    settle();
    measure("middle of the list");

    // Other rows on every repaint: the list scrolled a screen down and back.
    QScrollBar* sb = grid->verticalScrollBar();
    const int srodek = sb->value();
    int krok = 0;
    auto przewin = [&] { sb->setValue(srodek + (++krok % 2) * sb->pageStep()); };
    for (int i = 0; i < 4; ++i) {
        przewin();
        grid->viewport()->repaint(); // both screens read
    }
    measure("other rows every time", przewin);
    return 0;
}
