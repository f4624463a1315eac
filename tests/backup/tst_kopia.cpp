// Backup and restore of a demo database with the server's own tools:
// the round trip, archives other tools read and write, archives that are
// not the program's, a damaged image that must leave the database as it
// was, and tools that fail, are missing or wait for input.
#include "common/TestDb.h"
#include "DemoDb.h"

#include "backup/Archiwum.h"
#include "backup/Kopia.h"
#include "db/Fb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace trelix;
using namespace trelix::kopia;
using test::jedna;

// Every test function shares one database, created and filled in initTestCase, and one temporary
// folder, so each sees the data and files earlier ones left; only the collected output and the
// answer are reset, by init.
class TstKopia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void roundTrip();
    void archivesOfOtherTools();
    void archivesThatAreNotOurs_data();
    void archivesThatAreNotOurs();
    void damagedImageLeavesTheDatabase();
    void existingReadOnlyArchiveReplaced();
    void missingTargetFolder();
    void failingTools_data();
    void failingTools();
    void serverRefusesTheProgramsUser();

private:
    // Opens its own attachment for each query and closes it before returning, so no connection of
    // the test stays open across the backup or restore calls that follow; the query's single value
    // comes back through jedna and toInt.
    int liczba(const QString& sql)
    {
        db::Attachment a = test::attach(m_params);
        const int n = jedna(a, sql).toInt();
        a.close();
        return n;
    }
    Okno okno();
    // The program's user on its own database; through a server the
    // administrator, whom the program asks for the password there.
    Baza baza() const
    {
        if (test::serverMode())
            return Baza{m_params.database, QStringLiteral("SYSDBA"), test::sysdbaPassword()};
        return Baza{m_params.database, m_params.user, m_params.password};
    }

    test::TestDb m_db;
    db::ConnectParams m_params;
    // One folder for the whole run: archive names are reused across rows, which is why
    // archivesThatAreNotOurs and failingTools remove theirs first.
    QTemporaryDir m_dir;
    // Filled by the callbacks okno builds: progress lines, message texts, and in m_tekst all raw
    // text appended into one string.
    QStringList m_linie, m_komunikaty;
    QString m_tekst;
    // Returned for every question asked through pytaj, whatever the choices; init sets it back to
    // 0.
    int m_odpowiedz = 0;
    // PATH as it was before any test; failingTools replaces PATH, and cleanup puts this value
    // back.
    QByteArray m_path;
};

void TstKopia::initTestCase()
{
    TRELIX_REQUIRE_DB(m_db);
    m_params = m_db.create(QStringLiteral("trelix.fdb"));
    db::Attachment att = test::attach(m_params);
    demo::fillDatabase(att);
    demo::addRecords(att, 30);
    att.close();
    // Taken before any test function runs, so cleanup restores the original value and not one a
    // test wrote.
    m_path = qgetenv("PATH");
}

void TstKopia::init()
{
    // The callbacks only append, so without this reset a test would see the lines and messages of
    // the previous one.
    m_linie.clear();
    m_komunikaty.clear();
    m_tekst.clear();
    m_odpowiedz = 0;
}

void TstKopia::cleanup()
{
    // Qt Test calls cleanup after each test function and data row, also after a failed check, so a
    // failing row of failingTools does not leave later tests with a PATH of fake tools.
    qputenv("PATH", m_path);
}

Okno TstKopia::okno()
{
    Okno o;
    // Each callback captures this, so the returned value is usable only while this test object
    // lives; every call records into the members init clears.
    o.linia = [this](const QString& l) { m_linie << l; };
    o.tekst = [this](const QString& t) { m_tekst += t; };
    // Only the text of a message is kept, so tests compare plain lists of message strings.
    o.pokaz = [this](const Komunikat& k) { m_komunikaty << k.tekst; };
    // Records the question like pokaz and ignores the offered choices, answering with m_odpowiedz.
    o.pytaj = [this](const Komunikat& k, const QStringList&) {
        m_komunikaty << k.tekst;
        return m_odpowiedz;
    };
    return o;
}

