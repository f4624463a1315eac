/*
 * Fills one documentation's HTML template with its data and prints it on A4. wierszVDim reads the
 * record's row as name and value pairs on IBT1. wypelnijSzablon replaces each "[frds1.X]" with
 * that column's value, formatted by tekstWydruku, and each "[fruds1.Y]" with the workshop
 * profile's field from fruds1GetValue. drukuj chains these steps: it reads the template from the
 * program's folder, asks the dialog and renders the page with QTextDocument.
 */
#include "Wydruk.h"

#include "db/Fb.h"
#include "db/Sql.h"
#include "session/UDb.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextDocument>

#include <cmath>

namespace trelix::druk {

const QStringList& polaFruds1()
{
    static const QStringList p = {
        QStringLiteral("WerP"),    QStringLiteral("WerD"),    QStringLiteral("KodZ"),
        QStringLiteral("FNazwa"),  QStringLiteral("FMiejsc"), QStringLiteral("FUlica"),
        QStringLiteral("FKodP"),   QStringLiteral("FPoczta"), QStringLiteral("NIP"),
        QStringLiteral("DataITS"), QStringLiteral("NrITS")};
    return p;
}

std::optional<QString> fruds1GetValue(const TDaneFirmy& f, const QString& nazwa)
{
    // The pointers are in the same order as polaFruds1, because the index found in that list picks
    // the pointer here; a new field has to be added to both lists at the same position.
    const QString* wartosci[] = {&f.WerP,  &f.WerD,    &f.KodZ, &f.FNazwa,  &f.FMiejsc, &f.FUlica,
                                 &f.FKodP, &f.FPoczta, &f.NIP,  &f.DataITS, &f.NrITS};
    const qsizetype i = polaFruds1().indexOf(nazwa); // exact, case matters
    if (i < 0)
        return std::nullopt;
    return *wartosci[i];
}

QString tekstWydruku(const QVariant& v)
{
    // A missing value and a database NULL both print as nothing.
    if (!v.isValid() || v.isNull())
        return {};
    static const QLocale pl(QLocale::Polish, QLocale::Poland);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Whole numbers print without grouping; -1 prints as a dash (5 gives "5").
        return v.toLongLong() == -1 ? QStringLiteral("–") : QString::number(v.toLongLong());
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == -1.0)
            return QStringLiteral("–");
        // Whole values print without decimals and others with two, using a comma and no group
        // separator: 1234.5 gives "1234,50" and 3.0 gives "3".
        return pl.toString(d, 'f', d == std::floor(d) ? 0 : 2).remove(pl.groupSeparator());
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    default:
        // Texts and any other type print as Qt converts them to a string.
        return v.toString();
    }
}

bool brakujaceHomologacje(const Wiersz& frds1)
{
    // The column name is compared after upper-casing, so "Homol_1" counts; the value is turned
    // into text and searched for five dots anywhere.
    for (const auto& [nazwa, wartosc] : frds1)
        if (nazwa.toUpper().contains(QLatin1String("HOMOL")) &&
            wartosc.toString().contains(QLatin1String(".....")))
            return true;
    return false;
}

