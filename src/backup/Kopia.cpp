/*
 * Runs the backup and the restore as sequences of tool calls over one private temporary folder per
 * run. A backup checks the database with three gfix passes, writes a gbak image into that folder,
 * then packs the image into the password archive. A restore unpacks the image into the folder. For
 * a server database it then replaces the database in place, keeping a safety image to roll back
 * to. For a local file it builds a new file beside the old one and swaps it in by renames. Every
 * message and question goes through the Okno callbacks, each of which may be empty, and the
 * QTemporaryDir removes the folder with everything in it on every return path.
 */
#include "Kopia.h"

#include "Archiwum.h"
#include "Narzedzia.h"

#include "db/Fb.h"
#include "db/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace trelix::kopia {

namespace {

const QString kGfix = QStringLiteral("gfix");
const QString kGbak = QStringLiteral("gbak");

// An empty callback is skipped rather than called, so a caller may leave any part of Okno unset.
void pokazTekst(const Okno& o, const QString& t, Ikona i = Ikona::Brak)
{
    if (o.pokaz)
        o.pokaz(Komunikat{t, QString(), i});
}

void dodaj(const Okno& o, const QString& linia)
{
    if (o.linia)
        o.linia(linia);
}

// Every tool runs with the database's user and password, and its output streams into the dialog
// through o.tekst.
WynikNarzedzia narzedzie(const Baza& b, const Okno& o, const QString& program,
                         const QStringList& argumenty)
{
    return uruchomProg(program, argumenty, b.uzytkownik, b.haslo, o.tekst);
}

// The restored database answers and holds its SYS row.
bool bazaCzytelna(const Baza& b, const QString& nazwa)
{
    // Any DbError counts as unreadable, whether the attach, the query or the fetch failed, so a
    // file that cannot be opened is never taken for a restored database.
    try {
        db::ConnectParams p;
        p.database = nazwa;
        p.user = b.uzytkownik;
        p.password = b.haslo;
        db::Attachment a;
        a.open(p);
        db::Transaction t(a);
        db::Statement q(t, db::sql::selectSys());
        db::ResultSet rs = q.open();
        // An empty result or a null VP column both make the database unreadable.
        const bool jest = rs.next() && !rs.field(QStringLiteral("VP")).isNull();
        rs.close();
        // The check only reads, so its transaction is rolled back.
        t.rollback();
        a.close();
        return jest;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace

bool naSerwerze(const QString& nazwa)
{
    // indexOf gives -1 with no colon and 1 for a drive letter as in "C:\db.fdb". Only a colon at
    // index 2 or later, as in "srv:/data/db.fdb" (index 3), means a server.
    const qsizetype dwukropek = nazwa.indexOf(u':');
    return dwukropek > 1; // "C:\..." is a drive letter
}

WynikKopii utworzKopie(const Baza& b, const QString& archiwum, const QString& temp, const Okno& o)
{
    // The archive's folder is checked before any tool runs, so a mistyped path costs no gfix or
    // gbak run.
    const QString folder = QFileInfo(archiwum).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        pokazTekst(o,
                   QStringLiteral("Katalog ") + QDir::toNativeSeparators(folder) +
                       QStringLiteral(" nie istnieje\rArchiwizacja niemożliwa!"),
                   Ikona::Blad);
        return WynikKopii::BrakKatalogu;
    }
    // An existing archive is replaced only on the first answer (index 0, "Tak"). A missing
    // question callback, or any other answer, cancels the backup.
    if (QFileInfo::exists(archiwum)) {
        Komunikat k{QStringLiteral("Plik archiwum już istnieje\rCzy chcesz go zastąpić ?"),
                    QString(), Ikona::Pytanie};
        if (!o.pytaj || o.pytaj(k, {QStringLiteral("Tak"), QStringLiteral("Nie")}) != 0)
            return WynikKopii::Przerwana;
    }
    // The image in a folder of this run only.
    QTemporaryDir prywatny(QDir(temp).filePath(QStringLiteral("trelix-kopia-XXXXXX")));
    // The XXXXXX template gives each run its own folder under temp. The folder and the image
    // inside it are deleted when prywatny goes out of scope.
    if (!prywatny.isValid()) {
        pokazTekst(o, QStringLiteral("Błąd tworzenia obrazu bazy !"), Ikona::Blad);
        return WynikKopii::BladObrazu;
    }
    const QString obraz = prywatny.filePath(kNazwaObrazu);

    // The three gfix passes run in this order, and each takes b.nazwa as its last argument.
    const struct {
        const char* podpis;
        QStringList argumenty;
    } kroki[] = {
        {"Kontrola bazy cz.1", {"-v", "-full", "-i", b.nazwa}},
        {"Kontrola bazy cz.2", {"-commit", "all", b.nazwa}},
        {"Kontrola bazy cz.3", {"-mend", "-i", "-full", b.nazwa}},
    };
    for (const auto& k : kroki) {
        dodaj(o, QString::fromUtf8(k.podpis));
        const WynikNarzedzia w = narzedzie(b, o, kGfix, k.argumenty);
        // Only a tool that cannot start stops the backup. A nonzero gfix exit code is logged, and
        // the run still goes on to gbak.
        if (!w.uruchomione) {
            pokazTekst(o, QStringLiteral("Błąd tworzenia obrazu bazy !"), Ikona::Blad);
            return WynikKopii::BladObrazu;
        }
        if (w.kod != 0) // the check's complaint stands in the log; the image decides
            dodaj(o, QStringLiteral("gfix zakończył się kodem %1").arg(w.kod));
    }
    const WynikNarzedzia g = narzedzie(b, o, kGbak, {"-b", "-v", b.nazwa, obraz});
    // The image counts only with exit code 0 and the image file actually on disk.
    if (!g.ok() || !QFileInfo::exists(obraz)) {
        pokazTekst(o, QStringLiteral("Błąd tworzenia obrazu bazy !"), Ikona::Blad);
        return WynikKopii::BladObrazu;
    }
    dodaj(o, QStringLiteral("Kopia została poprawnie utworzona"));
    dodaj(o, QStringLiteral("Tworzę plik archiwum: ") + QDir::toNativeSeparators(archiwum));
    QString blad;
    // On failure zapiszArchiwum leaves any earlier archive as it was, so BladArchiwum still leaves
    // the user's previous archive in place.
    if (zapiszArchiwum(obraz, archiwum, kHasloArchiwum, o.postep, &blad) != Wynik::Ok) {
        if (!blad.isEmpty())
            dodaj(o, blad);
        dodaj(o, QStringLiteral("Błąd archiwizacji"));
        pokazTekst(o, QStringLiteral("Błąd archiwizacji"), Ikona::Blad);
        return WynikKopii::BladArchiwum;
    }
    dodaj(o, QStringLiteral("Archiwum bazy wykonane pomyślnie"));
    pokazTekst(o, QStringLiteral("Kopia bazy wykonana pomyślnie"));
    return WynikKopii::Wykonana;
}

WynikOdtworzenia odtworzKopie(const Baza& b, const QString& archiwum, const QString& temp,
                              const Okno& o)
{
    // The image is unpacked into a private folder, never beside the database, and is removed with
    // that folder on return.
    QTemporaryDir prywatny(QDir(temp).filePath(QStringLiteral("trelix-kopia-XXXXXX")));
    if (!prywatny.isValid()) {
        pokazTekst(o, QStringLiteral("Błąd odtwarzania bazy danych !"), Ikona::Blad);
        return WynikOdtworzenia::BladOdtwarzania;
    }
    QString blad;
    // Each archive result other than Ok maps to its own restore result and message, and the
    // database is not touched until the image has come out whole.
    switch (rozpakujObraz(archiwum, kHasloArchiwum, prywatny.path(), o.postep, &blad)) {
    case Wynik::Ok:
        break;
    case Wynik::BrakPlikow:
        pokazTekst(o, QStringLiteral("Brak plików w archiwum"));
        return WynikOdtworzenia::BrakPlikow;
    case Wynik::ZleHaslo:
        pokazTekst(o, QStringLiteral("To nie jest prawidłowe archiwum Trelix"), Ikona::Blad);
        dodaj(o, QStringLiteral("To nie jest prawidłowe archiwum Trelix"));
        return WynikOdtworzenia::ZleHaslo;
    case Wynik::Blad:
        if (!blad.isEmpty())
            dodaj(o, blad);
        pokazTekst(o, QStringLiteral("Błąd odtwarzania; Błąd fatalny biblioteki DLL"), Ikona::Blad);
        return WynikOdtworzenia::BladArchiwum;
    }
    const QString obraz = prywatny.filePath(kNazwaObrazu);
    // Every step after the unpacking fails the same way: it shows the error message and returns
    // BladOdtwarzania.
    auto niepowodzenie = [&] {
        pokazTekst(o, QStringLiteral("Błąd odtwarzania bazy danych !"), Ikona::Blad);
        return WynikOdtworzenia::BladOdtwarzania;
    };

    if (naSerwerze(b.nazwa)) {
        // The server's file cannot be swapped from here: a safety image of
        // the current database first, -rep only then, and the safety image
        // back when -rep fails.
        const QString zapas = prywatny.filePath(QStringLiteral("zapas.fbk"));
        dodaj(o, QStringLiteral("Obraz bezpieczeństwa bieżącej bazy"));
        // Without a safety image of the current database the replacement never starts.
        if (!narzedzie(b, o, kGbak, {"-b", "-v", b.nazwa, zapas}).ok())
            return niepowodzenie();
        // Exit code 0 from gbak is not enough: the replaced database must also open and hold its
        // SYS row.
        if (!narzedzie(b, o, kGbak, {"-rep", "-v", obraz, b.nazwa}).ok() ||
            !bazaCzytelna(b, b.nazwa)) {
            dodaj(o, QStringLiteral("Przywracam bazę sprzed odtwarzania"));
            narzedzie(b, o, kGbak, {"-rep", "-v", zapas, b.nazwa});
            return niepowodzenie();
        }
    } else {
        // A new database beside the old one (the same disk, so that it can
        // be renamed into place), checked before it replaces anything.
        const QFileInfo fi(b.nazwa);
        // Example: b.nazwa "/data/trelix.fdb" gives nowa "/data/.trelix.fdb.odtwarzana" and stara
        // "/data/trelix.fdb.bak".
        const QString nowa = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                             QStringLiteral(".odtwarzana");
        const QString stara = fi.absoluteFilePath() + QStringLiteral(".bak");
        // A file left under the new name by an earlier run is removed, so gbak -c starts with no
        // file there.
        QFile::remove(nowa);
        if (!narzedzie(b, o, kGbak, {"-c", "-v", obraz, nowa}).ok() || !bazaCzytelna(b, nowa)) {
            QFile::remove(nowa);
            return niepowodzenie();
        }
        // The old database is renamed to .bak before the new file takes its name. If that second
        // rename fails, the .bak is renamed back, so the real name ends up holding either the old
        // database or the checked new one.
        QFile::remove(stara);
        if (!QFile::rename(fi.absoluteFilePath(), stara)) {
            QFile::remove(nowa);
            return niepowodzenie();
        }
        if (!QFile::rename(nowa, fi.absoluteFilePath())) {
            QFile::rename(stara, fi.absoluteFilePath());
            QFile::remove(nowa);
            return niepowodzenie();
        }
        // Permissions of the old file for the new one (a shared database).
        QFile::setPermissions(fi.absoluteFilePath(), QFileInfo(stara).permissions());
        // The .bak is deleted only after the new file is in place under the real name.
        QFile::remove(stara);
    }
    pokazTekst(o, QStringLiteral("Baza danych odtworzona"));
    return WynikOdtworzenia::Odtworzona;
}

} // namespace trelix::kopia