void TstKopia::roundTrip()
{
    const QString arch = m_dir.filePath(QStringLiteral("Trelix.arch"));
    // Taken before the backup: the row count must come back after the restore, and the smallest ID
    // names the row changed below.
    const int wiersze = liczba(QStringLiteral("SELECT COUNT(*) FROM DIM"));
    const int id = liczba(QStringLiteral("SELECT MIN(ID) FROM DIM"));
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::Wykonana));
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Kopia bazy wykonana pomyślnie")});
    // Each expected line must appear somewhere among the reported ones; their order and any
    // further lines are not checked.
    for (const char* l : {"Kontrola bazy cz.1", "Kontrola bazy cz.2", "Kontrola bazy cz.3",
                          "Kopia została poprawnie utworzona", "Archiwum bazy wykonane pomyślnie"})
        QVERIFY2(m_linie.contains(QString::fromUtf8(l)), l);
    // Output of the gbak tool is expected to reach the tekst callback.
    QVERIFY(m_tekst.contains(QLatin1String("gbak:")));
    // No image left behind in the temporary folder.
    QVERIFY(QDir(m_dir.path())
                .entryList({QStringLiteral("trelix-kopia-*")}, QDir::AllEntries)
                .isEmpty());

    // Changed and deleted after the backup: the restore brings it back.
    db::Attachment a = test::attach(m_params);
    a.executeImmediate(QStringLiteral("UPDATE DIM SET NAZWISKO='PO KOPII' WHERE ID=%1").arg(id));
    // ROWS 5 deletes at most five rows other than the renamed one, so the count differs from
    // wiersze until the restore.
    a.executeImmediate(QStringLiteral("DELETE FROM DIM WHERE ID<>%1 ROWS 5").arg(id));
    a.close();
    m_komunikaty.clear();
    QCOMPARE(int(odtworzKopie(baza(), arch, m_dir.path(), okno())),
             int(WynikOdtworzenia::Odtworzona));
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Baza danych odtworzona")});
    QCOMPARE(liczba(QStringLiteral("SELECT COUNT(*) FROM DIM")), wiersze);
    QVERIFY(liczba(QStringLiteral("SELECT COUNT(*) FROM DIM WHERE NAZWISKO='PO KOPII'")) == 0);
    // The restore must leave no file with .bak appended to the database path.
    QVERIFY(!QFile::exists(m_params.database + QStringLiteral(".bak")));
}

void TstKopia::archivesOfOtherTools()
{
    // Ours read by unzip; zip's read by us.
    const QString arch = m_dir.filePath(QStringLiteral("inne.arch"));
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::Wykonana));
    QProcess u;
    // Needs unzip on PATH; the test expects the program's own archive to open with kHasloArchiwum.
    u.start(QStringLiteral("unzip"),
            {QStringLiteral("-P"), QString::fromLatin1(kHasloArchiwum), QStringLiteral("-o"), arch,
             QStringLiteral("-d"), m_dir.filePath(QStringLiteral("unzip"))});
    // waitForFinished also returns false when the tool could not be started, so a missing unzip
    // fails here; the limit is 60 seconds.
    QVERIFY(u.waitForFinished(60000) && u.exitCode() == 0);
    // The test expects an image named Trelix.fdk at the archive's root.
    const QString obraz = m_dir.filePath(QStringLiteral("unzip/Trelix.fdk"));
    QVERIFY(QFile::exists(obraz));
    const QString zipArch = m_dir.filePath(QStringLiteral("zip.arch"));
    QProcess z;
    // -j stores the image without its folder path, putting it at the archive root like the
    // program's own; -q keeps zip quiet.
    z.start(QStringLiteral("zip"),
            {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
             QString::fromLatin1(kHasloArchiwum), zipArch, obraz});
    QVERIFY(z.waitForFinished(60000) && z.exitCode() == 0);
    QCOMPARE(int(odtworzKopie(baza(), zipArch, m_dir.path(), okno())),
             int(WynikOdtworzenia::Odtworzona));
}

