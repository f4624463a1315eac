// The backup archive: the image packed and taken out again, read by other
// zip tools and read from them, and every archive that is not a Trelix
// archive refused without a file left behind.
#include "backup/Archiwum.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <stdexcept>

namespace trelix::kopia {
// QTest prints a Wynik through this overload when a QCOMPARE fails; the names follow the enum's
// order, and qstrdup is used because QTest frees the string with delete[].
char* toString(Wynik w)
{
    static const char* const nazwy[] = {"Ok", "BrakPlikow", "ZleHaslo", "Blad"};
    return qstrdup(nazwy[int(w)]);
}
} // namespace trelix::kopia

using namespace trelix::kopia;

// Lets Wynik be a column type in the _data functions.
Q_DECLARE_METATYPE(trelix::kopia::Wynik)

namespace {

// A file that cannot be opened gives the marker "<brak pliku>", so a comparison with real contents
// fails instead of matching empty data.
QByteArray czytaj(const QString& sciezka)
{
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak pliku>");
}

// Truncate makes a shorter write replace old contents; a failed check returns from this helper
// only, and the caller goes on.
void zapisz(const QString& sciezka, const QByteArray& dane)
{
    QFile f(sciezka);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(sciezka));
    QCOMPARE(f.write(dane), dane.size());
}

// Every folder and file under `korzen` with the contents of the files: two
// equal snapshots mean nothing was added, removed or changed.
QMap<QString, QByteArray> stan(const QString& korzen)
{
    // Hidden and system entries are included, so a leftover temporary file also changes the
    // snapshot.
    QMap<QString, QByteArray> wynik;
    QDirIterator it(korzen, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // Keys are paths relative to the root, so snapshots taken before and after an operation
        // compare directly.
        wynik.insert(QDir(korzen).relativeFilePath(p),
                     it.fileInfo().isDir() ? QByteArray("<folder>") : czytaj(p));
    }
    return wynik;
}

QStringList zawartosc(const QString& folder)
{
    // Top-level names only, sorted by QDir's default order, as the expected lists are written.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

struct Proces {
    // -1 when the program did not finish within the time limit or did not exit normally.
    int kod = -1;
    QByteArray wyjscie;
};

Proces uruchom(const QString& program, const QStringList& argumenty)
{
    QProcess p;
    p.start(program, argumenty);
    Proces w;
    // Sixty seconds, then the result stays at -1 with no output read.
    if (!p.waitForFinished(60000))
        return w;
    w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    w.wyjscie = p.readAllStandardOutput();
    return w;
}

// An archive made with libzip, one entry per name, each deflated and
// encrypted with `szyfr` (ZIP_EM_NONE: not encrypted).
struct WpisZip {
    QByteArray nazwa;
    QByteArray dane;
    // Traditional encryption unless an entry says otherwise, so entries given only a name and data
    // are encrypted.
    zip_uint16_t szyfr = ZIP_EM_TRAD_PKWARE;
};

bool zrobZip(const QString& sciezka, const QList<WpisZip>& wpisy, const QByteArray& haslo)
{
    int kod = 0;
    zip_t* za = zip_open(QFile::encodeName(sciezka).constData(), ZIP_CREATE | ZIP_TRUNCATE, &kod);
    if (!za)
        return false;
    for (const WpisZip& w : wpisy) {
        // libzip does not own the buffer and reads it when the archive is closed, so each entry's
        // data must live until zip_close; the caller's list keeps it.
        zip_source_t* zs =
            zip_source_buffer(za, w.dane.constData(), zip_uint64_t(w.dane.size()), 0);
        const zip_int64_t i = zs ? zip_file_add(za, w.nazwa.constData(), zs, 0) : -1;
        // Any failing step discards the whole archive, so no partial file stays at the path.
        if (i < 0 || zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 0) < 0 ||
            (w.szyfr != ZIP_EM_NONE &&
             zip_file_set_encryption(za, zip_uint64_t(i), w.szyfr, haslo.constData()) < 0)) {
            qWarning() << zip_strerror(za);
            zip_discard(za);
            return false;
        }
    }
    // True only when closing wrote the archive.
    return zip_close(za) == 0;
}

