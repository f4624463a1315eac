// The migration library's two entry points. Start-up loads the library,
// checks VerDLL against the version it requires and calls ZmWersje with its
// own connection closed. No exception may leave a C function: every failure
// is written to standard error and reported as false, which start-up turns
// into its "Brak dostępu do bazy danych" message.
#include "Migracja.h"

#include "db/Fb.h"
#include "db/Schema.h"

#include <QtGlobal>

#include <cstdio>
#include <exception>

namespace {

void zglos(const QString& tekst) noexcept
{
    try {
        std::fprintf(stderr, "Trelix01: %s\n", tekst.toLocal8Bit().constData());
    } catch (...) {
    }
}

} // namespace

extern "C" {

Q_DECL_EXPORT qint16 VerDLL()
{
    return qint16(trelix::db::kSchemaVersion);
}

Q_DECL_EXPORT bool ZmWersje(quint32 /*uchwytOkna*/)
{
    try {
        trelix::migrate::zmienWersje(trelix::migrate::bazaInstalacji());
        return true;
    } catch (const trelix::db::DbError& e) {
        zglos(QStringLiteral("aktualizacja bazy danych przerwana: ") + e.message());
    } catch (const trelix::migrate::BladMigracji& e) {
        zglos(QStringLiteral("aktualizacja bazy danych przerwana: ") + e.tekst());
    } catch (const std::exception& e) {
        zglos(QStringLiteral("aktualizacja bazy danych przerwana: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        zglos(QStringLiteral("aktualizacja bazy danych przerwana: nieznany błąd"));
    }
    return false;
}

} // extern "C"
