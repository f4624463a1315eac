// The component picker on a large dictionary: 5,000 active reducers in a
// throw-away embedded database. Times opening the picker until its first
// screen of rows is painted (all reducers, and narrowed to one producer),
// and the look-up of a typed name (found and not found). Target: under
// 50 ms each, judged on the slowest run.
//
//   bench_picker [--rows N] [--runs N]
#include "DemoDb.h"

#include "db/Fb.h"
#include "db/Schema.h"
#include "editor/ElemInst.h"
#include "editor/SlotEdit.h"
#include "editor/WyswZest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace trelix;

namespace {

constexpr double kCel = 50.0; // ms

struct Wynik {
    QString nazwa;
    QList<double> ms;
    double pierwszy() const { return ms.isEmpty() ? 0 : ms.first(); }
    double mediana() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
    double najgorszy() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

double msOd(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int wierszy = 5000, przebiegow = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            wierszy = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--runs"))
            przebiegow = qMax(1, args.at(i + 1).toInt());
    }

    QTemporaryDir dir;
    db::ConnectParams p;
    p.database = QDir(dir.path()).filePath(QStringLiteral("picker.fdb"));
    p.user = db::kDbUser;
    p.password = db::kDbPassword;

    std::printf("Preparing a dictionary of %d active reducers...\n", wierszy);
    db::Attachment att;
    db::createDatabase(att, p);
    demo::fillDatabase(att);
    // IDs from 100001; producers 1 to 30 in turn; names in no particular order.
    att.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "DELETE FROM REDUKTORY; "
                       "WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO REDUKTORY (ID,NAZWA,HOMOL,ACT,IDPROD) VALUES (100000+:I, "
                       "'Reduktor '||MOD(:I*7919,%1)||' typ '||MOD(:I,97), "
                       "'E20 67R-01 '||:I, 1, 1+MOD(:I,30)); I = I + 1; END END")
            .arg(wierszy));
    db::Transaction tra(att);

    QWidget okno;
    auto* lay = new QVBoxLayout(&okno);
    lay->addSpacing(300);
    auto* box = new SlotEdit(&okno);
    box->setTag(sRedukt);
    lay->addWidget(box);
    okno.resize(600, 500);
    okno.show();
    QCoreApplication::processEvents();

    ElemInst elem;
    elem.setTransakcja(&tra);
    const QPoint o = okno.mapToGlobal(QPoint(0, 0));

    // Opening: window created, statement prepared and opened, first batch
    // read, window shown and painted with its rows.
    auto otworz = [&](int idProd, Wynik& w, int& wierszyWidac) {
        elem.aElemInst[sRedukt].IdProd = idProd;
        const QString sql = *elem.zapytanie(sRedukt);
        QElapsedTimer t;
        t.start();
        TFWyswZest d(box, o.x(), o.y(), sql, false, &tra);
        d.show();
        const QPixmap obraz = d.grab();
        w.ms << msOd(t);
        wierszyWidac = d.model()->rowCount();
        Q_UNUSED(obraz);
        d.reject();
    };

    Wynik wszystkie{QStringLiteral("picker, all reducers, first screen"), {}};
    Wynik producent{QStringLiteral("picker, one producer, first screen"), {}};
    Wynik trafienie{QStringLiteral("typed name, found"), {}};
    Wynik pudlo{QStringLiteral("typed name, not found"), {}};
    int widacWszystkie = 0, widacProducent = 0;
    for (int i = 0; i < przebiegow; ++i) {
        otworz(0, wszystkie, widacWszystkie);
        otworz(17, producent, widacProducent);
    }

    // A name from the middle of the dictionary, and the same with one
    // letter changed.
    QString nazwa;
    {
        db::Statement q(
            tra,
            QStringLiteral("SELECT Nazwa FROM Reduktory WHERE ID=%1").arg(100000 + wierszy / 2));
        db::ResultSet rs = q.open();
        if (rs.next())
            nazwa = rs.field(0).asString();
    }
    int znalezione = 0;
    for (int i = 0; i < przebiegow; ++i) {
        box->setText(nazwa);
        QElapsedTimer t;
        t.start();
        elem.EReduktExit(box);
        trafienie.ms << msOd(t);
        znalezione += elem.aElemInst[sRedukt].ID > 0;

        box->setText(nazwa + QStringLiteral("x"));
        t.restart();
        elem.EReduktExit(box);
        pudlo.ms << msOd(t);
    }

    std::printf("\nrows read on opening: %d of %d (one producer: %d)\n", widacWszystkie, wierszy,
                widacProducent);
    std::printf("typed name \"%s\" found in %d of %d runs\n\n", qPrintable(nazwa), znalezione,
                przebiegow);
    std::printf("%-40s %10s %10s %10s   target %.0f ms\n", "", "first", "median", "worst", kCel);
    bool ok = znalezione == przebiegow;
    for (const Wynik* w : {&wszystkie, &producent, &trafienie, &pudlo}) {
        const bool pass = w->najgorszy() < kCel;
        ok = ok && pass;
        std::printf("%-40s %8.2f ms %7.2f ms %7.2f ms   %s\n", qPrintable(w->nazwa), w->pierwszy(),
                    w->mediana(), w->najgorszy(), pass ? "PASS" : "MISS");
    }
    std::printf("\n%s\n", ok ? "PASS" : "MISS");
    tra.rollback();
    att.drop();
    return ok ? 0 : 1;
}