// Whether `haslo` gets past the check of the encryption header of the
// archive's first entry: libzip opens the entry only then.
bool przechodziKontrole(const QString& archiwum, const QByteArray& haslo)
{
    int kod = 0;
    zip_t* za = zip_open(QFile::encodeName(archiwum).constData(), ZIP_RDONLY, &kod);
    if (!za)
        return false;
    // Opens entry 0 with the given password; libzip checks the encryption header there and gives
    // null when the check fails.
    zip_file_t* zf = zip_fopen_index_encrypted(za, 0, 0, haslo.constData());
    if (zf)
        zip_fclose(zf);
    zip_discard(za);
    return zf != nullptr;
}

// The calls of a progress function: within 0..1, never falling, ending at 1.
void sprawdzPostep(const QList<double>& wywolania)
{
    // An empty list fails: a progress function must be called at least once.
    QVERIFY(!wywolania.isEmpty());
    for (qsizetype i = 0; i < wywolania.size(); ++i) {
        QVERIFY2(wywolania[i] >= 0.0 && wywolania[i] <= 1.0,
                 qPrintable(QString::number(wywolania[i])));
        if (i > 0)
            QVERIFY2(wywolania[i] >= wywolania[i - 1], "progress went back");
    }
    QCOMPARE(wywolania.last(), 1.0);
}

} // namespace

class TestArchiwum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zapisIOdczyt();
    void archiwumInnegoNarzedzia_data();
    void archiwumInnegoNarzedzia();
    void odrzuconeArchiwum_data();
    void odrzuconeArchiwum();
    void haslaPrzechodzaceKontrole();
    void odczytTylkoWlasciwegoWpisu();
    void nieudanyOdczyt_data();
    void nieudanyOdczyt();
    void zapisZastepujeArchiwumTylkoDoOdczytu();
    void nieudanyZapis_data();
    void nieudanyZapis();
    void wyjatekZPostepu();

private:
    // Shared by all slots; holds the image the whole run uses.
    QTemporaryDir m_dir;
    QString m_obraz;
    QByteArray m_dane;
};

void TestArchiwum::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // About 1 MB: blocks of noise (which deflate cannot shrink) between runs
    // of text (which it can), like a database image.
    QRandomGenerator los(20240213);
    // The loop stops after the block that crosses 1 MB, so the image is somewhat larger than that.
    for (int blok = 0; m_dane.size() < 1024 * 1024; ++blok) {
        QByteArray szum(16 * 1024, Qt::Uninitialized);
        // Fills by 32-bit words: 16 KiB / 4 gives 4096 words.
        los.fillRange(reinterpret_cast<quint32*>(szum.data()), szum.size() / 4);
        m_dane += szum;
        for (int i = 0; i < 200; ++i)
            m_dane += QByteArrayLiteral("INSERT INTO DIM (NAZWISKO, MIASTO) VALUES ('Kowalski', "
                                        "'Łódź') /* ") +
                      QByteArray::number(blok * 1000 + i) + " */\n";
    }
    m_obraz = m_dir.filePath(QStringLiteral("baza.fbk"));
    zapisz(m_obraz, m_dane);
}