QString wypelnijSzablon(const QString& szablon, const Wiersz& frds1, const TDaneFirmy& profil)
{
    // The prefix is matched in lower case only, and the name may hold letters, digits, "_" and
    // "$"; any bracketed text that does not fit this pattern stays in the output as written.
    static const QRegularExpression pole(QStringLiteral("\\[(frds1|fruds1)\\.([A-Za-z0-9_$]+)\\]"));
    QString out;
    out.reserve(szablon.size() * 2);
    qsizetype od = 0;
    for (auto it = pole.globalMatch(szablon); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the template text between the previous token's end and this token's start
        // unchanged.
        out += QStringView(szablon).mid(od, m.capturedStart() - od);
        od = m.capturedEnd();
        QString tekst;
        if (m.captured(1) == QLatin1String("fruds1")) {
            tekst = fruds1GetValue(profil, m.captured(2)).value_or(QString());
        } else {
            // Column names match regardless of case and the first match wins; with no match the
            // token prints as nothing.
            for (const auto& [nazwa, wartosc] : frds1)
                if (nazwa.compare(m.captured(2), Qt::CaseInsensitive) == 0) {
                    tekst = tekstWydruku(wartosc);
                    break;
                }
        }
        // The value is escaped before the line breaks become "<br>", so the value itself cannot
        // add markup. CRLF is replaced first so that it yields one break rather than two.
        QString html = tekst.toHtmlEscaped();
        html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        html.replace(u'\n', QLatin1String("<br>"));
        html.replace(u'\r', QLatin1String("<br>"));
        out += html;
    }
    // Copies the template text after the last token, or the whole template when it has none.
    out += QStringView(szablon).mid(od);
    return out;
}

QString sciezkaSzablonu(const QString& plik)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(plik);
}

Wiersz wierszVDim(TFDbf& sesja, int id)
{
    Wiersz out;
    {
        // The statement and its result set are closed inside this block, before IBT1 commits; a
        // missing record gives an empty list.
        db::Statement q(sesja.IBT1, db::sql::listRowQuery(id));
        db::ResultSet rs = q.open();
        if (rs.next())
            for (int i = 0; i < rs.count(); ++i)
                out.append({rs.name(i), rs.field(i).value()});
    }
    sesja.IBT1.commit();
    return out;
}

const Dokument& dokumentDim()
{
    // Only the DIM document turns on the homologation check.
    static const Dokument d{QStringLiteral("DIM.html"), QStringLiteral("TXDIM"), true};
    return d;
}

const Dokument& kartaKontroli()
{
    static const Dokument d{QStringLiteral("KontrP.html"), QStringLiteral("Karta kontroli"), false};
    return d;
}

bool drukuj(TFDbf& sesja, int id, const Dokument& d, const Komunikator& pokaz,
            const DialogDruku& dialog)
{
    // A record that cannot be read prints nothing and shows no message.
    const Wiersz frds1 = wierszVDim(sesja, id);
    if (frds1.isEmpty())
        return false;
    // This warning comes before the template is read, so it is shown even when the template turns
    // out to be missing.
    if (d.sprawdzHomologacje && brakujaceHomologacje(frds1) && pokaz)
        pokaz(Komunikat{QStringLiteral("Po wydruku uzupełnij brakujące numery homologacji !!")});
    const QString sciezka = sciezkaSzablonu(d.szablon);
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly)) {
        // Never another document, never an empty page.
        if (pokaz)
            pokaz(Komunikat{QStringLiteral("Brak pliku szablonu wydruku: ") +
                                QDir::toNativeSeparators(sciezka),
                            QStringLiteral("Trelix"), Ikona::Blad});
        return false;
    }
    // The template file is read as UTF-8.
    const QString html = wypelnijSzablon(QString::fromUtf8(f.readAll()), frds1, sesja.DaneFirmy);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(d.tytul);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    // Without a dialog the document goes straight to the printer's default destination.
    if (dialog && !dialog(printer))
        return false; // cancelled: nothing printed, nothing said
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    doc.setHtml(html);
    // The page is the printer's printable area (its 12 mm margins), laid
    // out at the document's own resolution: no second margin of Qt's own
    // and no page numbers added under the template.
    const qreal dpi = doc.documentLayout()->paintDevice()
                          ? doc.documentLayout()->paintDevice()->logicalDpiX()
                          : 96.0;
    // For example, A4 at 210 mm wide minus 24 mm of margins leaves 186 mm, about 7.32 in, which at
    // 96 dpi is a page about 703 units wide.
    doc.setPageSize(printer.pageLayout().paintRect(QPageLayout::Inch).size() * dpi);
    doc.print(&printer);
    return true;
}

} // namespace trelix::druk
