/*
 * Sends one documentation record to the central service, and cancels a record already sent.
 * wyslijDim first secures a number with numerujDoWysylki in the write transaction IBT2. It then
 * reads the whole row through the read transaction IBT1, builds the JSON request with zapytanieDim
 * and sends it; a numeric answer decides the STAT written back by zapiszStatus. anulujDim asks the
 * user first, sends the cancellation elements, and turns answer 0 or 1 into STAT 1 or 4. Messages
 * and questions leave only through the Komunikator and Pytacz callbacks.
 */
#include "Wysylka.h"

#include "KlientUslugi.h"

#include "db/Fb.h"
#include "db/Numbering.h"
#include "db/Sql.h"
#include "session/UDb.h"
#include "session/ZapisDim.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace trelix::usluga {

namespace {

const QLocale& polski()
{
    // Built once and used by tekstWartosci, so values are formatted the same way whatever the
    // system locale is.
    static const QLocale pl(QLocale::Polish, QLocale::Poland);
    return pl;
}

void pokazTekst(const Komunikator& pokaz, const QString& tekst, Ikona ikona = Ikona::Brak)
{
    // With an empty callback the message is dropped, so callers may pass no Komunikator.
    if (pokaz)
        pokaz(Komunikat{tekst, QStringLiteral("Trelix"), ikona});
}

// Writes the status over the one the record was read with; another
// workstation's status stands.
void zapiszStatus(TFDbf& sesja, int id, int stat, int oczekiwany)
{
    db::ZapisWTransakcji zapis(sesja.IBT2);
    db::Statement(zapis.transakcja(), db::sql::updateDimStat(stat, id, oczekiwany)).execute();
    // The commit is reached only when the update did not throw.
    zapis.commit();
}

QString xmlTekst(const QString& s)
{
    QString out = s;
    // The ampersand is replaced first; if it came after the others, it would turn their &lt; into
    // &amp;lt;.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

} // namespace

QString tekstWartosci(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        // Uses up to 15 significant digits with trailing zeros dropped: 2.5 becomes "2,5" and 0.1
        // stays "0,1".
        return polski().toString(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return polski().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return polski().toString(v.toDateTime(), QLocale::ShortFormat);
    default:
        // Other types, such as ints and strings, use QVariant::toString and not the Polish locale.
        return v.toString();
    }
}

QString jsonTekst(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    // Iterates UTF-16 code units, so surrogate pairs pass through unchanged.
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString zapytanieDim(const QList<QPair<QString, QVariant>>& kolumny)
{
    // Written by hand: the members keep the table's order.
    QString s = QStringLiteral("{\"oper\":\"dim\"");
    for (const auto& [nazwa, wartosc] : kolumny) {
        // ID is matched in any letter case and left out of the request.
        if (nazwa.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        // Each value, numbers and dates included, is sent as a JSON string after FormHttps.
        s += QStringLiteral(",\"") + jsonTekst(nazwa.toLower()) + QStringLiteral("\":\"") +
             jsonTekst(FormHttps(tekstWartosci(wartosc))) + u'"';
    }
    s += u'}';
    return s;
}

QList<QPair<QString, QVariant>> wierszDim(TFDbf& sesja, int id)
{
    QList<QPair<QString, QVariant>> out;
    db::Statement q(sesja.IBT1, db::sql::selectDim(id));
    db::ResultSet rs = q.open();
    // Only the first row is read. With no row the list stays empty, and wyslijDim then stops with
    // Przerwane.
    if (rs.next()) {
        for (int i = 0; i < rs.count(); ++i)
            out.append({rs.name(i), rs.field(i).value()});
    }
    return out;
}

NumerWysylki numerujDoWysylki(TFDbf& sesja, int id, const std::function<void(int)>& proba)
{
    const QDate dzis = QDate::currentDate();
    // A two-digit year with a leading zero: a year ending in 7 gives "07".
    const QString rr = QString::number(dzis.year() % 100).rightJustified(2, u'0');
    // A lock held by another workstation at the moment makes a write fail
    // at once (transactions do not wait); the attempt is simply repeated.
    for (int n = 1; n <= zapis::kProbyNumeru; ++n) {
        // Lets the caller show which attempt is running.
        if (proba)
            proba(n);
        try {
            db::ZapisWTransakcji zapis(sesja.IBT2);
            NumerWysylki w;
            {
                // The inner block ends the statement and its result set before the same
                // transaction reads the counter and runs the update.
                db::Statement q(zapis.transakcja(), db::sql::selectDimNumber(id));
                db::ResultSet rs = q.open();
                if (!rs.next())
                    return w; // Brak
                w.nrPoj = rs.field(0).asString();
                w.wRoku = rs.field(1).asString();
                // A third column other than 1 means the record is not waiting to be sent.
                if (rs.field(2).asInt() != 1) {
                    w.stan = NumerWysylki::NieDoWysylki;
                    return w;
                }
            }
            // Compared as text, so an empty number or "0000" counts as none and a new number is
            // given.
            if (w.nrPoj >= QLatin1String("0001")) {
                w.stan = NumerWysylki::Jest;
                return w;
            }
            // The next number of the year is taken inside the same transaction as the conditional
            // update.
            const QString nr =
                db::formatNumberInYear(db::nextNumberInYear(zapis.transakcja(), dzis.year()));
            const db::Row r =
                db::Statement(zapis.transakcja(), db::sql::updateDimNumberIfNone(nr, rr, id))
                    .execute();
            if (r.field(0).isNull())
                continue; // numbered meanwhile: rolled back, read again
            zapis.commit();
            w.stan = NumerWysylki::Nadany;
            w.nrPoj = nr;
            w.wRoku = rr;
            return w;
        } catch (const db::DbError& e) {
            if (e.connectionLost())
                throw;
        }
    }
    // Every one of the kProbyNumeru attempts failed.
    NumerWysylki w;
    w.stan = NumerWysylki::Zajeta;
    return w;
}

Wynik wyslijDim(TFDbf& sesja, KlientUslugi& klient, int id, const Komunikator& pokaz)
{
    const NumerWysylki numer = numerujDoWysylki(sesja, id);
    switch (numer.stan) {
    case NumerWysylki::Jest:
    case NumerWysylki::Nadany:
        break;
    case NumerWysylki::Zajeta:
        pokazTekst(pokaz, QStringLiteral("Baza zajęta - spróbuj zapisać później"));
        return Wynik::Przerwane;
    case NumerWysylki::NieDoWysylki:
        pokazTekst(pokaz,
                   QStringLiteral("Tej dokumentacji nie można teraz wysłać: na innym stanowisku "
                                  "została w międzyczasie wysłana lub zmieniona."),
                   Ikona::Ostrzezenie);
        return Wynik::Przerwane;
    case NumerWysylki::Brak:
        pokazTekst(pokaz,
                   QStringLiteral("Tej dokumentacji już nie ma: usunięto ją na innym "
                                  "stanowisku."),
                   Ikona::Ostrzezenie);
        return Wynik::Przerwane;
    }
    const QList<QPair<QString, QVariant>> wiersz = wierszDim(sesja, id);
    // Ends the read transaction before the request leaves, so it does not stay open across the
    // network call.
    sesja.IBT1.commit();
    if (wiersz.isEmpty())
        return Wynik::Przerwane;

    const QString odp = klient.SendDane(zapytanieDim(wiersz), true);
    // "-100" is taken as a transport failure (Przerwane); any other answer that is not a number is
    // ignored.
    if (odp == QLatin1String("-100") || !IsNumber(odp))
        return odp == QLatin1String("-100") ? Wynik::Przerwane : Wynik::Zignorowane;
    // An answer that IsNumber accepts but liczbaOdpowiedzi cannot convert is ignored as well.
    const std::optional<int> n = liczbaOdpowiedzi(odp);
    if (!n)
        return Wynik::Zignorowane;
    // A positive answer means registered and -5 means a duplicate; both change STAT from 1 to 2.
    // Zero and other negative answers are a write error, and STAT stays as it was.
    if (*n > 0 || *n == -5) {
        zapiszStatus(sesja, id, 2, 1);
        pokazTekst(pokaz, *n > 0 ? QStringLiteral("Dokumentacja zaostała zapisana na centralnym "
                                                  "serwerze")
                                 : QStringLiteral("Dokumentacja jest duplikatem !"));
        return *n > 0 ? Wynik::Zapisana : Wynik::Duplikat;
    }
    pokazTekst(pokaz, QStringLiteral("Błąd zapisu dokumentacji !!"));
    return Wynik::BladZapisu;
}

QString zapytanieAnulowania(const DoAnulowania& d)
{
    return QStringLiteral("<oper>anuluj</oper><dim><KODZ>") + xmlTekst(d.kodZ) +
           QStringLiteral("</KODZ><NRPOJ>") + xmlTekst(d.nrPoj) +
           QStringLiteral("</NRPOJ><WROKU>") + xmlTekst(d.wRoku) + QStringLiteral("</WROKU></dim>");
}

Wynik anulujDim(TFDbf& sesja, KlientUslugi& klient, const DoAnulowania& d, const Komunikator& pokaz,
                const Pytacz& pytaj, const std::function<void()>& kopiuj)
{
    const QStringList takNie{QStringLiteral("Tak"), QStringLiteral("Nie")};
    Komunikat pytanie{QStringLiteral("Czy na pewno anulować wybraną dokumentację?"), QString(),
                      Ikona::Pytanie};
    pytanie.domyslna = 1; // "Nie"
    // With no Pytacz the action counts as refused. Any answer other than index 0 ("Tak"),
    // including -1 for a closed question, aborts it.
    if (!pytaj || pytaj(pytanie, takNie) != 0)
        return Wynik::Przerwane;

    const QString odp = klient.SendHTTPS(zapytanieAnulowania(d), true);
    if (odp == QLatin1String("-100"))
        return Wynik::Przerwane;
    // n stays empty for an answer that is not a number, so it matches neither 0 nor 1 and falls
    // through to the error message.
    const std::optional<int> n = IsNumber(odp) ? liczbaOdpowiedzi(odp) : std::nullopt;
    if (n == 0) {
        // STAT is written only over the status the row was read with (d.stat).
        zapiszStatus(sesja, d.id, 1, d.stat);
        pokazTekst(pokaz, QStringLiteral("Została anulowana wysyłka dokumentacji do centralnego "
                                         "serwera"));
        return Wynik::Cofnieta;
    }
    if (n == 1) {
        zapiszStatus(sesja, d.id, 4, d.stat);
        Komunikat kopia{QStringLiteral("Wyciąg został anulowany. Czy chcesz skopiować go do "
                                       "nowej dokumentacji"),
                        QString(), Ikona::Pytanie};
        kopia.domyslna = 0; // "Tak"
        // The copy runs only on "Tak" and only when a kopiuj callback was given.
        if (pytaj(kopia, takNie) == 0 && kopiuj)
            kopiuj();
        return Wynik::Anulowana;
    }
    pokazTekst(pokaz, QStringLiteral("Błąd zapisu dokumentacji !!"));
    return Wynik::BladZapisu;
}

} // namespace trelix::usluga