void TestArchiwum::zapisIOdczyt()
{
    QTemporaryDir tmp;
    const QString archiwum = tmp.filePath(QStringLiteral("kopia.zip"));
    QList<double> postep;
    QString blad;
    QCOMPARE(zapiszArchiwum(
                 m_obraz, archiwum, kHasloArchiwum, [&](double c) { postep << c; }, &blad),
             Wynik::Ok);
    QVERIFY2(blad.isEmpty(), qPrintable(blad));
    sprawdzPostep(postep);
    // Only the archive is in the folder: no temporary file is left after saving.
    QCOMPARE(zawartosc(tmp.path()), QStringList{QStringLiteral("kopia.zip")});

    // Other tools see the one entry and open it with the password.
    const Proces lista = uruchom(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archiwum});
    QCOMPARE(lista.kod, 0);
    QCOMPARE(lista.wyjscie, QByteArray("Trelix.fdk\n"));
    // -p writes the entry to standard output, which must equal the image byte for byte.
    const Proces wypakuj =
        uruchom(QStringLiteral("unzip"), {QStringLiteral("-P"), QString::fromLatin1(kHasloArchiwum),
                                          QStringLiteral("-p"), archiwum, kNazwaObrazu});
    QCOMPARE(wypakuj.kod, 0);
    QVERIFY(wypakuj.wyjscie == m_dane);

    // Deflated and encrypted the traditional way, as promised to those tools.
    int kod = 0;
    zip_t* za = zip_open(QFile::encodeName(archiwum).constData(), ZIP_RDONLY, &kod);
    QVERIFY(za);
    zip_stat_t st;
    QCOMPARE(zip_stat_index(za, 0, 0, &st), 0);
    zip_discard(za);
    QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
    QCOMPARE(st.encryption_method, zip_uint16_t(ZIP_EM_TRAD_PKWARE));
    // The compressed size below the full size shows deflate shrank the text runs.
    QVERIFY(st.comp_size < st.size);

    // Restoring replaces an older, read-only image in the folder.
    const QString cel = tmp.filePath(QStringLiteral("cel"));
    QVERIFY(QDir().mkpath(cel));
    const QString odtworzony = QDir(cel).filePath(kNazwaObrazu);
    zapisz(odtworzony, "poprzedni obraz");
    // The older image is read-only, so restoring must replace it instead of writing into it.
    QVERIFY(QFile::setPermissions(odtworzony, QFileDevice::ReadOwner));
    postep.clear();
    QCOMPARE(rozpakujObraz(
                 archiwum, kHasloArchiwum, cel, [&](double c) { postep << c; }, &blad),
             Wynik::Ok);
    sprawdzPostep(postep);
    QCOMPARE(zawartosc(cel), QStringList{kNazwaObrazu});
    QVERIFY(czytaj(odtworzony) == m_dane);
}

void TestArchiwum::archiwumInnegoNarzedzia_data()
{
    // -1 builds the archive with the zip command; the other rows let libzip write AES.
    QTest::addColumn<int>("szyfr"); // -1: Info-ZIP's zip

    QTest::newRow("zip -P") << -1;
    QTest::newRow("AES-128") << int(ZIP_EM_AES_128);
    QTest::newRow("AES-192") << int(ZIP_EM_AES_192);
    QTest::newRow("AES-256") << int(ZIP_EM_AES_256);
}

void TestArchiwum::archiwumInnegoNarzedzia()
{
    QFETCH(int, szyfr);
    QTemporaryDir tmp;
    const QString archiwum = tmp.filePath(QStringLiteral("obce.zip"));
    if (szyfr < 0) {
        const QString obraz = tmp.filePath(kNazwaObrazu);
        QVERIFY(QFile::copy(m_obraz, obraz));
        // -j stores the file without its folder, so the entry's name is the image's name alone.
        QCOMPARE(uruchom(QStringLiteral("zip"),
                         {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
                          QString::fromLatin1(kHasloArchiwum), archiwum, obraz})
                     .kod,
                 0);
        QVERIFY(QFile::remove(obraz));
    } else {
        // Skips only when this libzip cannot write the method; reading it is still expected from
        // rozpakujObraz.
        if (!zip_encryption_method_supported(zip_uint16_t(szyfr), 1))
            QSKIP("this libzip cannot write AES");
        QVERIFY(zrobZip(archiwum, {{kNazwaObrazu.toUtf8(), m_dane, zip_uint16_t(szyfr)}},
                        kHasloArchiwum));
    }

    const QString cel = tmp.filePath(QStringLiteral("cel"));
    QVERIFY(QDir().mkpath(cel));
    QString blad;
    QCOMPARE(rozpakujObraz(archiwum, kHasloArchiwum, cel, {}, &blad), Wynik::Ok);
    QCOMPARE(zawartosc(cel), QStringList{kNazwaObrazu});
    QVERIFY(czytaj(QDir(cel).filePath(kNazwaObrazu)) == m_dane);
}

