#include "Archiwum.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace trelix::kopia {

namespace {

constexpr qint64 kPorcja = 256 * 1024;

QString natywna(const QString& sciezka)
{
    return QDir::toNativeSeparators(sciezka);
}

QString komunikatZleHaslo()
{
    return QStringLiteral("To nie jest prawidłowe archiwum Trelix");
}

// Hands the progress to the caller's function: within 0..1, growing, each
// value once. An exception thrown by the function is kept, so that it does
// not cross libzip's C code, and rethrown by rzucJesliTrzeba().
class Sprawozdanie
{
public:
    explicit Sprawozdanie(const Postep& postep) : m_postep(postep) {}

    void zglos(double czesc)
    {
        if (!m_postep || m_wyjatek || std::isnan(czesc))
            return;
        czesc = std::clamp(czesc, 0.0, 1.0);
        if (czesc <= m_ostatni)
            return;
        m_ostatni = czesc;
        try {
            m_postep(czesc);
        } catch (...) {
            m_wyjatek = std::current_exception();
        }
    }
    bool przerwane() const { return bool(m_wyjatek); }
    void rzucJesliTrzeba() const
    {
        if (m_wyjatek)
            std::rethrow_exception(m_wyjatek);
    }

    // libzip's progress of writing; the last step, the rename, brings 1.
    static void zZip(zip_t*, double czesc, void* ud)
    {
        static_cast<Sprawozdanie*>(ud)->zglos(0.99 * czesc);
    }
    static int przerwijZip(zip_t*, void* ud)
    {
        return static_cast<const Sprawozdanie*>(ud)->przerwane() ? 1 : 0;
    }

private:
    const Postep& m_postep;
    double m_ostatni = -1.0;
    std::exception_ptr m_wyjatek;
};

// A libzip data source on Qt files, so that any file name works on every
// system and a failure carries the system's reason. Reading comes from
// `odczyt` (read as empty when there is none) and writing goes to `zapis`
// (the temporary file of a new archive). The files stay the caller's:
// libzip's free does nothing, so the object must outlive the source.
class ZrodloPliku
{
public:
    ZrodloPliku(QFile* odczyt, QFile* zapis) : m_odczyt(odczyt), m_zapis(zapis)
    {
        zip_error_init(&m_blad);
    }
    ~ZrodloPliku() { zip_error_fini(&m_blad); }
    ZrodloPliku(const ZrodloPliku&) = delete;
    ZrodloPliku& operator=(const ZrodloPliku&) = delete;

    zip_source_t* utworz(zip_error_t* blad)
    {
        return zip_source_function_create(&ZrodloPliku::wywolanie, this, blad);
    }
    // Qt's description of the first failure of reading or writing, if any.
    const QString& bladWeWy() const { return m_bladWeWy; }

private:
    static zip_int64_t wywolanie(void* ud, void* dane, zip_uint64_t dlugosc, zip_source_cmd_t cmd)
    {
        return static_cast<ZrodloPliku*>(ud)->obsluz(dane, dlugosc, cmd);
    }

    zip_int64_t porazka(int kod, const QFile* plik)
    {
        if (plik && m_bladWeWy.isEmpty())
            m_bladWeWy = plik->errorString();
        zip_error_set(&m_blad, kod, 0);
        return -1;
    }

