/*
 * Checks for a newer program and newer dictionaries and applies what is found. SprawdzAktualizacje
 * runs in a fixed order. It reads SYS versions into the profile, asks the service for the program
 * version and, if the user agrees, downloads the updater into a per-user folder. It then raises
 * SYS.VP and asks for the dictionary version. Then, in one IBT2 transaction, it loads every table
 * of tabeleSlownikow through PobierzTabele. Each script is accepted only after przygotujSkrypt has
 * checked the head of every statement (command and table) and renamed the table from its "TX_"
 * name to the local name. A reply of "-100" from the client marks a failed request throughout.
 */
#include "Aktualizacja.h"

#include "KlientUslugi.h"

#include "db/Fb.h"
#include "db/Script.h"
#include "db/Sql.h"
#include "session/UDb.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace trelix::usluga {

const QStringList& tabeleSlownikow()
{
    static const QStringList t = {QStringLiteral("MARKA"),        QStringLiteral("TX_ECU"),
                                  QStringLiteral("TX_FILTRFL"),   QStringLiteral("TX_MGWTRYSK"),
                                  QStringLiteral("TX_OBZAW"),     QStringLiteral("TX_PRODUC"),
                                  QStringLiteral("TX_PRZELS"),    QStringLiteral("TX_PRZEWGAZ"),
                                  QStringLiteral("TX_PRZEWLPG"),  QStringLiteral("TX_REDUKTORY"),
                                  QStringLiteral("TX_SCG"),       QStringLiteral("TX_STG"),
                                  QStringLiteral("TX_TYPZBR"),    QStringLiteral("TX_WIELOZ"),
                                  QStringLiteral("TX_WLEWG"),     QStringLiteral("TX_WTRYSK"),
                                  QStringLiteral("TX_ZAWB"),      QStringLiteral("TX_ZAWGAZ"),
                                  QStringLiteral("TX_ZBIORNIKI"), QStringLiteral("TX_ZFILTR")};
    return t;
}

QString tekstWersji(int wersja)
{
    // The stored integer is shown as hundredths, cut to five characters: 245 gives "2.45", and
    // 12345 gives "123.45" cut to "123.4".
    return QString::number(wersja / 100.0, 'f', 2).left(5);
}

QPair<int, int> wypelnijWersje(TFDbf& sesja)
{
    // When SYS has no row, both versions stay 0 and are shown as "0.00".
    int vp = 0, vd = 0;
    {
        db::Statement q(sesja.IBT1, db::sql::selectSys());
        db::ResultSet rs = q.open();
        if (rs.next()) {
            vp = rs[QStringLiteral("VP")].asInt();
            vd = rs[QStringLiteral("VD")].asInt();
        }
    }
    sesja.IBT1.commit();
    // Storing the texts in the profile makes the "[fruds1.WerP]" and "[fruds1.WerD]" print fields
    // match the database.
    sesja.DaneFirmy.WerP = tekstWersji(vp);
    sesja.DaneFirmy.WerD = tekstWersji(vd);
    return {vp, vd};
}

std::optional<WersjaProgramu> czytajWersje(const QString& odpowiedz)
{
    if (!IsNumber(odpowiedz))
        return std::nullopt;
    const std::optional<int> w = liczbaOdpowiedzi(odpowiedz);
    if (!w)
        return std::nullopt;
    WersjaProgramu v;
    v.wersja = *w;
    // Fewer than five characters carry no size: no offer.
    if (odpowiedz.size() >= 5) {
        bool ok = false;
        const qint64 r = odpowiedz.mid(4, 10).toLongLong(&ok);
        v.rozmiar = ok && r > 0 ? r : 0;
    }
    return v;
}