void TestArchiwum::odrzuconeArchiwum_data()
{
    QTest::addColumn<QByteArray>("archiwum");
    QTest::addColumn<Wynik>("oczekiwany");

    // Each row's archive is built in this one file and its bytes are copied into the row before
    // the next row overwrites it.
    const QString roboczy = m_dir.filePath(QStringLiteral("robocze.zip"));
    const QByteArray obraz = kNazwaObrazu.toUtf8();
    auto zLibzip = [&](const QList<WpisZip>& wpisy, const QByteArray& haslo = kHasloArchiwum) {
        // Aborts the whole run, since a check in this lambda could not stop the data function.
        if (!zrobZip(roboczy, wpisy, haslo))
            qFatal("libzip could not make a test archive");
        return czytaj(roboczy);
    };

    // The right format but another password, so the check must fail at the password.
    QVERIFY(zapiszArchiwum(m_obraz, roboczy, "InneHaslo1!", {}) == Wynik::Ok);
    const QByteArray inneHaslo = czytaj(roboczy);
    QTest::newRow("inne hasło") << inneHaslo << Wynik::ZleHaslo;
    // The AES row exists only when this libzip can write AES-256.
    if (zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        QTest::newRow("inne hasło, AES-256")
            << zLibzip({{obraz, m_dane, ZIP_EM_AES_256}}, "InneHaslo1!") << Wynik::ZleHaslo;

    QTest::newRow("nie zip") << QByteArray("Kopia bazy z dnia 2024-02-13\r\n").repeated(100)
                             << Wynik::BrakPlikow;
    QTest::newRow("pusty plik") << QByteArray() << Wynik::BrakPlikow;
    // The end-of-central-directory record alone: what a zip with no entries is.
    QTest::newRow("pusty zip") << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')
                               << Wynik::BrakPlikow;
    QVERIFY(zapiszArchiwum(m_obraz, roboczy, kHasloArchiwum, {}) == Wynik::Ok);
    // The first 300 KiB of an archive of about 1 MB, so its end is missing.
    QTest::newRow("ucięte archiwum") << czytaj(roboczy).left(300 * 1024) << Wynik::BrakPlikow;

    // Entries that merely resemble the image, encrypted with the right
    // password: taking any of them would write where nothing may be written.
    const QByteArray poza = QFile::encodeName(m_dir.filePath(QStringLiteral("poza/Trelix.fdk")));
    QTest::newRow("../Trelix.fdk") << zLibzip({{"../Trelix.fdk", m_dane}}) << Wynik::BrakPlikow;
    QTest::newRow("../../Trelix.fdk")
        << zLibzip({{"../../Trelix.fdk", m_dane}}) << Wynik::BrakPlikow;
    QTest::newRow("x/Trelix.fdk") << zLibzip({{"x/Trelix.fdk", m_dane}}) << Wynik::BrakPlikow;
    QTest::newRow("ścieżka bezwzględna") << zLibzip({{poza, m_dane}}) << Wynik::BrakPlikow;
    // A backslash form of "../", which some tools treat as a folder separator.
    QTest::newRow("..\\Trelix.fdk") << zLibzip({{"..\\Trelix.fdk", m_dane}}) << Wynik::BrakPlikow;
    // The name differs only in case, which does not count as the image.
    QTest::newRow("trelix.fdk") << zLibzip({{"trelix.fdk", m_dane}}) << Wynik::BrakPlikow;
    // An unencrypted folder entry carrying the image's name.
    QTest::newRow("folder Trelix.fdk/")
        << zLibzip({{"Trelix.fdk/", {}, ZIP_EM_NONE}}) << Wynik::BrakPlikow;

    // Which of two is the image cannot be known.
    const Proces python = uruchom(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, warnings, zipfile\n"
                        "warnings.simplefilter('ignore')\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                        "    z.writestr('Trelix.fdk', b'pierwszy')\n"
                        "    z.writestr('Trelix.fdk', b'drugi')\n"),
         roboczy});
    QCOMPARE(python.kod, 0);
    QTest::newRow("dwa wpisy Trelix.fdk") << czytaj(roboczy) << Wynik::Blad;

    // Damage inside the deflated data: in an encrypted entry it cannot be
    // told from a wrong password; in a plain one it is damage.
    QByteArray zaszyfrowane = zLibzip({{obraz, m_dane}});
    // Flips one bit in the middle of the archive, inside the compressed data.
    zaszyfrowane[zaszyfrowane.size() / 2] = char(zaszyfrowane[zaszyfrowane.size() / 2] ^ 0x20);
    QTest::newRow("uszkodzone dane, zaszyfrowane") << zaszyfrowane << Wynik::ZleHaslo;
    QByteArray jawne = zLibzip({{obraz, m_dane, ZIP_EM_NONE}});
    jawne[jawne.size() / 2] = char(jawne[jawne.size() / 2] ^ 0x20);
    QTest::newRow("uszkodzone dane, jawne") << jawne << Wynik::Blad;
    // The working file goes, so m_dir holds no archive when the rows run.
    QVERIFY(QFile::remove(roboczy));
}