    zip_int64_t obsluz(void* dane, zip_uint64_t dlugosc, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            if (m_odczyt && !m_odczyt->seek(0))
                return porazka(ZIP_ER_SEEK, m_odczyt);
            return 0;
        case ZIP_SOURCE_READ: {
            if (!m_odczyt)
                return 0;
            const qint64 n = m_odczyt->read(static_cast<char*>(dane),
                                            qint64(std::min<zip_uint64_t>(dlugosc, 1u << 30)));
            return n < 0 ? porazka(ZIP_ER_READ, m_odczyt) : n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, dane, dlugosc, &m_blad);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = m_odczyt ? zip_uint64_t(m_odczyt->size()) : 0;
            const QDateTime czas =
                m_odczyt ? QFileInfo(*m_odczyt).lastModified() : QDateTime::currentDateTime();
            st->mtime = time_t(czas.toSecsSinceEpoch());
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*st);
        }
        case ZIP_SOURCE_SEEK: {
            const qint64 pozycja = m_odczyt ? m_odczyt->pos() : 0;
            const qint64 rozmiar = m_odczyt ? m_odczyt->size() : 0;
            const zip_int64_t nowa = zip_source_seek_compute_offset(
                zip_uint64_t(pozycja), zip_uint64_t(rozmiar), dane, dlugosc, &m_blad);
            if (nowa < 0)
                return -1;
            if (m_odczyt && !m_odczyt->seek(nowa))
                return porazka(ZIP_ER_SEEK, m_odczyt);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return m_odczyt ? m_odczyt->pos() : 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            if (!m_zapis->resize(0) || !m_zapis->seek(0))
                return porazka(ZIP_ER_WRITE, m_zapis);
            return 0;
        case ZIP_SOURCE_WRITE: {
            const qint64 n = qint64(dlugosc);
            return m_zapis->write(static_cast<const char*>(dane), n) == n
                       ? n
                       : porazka(ZIP_ER_WRITE, m_zapis);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t nowa = zip_source_seek_compute_offset(zip_uint64_t(m_zapis->pos()),
                                                                    zip_uint64_t(m_zapis->size()),
                                                                    dane, dlugosc, &m_blad);
            if (nowa < 0)
                return -1;
            if (!m_zapis->seek(nowa))
                return porazka(ZIP_ER_SEEK, m_zapis);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return m_zapis->pos();
        case ZIP_SOURCE_COMMIT_WRITE:
            if (!m_zapis->flush())
                return porazka(ZIP_ER_WRITE, m_zapis);
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
            // The temporary file is removed by its owner.
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_blad, dane, dlugosc);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS: {
            zip_int64_t polecenia = zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, zip_source_cmd_t(-1));
            if (m_zapis)
                polecenia |= zip_source_make_command_bitmap(
                    ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                    ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                    ZIP_SOURCE_REMOVE, zip_source_cmd_t(-1));
            return polecenia;
        }
        default:
            zip_error_set(&m_blad, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    QFile* m_odczyt;
    QFile* m_zapis;
    zip_error_t m_blad;
    QString m_bladWeWy;
};

struct ZamknijArchiwum {
    void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZamknijWpis {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using Archiwum = std::unique_ptr<zip_t, ZamknijArchiwum>;
using Wpis = std::unique_ptr<zip_file_t, ZamknijWpis>;

// libzip's description of an error, or the file's own reason when the
// error came from reading or writing a file.
QString opis(const zip_error_t* blad, const ZrodloPliku& zrodlo)
{
    if (!zrodlo.bladWeWy().isEmpty())
        return zrodlo.bladWeWy();
    zip_error_t kopia;
    zip_error_init(&kopia);
    zip_error_set(&kopia, zip_error_code_zip(blad), zip_error_code_system(blad));
    const QString tekst = QString::fromLocal8Bit(zip_error_strerror(&kopia));
    zip_error_fini(&kopia);
    return tekst;
}

// libzip's description of an error code.
QString opisKodu(int kod)
{
    zip_error_t e;
    zip_error_init_with_code(&e, kod);
    const QString tekst = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return tekst;
}

// Moves `z` over `na` in the same folder. A read-only `na` is replaced too:
// where the system refuses that (Windows), the file's write permission is
// added for the move and given back if the move still fails.
bool zastap(const QString& z, const QString& na, QString* powod)
{
    namespace fs = std::filesystem;
    const fs::path zrodlo = QFileInfo(z).filesystemAbsoluteFilePath();
    const fs::path cel = QFileInfo(na).filesystemAbsoluteFilePath();
    std::error_code ec;
    fs::rename(zrodlo, cel, ec);
    if (!ec)
        return true;
    const QFileInfo info(na);
    if (info.isFile() && !info.isWritable()) {
        const QFileDevice::Permissions prawa = info.permissions();
        if (QFile::setPermissions(na, prawa | QFileDevice::WriteOwner | QFileDevice::WriteUser)) {
            std::error_code ponownie;
            fs::rename(zrodlo, cel, ponownie);
            if (!ponownie)
                return true;
            QFile::setPermissions(na, prawa);
        }
    }
    *powod = QString::fromLocal8Bit(ec.message());
    return false;
}

// A file written under a temporary name beside its destination
// ("<destination>.<random>"), created new (never an existing file), and
// removed again unless it took the destination's place.
class PlikTymczasowy
{
public:
    explicit PlikTymczasowy(const QString& cel) : m_cel(cel) {}
    ~PlikTymczasowy()
    {
        if (m_otwarty && !m_naMiejscu) {
            m_plik.close();
            QFile::remove(m_plik.fileName());
        }
    }
    PlikTymczasowy(const PlikTymczasowy&) = delete;
    PlikTymczasowy& operator=(const PlikTymczasowy&) = delete;

    bool otworz()
    {
        for (int proba = 0; proba < 20 && !m_otwarty; ++proba) {
            m_plik.setFileName(m_cel + QLatin1Char('.') +
                               QString::number(QRandomGenerator::global()->generate(), 36)
                                   .rightJustified(7, u'0'));
            m_otwarty = m_plik.open(QIODevice::ReadWrite | QIODevice::NewOnly);
            if (!m_otwarty && !QFileInfo::exists(m_plik.fileName()))
                break; // not a clash of names: the folder refuses
        }
        return m_otwarty;
    }
    QFile& plik() { return m_plik; }

    // Puts the written file in the destination's place: its contents reach
    // the disk first, so that the rename never publishes a file still only
    // in memory.
    bool podmien(QString* powod)
    {
        bool naDysku = m_plik.flush();
#ifdef Q_OS_WIN
        naDysku = naDysku && _commit(m_plik.handle()) == 0;
#else
        naDysku = naDysku && ::fsync(m_plik.handle()) == 0;
#endif
        if (!naDysku) {
            *powod = m_plik.errorString();
            return false;
        }
        m_plik.close();
        m_naMiejscu = zastap(m_plik.fileName(), m_cel, powod);
        return m_naMiejscu;
    }

private:
    QString m_cel;
    QFile m_plik;
    bool m_otwarty = false;
    bool m_naMiejscu = false;
};

// True for the errors that come from the data of an entry — what a wrong
// password that got past the check byte produces — rather than from the
// system or from a method the library cannot handle.
bool bladDanych(int kod, const ZrodloPliku& zrodlo)
{
    if (!zrodlo.bladWeWy().isEmpty())
        return false;
    switch (kod) {
    case ZIP_ER_MEMORY:
    case ZIP_ER_INTERNAL:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return false;
    default:
        return true;
    }
}

} // namespace

Wynik zapiszArchiwum(const QString& obraz, const QString& archiwum, const QByteArray& haslo,
                     const Postep& postep, QString* blad)
{
    auto porazka = [&](const QString& tekst) {
        if (blad)
            *blad = tekst;
        return Wynik::Blad;
    };
    auto nieZapisano = [&](const QString& powod) {
        return QStringLiteral("Nie zapisano archiwum %1: %2").arg(natywna(archiwum), powod);
    };

    if (haslo.isEmpty())
        return porazka(nieZapisano(QStringLiteral("brak hasła")));
    QFile wejscie(obraz);
    if (!QFileInfo(obraz).isFile())
        return porazka(nieZapisano(QStringLiteral("brak pliku %1").arg(natywna(obraz))));
    if (!wejscie.open(QIODevice::ReadOnly))
        return porazka(nieZapisano(QStringLiteral("nie można odczytać pliku %1 (%2)")
                                       .arg(natywna(obraz), wejscie.errorString())));
    // An empty image is never a database: it must not replace a good backup.
    if (wejscie.size() == 0)
        return porazka(nieZapisano(QStringLiteral("plik %1 jest pusty").arg(natywna(obraz))));

    PlikTymczasowy tymczasowy(archiwum);
    if (!tymczasowy.otworz())
        return porazka(nieZapisano(QStringLiteral("nie można utworzyć pliku w folderze %1 (%2)")
                                       .arg(natywna(QFileInfo(archiwum).absolutePath()),
                                            tymczasowy.plik().errorString())));

    ZrodloPliku zrodloObrazu(&wejscie, nullptr);
    ZrodloPliku zrodloArchiwum(nullptr, &tymczasowy.plik());
    zip_error_t zb;
    zip_error_init(&zb);
    std::unique_ptr<zip_error_t, decltype(&zip_error_fini)> zbStraz(&zb, &zip_error_fini);

    zip_source_t* zsArchiwum = zrodloArchiwum.utworz(&zb);
    if (!zsArchiwum)
        return porazka(nieZapisano(opis(&zb, zrodloArchiwum)));
    Archiwum za(zip_open_from_source(zsArchiwum, ZIP_CREATE | ZIP_TRUNCATE, &zb));
    if (!za) {
        zip_source_free(zsArchiwum);
        return porazka(nieZapisano(opis(&zb, zrodloArchiwum)));
    }

    zip_source_t* zsObraz = zrodloObrazu.utworz(&zb);
    if (!zsObraz)
        return porazka(nieZapisano(opis(&zb, zrodloObrazu)));
    const zip_int64_t indeks =
        zip_file_add(za.get(), kNazwaObrazu.toUtf8().constData(), zsObraz, ZIP_FL_ENC_UTF_8);
    if (indeks < 0) {
        zip_source_free(zsObraz);
        return porazka(nieZapisano(opis(zip_get_error(za.get()), zrodloObrazu)));
    }
    // Level 6 named: libzip's "default" here is its slowest level, three
    // times the time of zip for a few per cent of size.
    if (zip_set_file_compression(za.get(), zip_uint64_t(indeks), ZIP_CM_DEFLATE, 6) < 0 ||
        zip_file_set_encryption(za.get(), zip_uint64_t(indeks), ZIP_EM_TRAD_PKWARE,
                                haslo.constData()) < 0)
        return porazka(nieZapisano(opis(zip_get_error(za.get()), zrodloObrazu)));

    Sprawozdanie sprawozdanie(postep);
    sprawozdanie.zglos(0.0);
    sprawozdanie.rzucJesliTrzeba();
    zip_register_progress_callback_with_state(za.get(), 0.01, &Sprawozdanie::zZip, nullptr,
                                              &sprawozdanie);
    zip_register_cancel_callback_with_state(za.get(), &Sprawozdanie::przerwijZip, nullptr,
                                            &sprawozdanie);

    if (zip_close(za.get()) < 0) {
        sprawozdanie.rzucJesliTrzeba();
        const zip_error_t* zbz = zip_get_error(za.get());
        // Which file failed decides the reason: the image read or the archive written.
        const QString powod = !zrodloObrazu.bladWeWy().isEmpty()
                                  ? QStringLiteral("błąd odczytu pliku %1 (%2)")
                                        .arg(natywna(obraz), zrodloObrazu.bladWeWy())
                                  : opis(zbz, zrodloArchiwum);
        return porazka(nieZapisano(powod));
    }
    za.release(); // zip_close freed it
    sprawozdanie.rzucJesliTrzeba();

    QString powod;
    if (!tymczasowy.podmien(&powod))
        return porazka(nieZapisano(powod));

    sprawozdanie.zglos(1.0);
    sprawozdanie.rzucJesliTrzeba();
    return Wynik::Ok;
}

Wynik rozpakujObraz(const QString& archiwum, const QByteArray& haslo, const QString& folder,
                    const Postep& postep, QString* blad)
{
    auto wynik = [&](Wynik w, const QString& tekst) {
        if (blad)
            *blad = tekst;
        return w;
    };
    auto nieOdczytano = [&](const QString& powod) {
        return QStringLiteral("Nie odczytano archiwum %1: %2").arg(natywna(archiwum), powod);
    };

    if (!QFileInfo(folder).isDir())
        return wynik(Wynik::Blad, QStringLiteral("Brak folderu %1").arg(natywna(folder)));
    QFile wejscie(archiwum);
    if (!QFileInfo(archiwum).isFile())
        return wynik(Wynik::Blad, nieOdczytano(QStringLiteral("brak pliku")));
    if (!wejscie.open(QIODevice::ReadOnly))
        return wynik(Wynik::Blad, nieOdczytano(wejscie.errorString()));

    ZrodloPliku zrodlo(&wejscie, nullptr);
    zip_error_t zb;
    zip_error_init(&zb);
    std::unique_ptr<zip_error_t, decltype(&zip_error_fini)> zbStraz(&zb, &zip_error_fini);
    zip_source_t* zs = zrodlo.utworz(&zb);
    if (!zs)
        return wynik(Wynik::Blad, nieOdczytano(opis(&zb, zrodlo)));
    Archiwum za(zip_open_from_source(zs, ZIP_RDONLY, &zb));
    if (!za) {
        zip_source_free(zs);
        if (zip_error_code_zip(&zb) == ZIP_ER_NOZIP && zrodlo.bladWeWy().isEmpty())
            return wynik(Wynik::BrakPlikow,
                         QStringLiteral("Plik %1 nie jest archiwum zip").arg(natywna(archiwum)));
        return wynik(Wynik::Blad, nieOdczytano(opis(&zb, zrodlo)));
    }

    // The entry is found by its exact stored name; the name never makes the
    // path written, which is always `folder`/Trelix.fdk.
    const QByteArray nazwa = kNazwaObrazu.toUtf8();
    zip_int64_t indeks = -1;
    const zip_int64_t wpisow = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < wpisow; ++i) {
        const char* n = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!n || nazwa != n)
            continue;
        if (indeks >= 0)
            return wynik(
                Wynik::Blad,
                nieOdczytano(QStringLiteral("więcej niż jeden plik %1").arg(kNazwaObrazu)));
        indeks = i;
    }
    if (indeks < 0)
        return wynik(
            Wynik::BrakPlikow,
            QStringLiteral("W archiwum %1 nie ma pliku %2").arg(natywna(archiwum), kNazwaObrazu));

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), zip_uint64_t(indeks), 0, &st) < 0)
        return wynik(Wynik::Blad, nieOdczytano(opis(zip_get_error(za.get()), zrodlo)));
    const bool zaszyfrowany =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    const bool znanyRozmiar = st.valid & ZIP_STAT_SIZE;
    // What a failure of the entry's data means: a wrong password that got
    // past the check (or damage that cannot be told from it) in an
    // encrypted entry, damage in a plain one.
    auto bladWpisu = [&](int kod, const QString& tekst) {
        if (bladDanych(kod, zrodlo))
            return zaszyfrowany ? wynik(Wynik::ZleHaslo, komunikatZleHaslo())
                                : wynik(Wynik::Blad,
                                        nieOdczytano(QStringLiteral("archiwum jest uszkodzone")));
        return wynik(Wynik::Blad, nieOdczytano(tekst));
    };

    const QString cel = QDir(folder).filePath(kNazwaObrazu);
    PlikTymczasowy tymczasowy(cel);
    if (!tymczasowy.otworz())
        return wynik(Wynik::Blad, QStringLiteral("Nie można utworzyć pliku w folderze %1 (%2)")
                                      .arg(natywna(folder), tymczasowy.plik().errorString()));

    Sprawozdanie sprawozdanie(postep);
    sprawozdanie.zglos(0.0);
    sprawozdanie.rzucJesliTrzeba();

    Wpis wpis(zip_fopen_index_encrypted(za.get(), zip_uint64_t(indeks), 0,
                                        haslo.isEmpty() ? nullptr : haslo.constData()));
    if (!wpis) {
        const zip_error_t* e = zip_get_error(za.get());
        const int kod = zip_error_code_zip(e);
        if (kod == ZIP_ER_WRONGPASSWD || kod == ZIP_ER_NOPASSWD)
            return wynik(Wynik::ZleHaslo, komunikatZleHaslo());
        return bladWpisu(kod, opis(e, zrodlo));
    }

    QByteArray bufor(kPorcja, Qt::Uninitialized);
    zip_uint64_t razem = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(wpis.get(), bufor.data(), zip_uint64_t(bufor.size()));
        if (n < 0) {
            const zip_error_t* e = zip_file_get_error(wpis.get());
            return bladWpisu(zip_error_code_zip(e), opis(e, zrodlo));
        }
        if (n == 0)
            break;
        razem += zip_uint64_t(n);
        // More than the directory promised: not the entry that was packed.
        if (znanyRozmiar && razem > st.size)
            return bladWpisu(ZIP_ER_INCONS, QString());
        if (tymczasowy.plik().write(bufor.constData(), n) != n)
            return wynik(Wynik::Blad, QStringLiteral("Nie można zapisać pliku %1 (%2)")
                                          .arg(natywna(cel), tymczasowy.plik().errorString()));
        if (znanyRozmiar && st.size > 0)
            sprawozdanie.zglos(0.99 * double(razem) / double(st.size));
        sprawozdanie.rzucJesliTrzeba();
    }
    const int kodZamkniecia = zip_fclose(wpis.release());
    if (kodZamkniecia != 0)
        return bladWpisu(kodZamkniecia, opisKodu(kodZamkniecia));
    if (znanyRozmiar && razem != st.size)
        return bladWpisu(ZIP_ER_INCONS, QString());

    QString powod;
    if (!tymczasowy.podmien(&powod))
        return wynik(Wynik::Blad,
                     QStringLiteral("Nie można zapisać pliku %1 (%2)").arg(natywna(cel), powod));

    sprawozdanie.zglos(1.0);
    sprawozdanie.rzucJesliTrzeba();
    return Wynik::Ok;
}

} // namespace trelix::kopia