void TstKopia::archivesThatAreNotOurs_data()
{
    QTest::addColumn<QByteArray>("tresc"); // empty: a zip with another password
    QTest::addColumn<int>("wynik");
    QTest::addColumn<QString>("komunikat");
    QTest::newRow("another password") << QByteArray() << int(WynikOdtworzenia::ZleHaslo)
                                      << "To nie jest prawidłowe archiwum Trelix";
    QTest::newRow("not a zip") << QByteArray("to nie jest zip") << int(WynikOdtworzenia::BrakPlikow)
                               << "Brak plików w archiwum";
    // The length 22 is given because the literal holds zero bytes, at which a plain C string
    // constructor would stop.
    QTest::newRow("empty zip") << QByteArray("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22)
                               << int(WynikOdtworzenia::BrakPlikow) << "Brak plików w archiwum";
}

void TstKopia::archivesThatAreNotOurs()
{
    QFETCH(QByteArray, tresc);
    QFETCH(int, wynik);
    QFETCH(QString, komunikat);
    const QString arch = m_dir.filePath(QStringLiteral("obce.arch"));
    // The name is shared by all rows and m_dir lives through the run, so the previous row's
    // archive is removed first.
    QFile::remove(arch);
    if (tresc.isEmpty()) {
        // 100000 bytes of 'x' under the image name, packed below with the password inne-haslo.
        QFile obraz(m_dir.filePath(QStringLiteral("Trelix.fdk")));
        QVERIFY(obraz.open(QIODevice::WriteOnly));
        obraz.write(QByteArray(100000, 'x'));
        obraz.close();
        QCOMPARE(int(zapiszArchiwum(obraz.fileName(), arch, "inne-haslo", {})), int(Wynik::Ok));
    } else {
        QFile f(arch);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // f is closed by its destructor when this block ends, before the restore reads the file.
        f.write(tresc);
    }
    const int wiersze = liczba(QStringLiteral("SELECT COUNT(*) FROM DIM"));
    QCOMPARE(int(odtworzKopie(baza(), arch, m_dir.path(), okno())), wynik);
    QCOMPARE(m_komunikaty, QStringList{komunikat});
    QVERIFY(!m_tekst.contains(QLatin1String("gbak"))); // no tool ran
    QCOMPARE(liczba(QStringLiteral("SELECT COUNT(*) FROM DIM")), wiersze);
}

void TstKopia::damagedImageLeavesTheDatabase()
{
    // A valid archive whose image was cut short.
    const QString arch = m_dir.filePath(QStringLiteral("dobre.arch"));
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::Wykonana));
    // A separate folder, so the extracted image does not clash with files in m_dir.
    QTemporaryDir d;
    QCOMPARE(int(rozpakujObraz(arch, kHasloArchiwum, d.path(), {})), int(Wynik::Ok));
    QFile obraz(d.filePath(kNazwaObrazu));
    // QFile::resize works on the closed file by its name; a third of the size is kept, e.g. 300000
    // bytes become 100000.
    QVERIFY(obraz.resize(obraz.size() / 3));
    const QString zepsute = m_dir.filePath(QStringLiteral("zepsute.arch"));
    // Repacked with the program's password, so the archive itself opens and only the image inside
    // is damaged.
    QCOMPARE(int(zapiszArchiwum(obraz.fileName(), zepsute, kHasloArchiwum, {})), int(Wynik::Ok));

    db::Attachment a = test::attach(m_params);
    // Marks a row after the backup; the mark surviving the failed restore shows the database was
    // not replaced.
    a.executeImmediate(
        QStringLiteral("UPDATE DIM SET NAZWISKO='ZOSTAJE' WHERE ID=(SELECT MIN(ID) FROM DIM)"));
    a.close();
    const int wiersze = liczba(QStringLiteral("SELECT COUNT(*) FROM DIM"));
    m_komunikaty.clear();
    QCOMPARE(int(odtworzKopie(baza(), zepsute, m_dir.path(), okno())),
             int(WynikOdtworzenia::BladOdtwarzania));
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Błąd odtwarzania bazy danych !")});
    QCOMPARE(liczba(QStringLiteral("SELECT COUNT(*) FROM DIM")), wiersze);
    QCOMPARE(liczba(QStringLiteral("SELECT COUNT(*) FROM DIM WHERE NAZWISKO='ZOSTAJE'")), 1);
}