void TestArchiwum::odrzuconeArchiwum()
{
    QFETCH(QByteArray, archiwum);
    QFETCH(Wynik, oczekiwany);

    QTemporaryDir tmp;
    const QString plik = tmp.filePath(QStringLiteral("kopia.zip"));
    zapisz(plik, archiwum);
    // The folder sits deep enough for "../../Trelix.fdk" to stay inside the
    // temporary folder, and holds the image of an earlier restore.
    const QString cel = tmp.filePath(QStringLiteral("a/b/cel"));
    QVERIFY(QDir().mkpath(cel));
    zapisz(QDir(cel).filePath(kNazwaObrazu), "poprzedni obraz");
    const auto przed = stan(tmp.path());

    QString blad;
    QCOMPARE(rozpakujObraz(plik, kHasloArchiwum, cel, {}, &blad), oczekiwany);
    // Every refusal explains itself; a wrong password gets one fixed text that does not tell it
    // from a foreign archive.
    QVERIFY(!blad.isEmpty());
    if (oczekiwany == Wynik::ZleHaslo)
        QCOMPARE(blad, QStringLiteral("To nie jest prawidłowe archiwum Trelix"));
    // Nothing in the folder changed, the earlier image included.
    QCOMPARE(stan(tmp.path()), przed);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("poza/Trelix.fdk"))));
    QVERIFY(!QFile::exists(m_dir.filePath(kNazwaObrazu)));
}

// About one wrong password in 256 gets past the one check byte of
// traditional encryption; only the inflating or the CRC of the whole entry
// then shows it wrong. Each such password, and every other, must be refused
// with nothing written.
void TestArchiwum::haslaPrzechodzaceKontrole()
{
    QTemporaryDir tmp;
    const QString archiwum = tmp.filePath(QStringLiteral("kopia.zip"));
    QCOMPARE(zapiszArchiwum(m_obraz, archiwum, kHasloArchiwum, {}), Wynik::Ok);
    const QString cel = tmp.filePath(QStringLiteral("cel"));
    QVERIFY(QDir().mkpath(cel));

    // A fixed seed makes the same passwords come up on every run.
    QRandomGenerator los(7);
    int przeszlo = 0;
    // At about one in 256, 4000 tries give some 15 passwords past the check on average; the loop
    // stops after three.
    for (int proba = 0; proba < 4000 && przeszlo < 3; ++proba) {
        QByteArray haslo;
        for (int i = 0; i < 10; ++i)
            haslo += char('!' + los.bounded(94));
        if (haslo == kHasloArchiwum)
            continue;
        const bool kontrola = przechodziKontrole(archiwum, haslo);
        przeszlo += kontrola;
        QString blad;
        const Wynik w = rozpakujObraz(archiwum, haslo, cel, {}, &blad);
        QVERIFY2(w == Wynik::ZleHaslo,
                 qPrintable(QStringLiteral("%1 (kontrola %2): %3")
                                .arg(QString::fromLatin1(haslo), kontrola ? "tak" : "nie", blad)));
        // The folder stays empty after each refused password, so no partial image is left.
        QVERIFY2(zawartosc(cel).isEmpty(), haslo.constData());
    }
    QVERIFY2(przeszlo > 0, "no wrong password got past the check byte");
}