namespace {

// Reads the head of a statement: blanks and comments skipped, a keyword
// or an identifier (quoted or not) at `i`.
class Glowa
{
public:
    // Only a reference to the text is kept, so the string must outlive the reader.
    explicit Glowa(const QString& s) : m_s(s) {}
    QString slowo()
    {
        pomin();
        if (m_i < m_s.size() && m_s.at(m_i) == u'"') {
            const qsizetype k = m_s.indexOf(u'"', m_i + 1);
            // An unclosed quote gives an empty word and leaves the position and the start
            // unchanged.
            if (k < 0)
                return {};
            m_poczatek = m_i;
            const QString w = m_s.mid(m_i + 1, k - m_i - 1);
            m_i = k + 1;
            m_cytowane = true;
            return w;
        }
        m_poczatek = m_i;
        // An unquoted word runs over letters, digits, "_" and "$"; when no such character follows,
        // the word is empty and its start equals its end.
        while (m_i < m_s.size() &&
               (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_' || m_s.at(m_i) == u'$'))
            ++m_i;
        m_cytowane = false;
        return m_s.mid(m_poczatek, m_i - m_poczatek);
    }
    qsizetype poczatek() const { return m_poczatek; }
    qsizetype koniec() const { return m_i; }
    bool cytowane() const { return m_cytowane; }

private:
    void pomin()
    {
        // Blanks and comments can alternate, so the loop repeats until neither follows; a comment
        // with no end skips to the end of the text.
        for (;;) {
            while (m_i < m_s.size() && m_s.at(m_i).isSpace())
                ++m_i;
            if (m_s.mid(m_i, 2) == QLatin1String("--")) {
                const qsizetype k = m_s.indexOf(u'\n', m_i);
                m_i = k < 0 ? m_s.size() : k + 1;
            } else if (m_s.mid(m_i, 2) == QLatin1String("/*")) {
                const qsizetype k = m_s.indexOf(QLatin1String("*/"), m_i + 2);
                m_i = k < 0 ? m_s.size() : k + 2;
            } else {
                return;
            }
        }
    }
    const QString& m_s;
    qsizetype m_i = 0;
    qsizetype m_poczatek = 0;
    bool m_cytowane = false;
};

} // namespace

std::optional<QStringList> przygotujSkrypt(const QString& skrypt, const QString& tabela,
                                           QString* blad)
{
    auto odmowa = [&](const QString& powod) -> std::optional<QStringList> {
        if (blad)
            *blad = powod;
        return std::nullopt;
    };
    // The check is case-sensitive and at the very first character, so a leading blank refuses the
    // script.
    if (!skrypt.startsWith(QLatin1String("DELE")))
        return odmowa(QStringLiteral("skrypt nie zaczyna się od DELE"));
    QStringList out;
    for (QString st : db::splitScript(skrypt, QStringLiteral("^"))) {
        Glowa g(st);
        // Only DELETE FROM, INSERT INTO and UPDATE are accepted; the first statement that is not
        // one of these refuses the whole script, and no partial list is returned.
        const QString polecenie = g.slowo().toUpper();
        QString dalej;
        if (polecenie == QLatin1String("DELETE"))
            dalej = QStringLiteral("FROM");
        else if (polecenie == QLatin1String("INSERT"))
            dalej = QStringLiteral("INTO");
        else if (polecenie != QLatin1String("UPDATE"))
            return odmowa(QStringLiteral("polecenie %1 jest niedozwolone").arg(polecenie));
        if (!dalej.isEmpty() && g.slowo().toUpper() != dalej)
            return odmowa(QStringLiteral("niezrozumiałe polecenie %1").arg(polecenie));
        // The positions are taken before the prefix is cut, so the replacement below covers the
        // name exactly as written, quotes included.
        QString nazwa = g.slowo();
        const qsizetype od = g.poczatek(), doo = g.koniec();
        const bool cytowane = g.cytowane();
        // Only the table's name loses the service's prefix.
        if (nazwa.startsWith(QLatin1String("TX_"), Qt::CaseInsensitive))
            nazwa = nazwa.mid(3);
        if (nazwa.compare(tabela, Qt::CaseInsensitive) != 0)
            return odmowa(QStringLiteral("polecenie dotyczy tabeli %1, nie %2").arg(nazwa, tabela));
        // For example, with tabela "MARKA", "INSERT INTO TX_MARKA ..." becomes "INSERT INTO MARKA
        // ...". A quoted name keeps its quotes, and the rest of the statement is kept as it came.
        st.replace(od, doo - od, cytowane ? u'"' + nazwa + u'"' : nazwa);
        out << st;
    }
    return out;
}

QString folderAktualizacji(const Instalacja& inst)
{
    QString nazwa = QStringLiteral("trelix-aktualizacja");
#ifdef Q_OS_UNIX
    // On Unix the user's number is added to the name, so users sharing one temporary folder each
    // get their own.
    nazwa += u'-' + QString::number(::getuid());
#endif
    const QString dir = QDir(inst.tempFolder).filePath(nazwa);
    const QFileInfo fi(dir);
    if (!fi.exists() && !QDir().mkpath(dir))
        return {};
    // Ours alone: not a link someone placed, not another user's folder.
    const QFileInfo sprawdz(dir);
    // A link or a file under that name makes the folder unusable, and the caller receives an empty
    // path.
    if (sprawdz.isSymLink() || !sprawdz.isDir())
        return {};
#ifdef Q_OS_UNIX
    if (sprawdz.ownerId() != ::getuid())
        return {};
#endif
    // The folder is limited to its owner before the path is returned with a trailing slash.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir + u'/';
}

QString plikAktualizacji(const Instalacja& inst)
{
    const QString dir = folderAktualizacji(inst);
    // An empty result means no folder could be used, and the download is then not attempted.
    return dir.isEmpty() ? QString() : dir + QStringLiteral("updattx.exe");
}

bool PobierzTabele(TFDbf& sesja, KlientUslugi& klient, const QString& nazwa, bool lPytaj)
{
    const QString odp =
        klient.SendHTTPS(QStringLiteral("<oper>ad_") + nazwa + QStringLiteral("</oper>"), lPytaj);
    if (odp == QLatin1String("-100"))
        return false;
    QString tabela = nazwa;
    // The service's names carry "TX_" and the local tables do not; "MARKA" has no prefix and stays
    // as it is.
    if (tabela.startsWith(QLatin1String("TX_")))
        tabela = tabela.mid(3);
    const std::optional<QStringList> polecenia = przygotujSkrypt(odp, tabela);
    if (!polecenia)
        return false;
    try {
        // The statements run on IBT2 without a commit; the caller's transaction decides whether
        // they are kept.
        for (const QString& p : *polecenia)
            db::Statement(sesja.IBT2, p).execute();
    } catch (const db::DbError&) {
        // Only a database error is turned into false here.
        return false;
    }
    return true;
}

namespace {

void wPolu(const std::function<void(int)>& f, int v)
{
    if (f)
        f(v);
}

} // namespace

WynikAktualizacji SprawdzAktualizacje(TFDbf& sesja, KlientUslugi& klient, bool lPytaj,
                                      const OknaAktualizacji& okna)
{
    const QStringList takNie{QStringLiteral("Tak"), QStringLiteral("Nie")};
    // A. What the database holds.
    const auto [vp, vd] = wypelnijWersje(sesja);

    // B. The program.
    const QString werp =
        klient.SendDane(QStringLiteral("{\"oper\":\"werp\",\"idp\":\"3\"}"), lPytaj);
    // When the first request fails, the whole check stops before anything is written.
    if (werp == QLatin1String("-100"))
        return WynikAktualizacji::Przerwana;
    // A reply that cannot be read skips the program offer and goes on to the schema and dictionary
    // steps.
    if (const std::optional<WersjaProgramu> w = czytajWersje(werp)) {
        if (w->wersja < 0)
            return WynikAktualizacji::Przerwana;
        // The offer is made only for a newer version with a known size, and only when pytaj exists
        // and the answer is the first button, "Tak".
        if (w->wersja > kWersjaProgramu && w->rozmiar > 0 && okna.pytaj &&
            okna.pytaj(Komunikat{QStringLiteral("Dostępna jest nowa wersja programu.\rCzy chcesz "
                                                "pobrać i zainstalowac aktualizację programu?"),
                                 QString(), Ikona::Pytanie},
                       takNie) == 0) {
            // C. The updater: whole, exactly as announced, or not at all.
            const QString plik = plikAktualizacji(sesja.instalacja());
            if (okna.rozmiar)
                okna.rozmiar(w->rozmiar);
            if (okna.postep)
                okna.postep(true);
            QByteArray dane;
            QString blad;
            QMetaObject::Connection c;
            // The connection forwards bytes received while downloading; it is undone right after
            // the download, whatever the result.
            if (okna.pobrano)
                c = QObject::connect(&klient, &KlientUslugi::postep,
                                     [&](qint64 n, qint64) { okna.pobrano(n); });
            // The file must have exactly the announced size: for an announced size of 1000 bytes,
            // a download of 999 bytes counts as a failure.
            const bool ok = !plik.isEmpty() &&
                            klient.pobierz(QStringLiteral("/updattx.exe"), dane, blad) &&
                            dane.size() == w->rozmiar;
            QObject::disconnect(c);
            if (okna.postep)
                okna.postep(false);
            bool zapisany = false;
            if (ok) {
                // QSaveFile writes to a temporary file and replaces the target only on commit, so
                // a failed step before the commit leaves no partial updater.
                QSaveFile f(plik);
                zapisany =
                    f.open(QIODevice::WriteOnly) && f.write(dane) == dane.size() &&
                    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                    f.commit();
            }
            if (!zapisany) {
                // Removes any file left at the target path, including one from an earlier run.
                if (!plik.isEmpty())
                    QFile::remove(plik);
                if (okna.pokaz)
                    okna.pokaz(
                        Komunikat{QStringLiteral("Błąd pobierania aktualizacji programu") +
                                      (blad.startsWith(QLatin1String("-100"))
                                           ? QStringLiteral(":\r") + blad.mid(4)
                                           : QStringLiteral(": pobrany plik jest niekompletny.")),
                                  QStringLiteral("Trelix"), Ikona::Blad});
                return WynikAktualizacji::PobranieNieudane;
            }
            if (okna.zakonczDlaAktualizacji)
                okna.zakonczDlaAktualizacji(plik);
            // After a successful download, the schema and dictionary steps are skipped.
            return WynikAktualizacji::ProgramPobrany;
        }
    }

    // D. The schema version this program brings.
    if (kWersjaProgramu > vp) {
        // The version is only ever raised, and this happens in its own committed transaction,
        // before the dictionaries are requested.
        db::ZapisWTransakcji z(sesja.IBT2);
        db::Statement(z.transakcja(), db::sql::updateSysVp(kWersjaProgramu)).execute();
        z.commit();
    }

    // E. The dictionaries.
    const QString werd =
        klient.SendDane(QStringLiteral("{\"oper\":\"werd\",\"idp\":\"3\"}"), lPytaj);
    // A failed or non-numeric reply is reported as dictionaries already current.
    if (werd == QLatin1String("-100") || !IsNumber(werd))
        return WynikAktualizacji::SlownikiAktualne;
    bool liczba = false;
    const int nowe = werd.toInt(&liczba);
    if (!liczba || nowe < 0)
        return WynikAktualizacji::SlownikiAktualne;
    // An equal or older server version asks only when lPytaj is set and a question window exists;
    // the default button is "Nie". For example, with a local version of 245, a server reply of 245
    // asks, while 246 goes straight on.
    if (nowe <= vd) {
        Komunikat k{QStringLiteral("Masz aktualną wersję wykazu elementów.\rCzy mimo to chcesz je "
                                   "pobrać?"),
                    QString(), Ikona::Pytanie};
        k.domyslna = 1;
        if (!lPytaj || !okna.pytaj || okna.pytaj(k, takNie) != 0)
            return WynikAktualizacji::SlownikiAktualne;
    }

    // F. All twenty in one transaction, or none.
    if (okna.etykieta)
        okna.etykieta(QStringLiteral("\r\r\rAktualizacja wykazu elementów"));
    if (okna.postep)
        okna.postep(true);
    bool wszystkie = true;
    try {
        db::ZapisWTransakcji z(sesja.IBT2);
        const QStringList& t = tabeleSlownikow();
        // The loop stops at the first table that fails, and the tables after it are not requested.
        for (int n = 0; n < t.size() && wszystkie; ++n) {
            wszystkie = PobierzTabele(sesja, klient, t.at(n), lPytaj);
            if (wszystkie)
                wPolu(okna.pozycja, qRound((n + 1) * 100.0 / t.size()));
        }
        if (wszystkie) {
            // The new dictionary version is written in the same transaction as the tables, so it
            // is stored only together with them.
            db::Statement(z.transakcja(), db::sql::updateSysVd(nowe)).execute();
            z.commit();
        }
    } catch (const db::DbError&) {
        // An error while executing this update or committing it also counts as a failed update.
        wszystkie = false;
    }
    if (okna.postep)
        okna.postep(false);
    if (wszystkie) {
        // Keeps the profile's version text, which prints as "[fruds1.WerD]", in step with the
        // committed version.
        sesja.DaneFirmy.WerD = tekstWersji(nowe);
        if (okna.odswiezListy)
            okna.odswiezListy();
        if (okna.pokaz)
            okna.pokaz(Komunikat{QStringLiteral("Wykaz elementów został zaktualizowany")});
        return WynikAktualizacji::SlownikiPobrane;
    }
    // The failure message appears only in an interactive check; an unattended check returns the
    // result without a message.
    if (lPytaj && okna.pokaz)
        okna.pokaz(Komunikat{QStringLiteral("Aktualizacja wykazu elementów zakończona "
                                            "niepowodzeniem")});
    return WynikAktualizacji::SlownikiNieudane;
}

} // namespace trelix::usluga