void TstKopia::existingReadOnlyArchiveReplaced()
{
    const QString arch = m_dir.filePath(QStringLiteral("tylko.arch"));
    QFile f(arch);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("stare");
    f.close();
    // Owner read only: the file can't be written as it stands, yet the second call below must
    // still replace it.
    QFile::setPermissions(arch, QFile::ReadOwner);
    // "Nie": nothing written.
    m_odpowiedz = 1;
    // Answer 1 to the overwrite question: the call stops with Przerwana.
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::Przerwana));
    QCOMPARE(QFileInfo(arch).size(), 5);
    m_odpowiedz = 0;
    m_komunikaty.clear();
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::Wykonana));
    // The question is the first message shown; the \r in it is part of the expected text.
    QCOMPARE(m_komunikaty.first(),
             QStringLiteral("Plik archiwum już istnieje\rCzy chcesz go zastąpić ?"));
    // More than 1000 bytes shows a real archive took the place of the five-byte file.
    QVERIFY(QFileInfo(arch).size() > 1000);
}

void TstKopia::missingTargetFolder()
{
    const QString arch = m_dir.filePath(QStringLiteral("nie-ma/Trelix.arch"));
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::BrakKatalogu));
    // The folder appears in the message with native separators.
    QCOMPARE(m_komunikaty,
             QStringList{QStringLiteral("Katalog ") +
                         QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("nie-ma"))) +
                         QStringLiteral(" nie istnieje\rArchiwizacja niemożliwa!")});
    // No progress line at all: the call refuses before any step starts.
    QVERIFY(m_linie.isEmpty());
}

void TstKopia::failingTools_data()
{
    QTest::addColumn<QString>("gbak"); // the fake gbak's script; empty: none on PATH
    // A tool that writes an error to stderr and exits with 1.
    QTest::newRow("gbak fails") << "#!/bin/sh\necho 'gbak: ERROR: I/O error' >&2\nexit 1\n";
    // A tool that reads a line from standard input and then fails; the row expects utworzKopie to
    // return BladObrazu rather than wait for it.
    QTest::newRow("gbak waits for input") << "#!/bin/sh\nread x\nexit 1\n";
    // Only the passing gfix is on PATH, so no gbak can be found.
    QTest::newRow("no gbak") << QString();
}

void TstKopia::failingTools()
{
    QFETCH(QString, gbak);
    // A folder with a passing gfix and the gbak of the row first on PATH,
    // and nothing else of the system's tools.
    QTemporaryDir bin;
    // QVERIFY inside this lambda returns from the lambda only: a failed open records the failure
    // but the test function goes on.
    auto narzedzie = [&](const QString& nazwa, const QString& skrypt) {
        QFile f(bin.filePath(nazwa));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(skrypt.toUtf8());
        f.close();
        // The execute bit is needed for the script to be started; the #!/bin/sh line names the
        // shell by absolute path, so it runs even with PATH cut down.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    narzedzie(QStringLiteral("gfix"), QStringLiteral("#!/bin/sh\nexit 0\n"));
    if (!gbak.isEmpty())
        narzedzie(QStringLiteral("gbak"), gbak);
    qputenv("PATH", bin.path().toLocal8Bit());
    const QString arch = m_dir.filePath(QStringLiteral("narzedzia.arch"));
    // Removed first so the final check cannot see an archive left by an earlier row.
    QFile::remove(arch);
    QCOMPARE(int(utworzKopie(baza(), arch, m_dir.path(), okno())), int(WynikKopii::BladObrazu));
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Błąd tworzenia obrazu bazy !")});
    QVERIFY(!QFile::exists(arch)); // never a success, never an archive
}

void TstKopia::serverRefusesTheProgramsUser()
{
    if (!test::serverMode())
        QSKIP("through a server only");
    // The backup is refused by the server: said, and no archive.
    const QString arch = m_dir.filePath(QStringLiteral("serwer.arch"));
    // The program's own user, not SYSDBA as baza() would give in server mode.
    const Baza program{m_params.database, m_params.user, m_params.password};
    QCOMPARE(int(utworzKopie(program, arch, m_dir.path(), okno())), int(WynikKopii::BladObrazu));
    QCOMPARE(m_komunikaty, QStringList{QStringLiteral("Błąd tworzenia obrazu bazy !")});
    // The server's refusal text is expected to reach the tekst callback.
    QVERIFY(m_tekst.contains(QLatin1String("SYSDBA or owner")));
    QVERIFY(!QFile::exists(arch));
}

QTEST_MAIN(TstKopia)
#include "tst_kopia.moc"