void TestArchiwum::odczytTylkoWlasciwegoWpisu()
{
    QTemporaryDir tmp;
    const QString archiwum = tmp.filePath(QStringLiteral("kopia.zip"));
    // Only the top-level entry named exactly as the image counts; the others, one unencrypted,
    // must be skipped.
    QVERIFY(zrobZip(archiwum,
                    {{"x/Trelix.fdk", "obraz w folderze"},
                     {"../Trelix.fdk", "obraz poza folderem"},
                     {"../inny.txt", "poza folderem"},
                     {"Trelix.fdk", m_dane},
                     {"czytaj.txt", "inny plik", ZIP_EM_NONE}},
                    kHasloArchiwum));
    const QString cel = tmp.filePath(QStringLiteral("a/cel"));
    QVERIFY(QDir().mkpath(cel));

    QCOMPARE(rozpakujObraz(archiwum, kHasloArchiwum, cel, {}), Wynik::Ok);
    QCOMPARE(zawartosc(cel), QStringList{kNazwaObrazu});
    QVERIFY(czytaj(QDir(cel).filePath(kNazwaObrazu)) == m_dane);
    // Nothing was written beside the folder for restoring or above it.
    QCOMPARE(zawartosc(tmp.filePath(QStringLiteral("a"))), QStringList{QStringLiteral("cel")});
    QCOMPARE(zawartosc(tmp.path()),
             (QStringList{QStringLiteral("a"), QStringLiteral("kopia.zip")}));
}

void TestArchiwum::nieudanyOdczyt_data()
{
    QTest::addColumn<QString>("archiwum"); // relative to the test's folder
    QTest::addColumn<QString>("cel");

    QTest::newRow("brak archiwum") << "brak.zip"
                                   << "cel";
    QTest::newRow("brak folderu") << "kopia.zip"
                                  << "brak";
    // A folder given where the archive should be.
    QTest::newRow("folder zamiast archiwum") << "cel"
                                             << "cel";
    // The image cannot take the place of a folder of its name: the
    // extracted data must not stay behind under a temporary name.
    QTest::newRow("Trelix.fdk jest folderem") << "kopia.zip"
                                              << "zajety";
}

void TestArchiwum::nieudanyOdczyt()
{
    QFETCH(QString, archiwum);
    QFETCH(QString, cel);

    QTemporaryDir tmp;
    QCOMPARE(zapiszArchiwum(m_obraz, tmp.filePath(QStringLiteral("kopia.zip")), kHasloArchiwum, {}),
             Wynik::Ok);
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("cel"))));
    // zajety holds a folder named like the image, with a file in it, so the image cannot take its
    // place.
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("zajety/Trelix.fdk"))));
    zapisz(tmp.filePath(QStringLiteral("zajety/Trelix.fdk/plik")), "zawartość");
    // Snapshot of the whole folder: a failed restore must leave it exactly as it was.
    const auto przed = stan(tmp.path());

    QString blad;
    QCOMPARE(rozpakujObraz(tmp.filePath(archiwum), kHasloArchiwum, tmp.filePath(cel), {}, &blad),
             Wynik::Blad);
    QVERIFY(!blad.isEmpty());
    QCOMPARE(stan(tmp.path()), przed);
}

void TestArchiwum::zapisZastepujeArchiwumTylkoDoOdczytu()
{
    QTemporaryDir tmp;
    const QString archiwum = tmp.filePath(QStringLiteral("kopia.zip"));
    zapisz(archiwum, "stara kopia");
    // The old archive is read-only, yet saving must still replace it.
    QVERIFY(QFile::setPermissions(archiwum, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    QString blad;
    QCOMPARE(zapiszArchiwum(m_obraz, archiwum, kHasloArchiwum, {}, &blad), Wynik::Ok);
    // The only file is the new archive: no temporary file is left beside it.
    QCOMPARE(zawartosc(tmp.path()), QStringList{QStringLiteral("kopia.zip")});
    const QString cel = tmp.filePath(QStringLiteral("cel"));
    QVERIFY(QDir().mkpath(cel));
    QCOMPARE(rozpakujObraz(archiwum, kHasloArchiwum, cel, {}), Wynik::Ok);
    QVERIFY(czytaj(QDir(cel).filePath(kNazwaObrazu)) == m_dane);
}

void TestArchiwum::nieudanyZapis_data()
{
    QTest::addColumn<QString>("obraz");    // relative to the test's folder; empty: the fixture
    QTest::addColumn<QString>("archiwum"); // relative to the test's folder
    QTest::addColumn<QByteArray>("haslo");
    QTest::addColumn<bool>("folderTylkoDoOdczytu");

    const QByteArray h = kHasloArchiwum;
    QTest::newRow("brak folderu") << QString() << "brak/kopia.zip" << h << false;
    QTest::newRow("plik zamiast folderu") << QString() << "plik/kopia.zip" << h << false;
    // The folder itself loses write permission, set below.
    QTest::newRow("folder tylko do odczytu") << QString() << "kopie/kopia.zip" << h << true;
    // Written whole, then the rename fails: the temporary file must go.
    QTest::newRow("folder zamiast archiwum") << QString() << "kopie/folder.zip" << h << false;
    QTest::newRow("brak obrazu") << "brak.fbk"
                                 << "kopie/kopia.zip" << h << false;
    // An empty image file must be refused, not packed.
    QTest::newRow("pusty obraz") << "pusty.fbk"
                                 << "kopie/kopia.zip" << h << false;
    // An empty password must be refused.
    QTest::newRow("bez hasła") << QString() << "kopie/kopia.zip" << QByteArray() << false;
}

void TestArchiwum::nieudanyZapis()
{
    QFETCH(QString, obraz);
    QFETCH(QString, archiwum);
    QFETCH(QByteArray, haslo);
    QFETCH(bool, folderTylkoDoOdczytu);

    QTemporaryDir tmp;
    const QString kopie = tmp.filePath(QStringLiteral("kopie"));
    QVERIFY(QDir().mkpath(kopie));
    zapisz(tmp.filePath(QStringLiteral("kopie/kopia.zip")), "poprzednia kopia");
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("kopie/folder.zip"))));
    zapisz(tmp.filePath(QStringLiteral("kopie/folder.zip/plik")), "zawartość");
    zapisz(tmp.filePath(QStringLiteral("plik")), "zwykły plik");
    zapisz(tmp.filePath(QStringLiteral("pusty.fbk")), {});
    if (folderTylkoDoOdczytu) {
        // Read and enter only, no write; a trial file shows whether that binds this user.
        QVERIFY(QFile::setPermissions(kopie, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile proba(tmp.filePath(QStringLiteral("kopie/proba")));
        if (proba.open(QIODevice::WriteOnly)) {
            proba.remove();
            QFile::setPermissions(kopie, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
            QSKIP("permissions do not bind this user (root)");
        }
    }
    const auto przed = stan(tmp.path());

    QString blad;
    const Wynik w = zapiszArchiwum(obraz.isEmpty() ? m_obraz : tmp.filePath(obraz),
                                   tmp.filePath(archiwum), haslo, {}, &blad);
    // Write permission comes back before any check, so a failed comparison still leaves the folder
    // removable.
    if (folderTylkoDoOdczytu)
        QFile::setPermissions(kopie, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
    QCOMPARE(w, Wynik::Blad);
    QVERIFY(!blad.isEmpty());
    // The earlier archive, the folder named like an archive and all other files are unchanged.
    QCOMPARE(stan(tmp.path()), przed);
}

// A progress function that throws stops the work; the exception reaches the
// caller (not through libzip's C code) and nothing is left half done.
void TestArchiwum::wyjatekZPostepu()
{
    QTemporaryDir tmp;
    const QString archiwum = tmp.filePath(QStringLiteral("kopia.zip"));
    QCOMPARE(zapiszArchiwum(m_obraz, archiwum, kHasloArchiwum, {}), Wynik::Ok);
    const QString cel = tmp.filePath(QStringLiteral("cel"));
    QVERIFY(QDir().mkpath(cel));
    const auto przed = stan(tmp.path());
    const Postep przerwij = [](double c) {
        // Some progress is reported first, so the throw comes in the middle of the work.
        if (c > 0.3)
            throw std::runtime_error("przerwano");
    };

    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             zapiszArchiwum(m_obraz, archiwum, kHasloArchiwum, przerwij));
    // The archive saved before is still as it was, so the interrupted save replaced nothing.
    QCOMPARE(stan(tmp.path()), przed);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             rozpakujObraz(archiwum, kHasloArchiwum, cel, przerwij));
    // The interrupted restore left the folder for restoring empty and everything else unchanged.
    QCOMPARE(stan(tmp.path()), przed);
}

QTEST_GUILESS_MAIN(TestArchiwum)
#include "tst_archiwum.moc"
