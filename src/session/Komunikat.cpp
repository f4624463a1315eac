/*
 * Turns exceptions into the text the user sees: a database error gives the server's message or a
 * fixed lost-connection text, another std::exception gives its what() read as UTF-8, and anything
 * else gives a generic Polish text.
 */
#include "Komunikat.h"

#include "db/Fb.h"

namespace trelix {

QString tekstUtratyPolaczenia()
{
    return QStringLiteral("Utracono połączenie z bazą danych: serwer bazy danych nie odpowiada "
                          "albo baza została zamknięta.\rProgram połączy się ponownie przy "
                          "następnej czynności, gdy serwer znów będzie dostępny.");
}

QString tekstBledu(const std::exception& e)
{
    if (const auto* dbe = dynamic_cast<const db::DbError*>(&e))
        return dbe->connectionLost() ? tekstUtratyPolaczenia() : dbe->message();
    return QString::fromUtf8(e.what());
}

QString tekstBledu(std::exception_ptr e)
{
    // A null exception pointer skips the rethrow and reaches the generic text.
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return tekstBledu(x);
    } catch (...) {
    }
    return QStringLiteral("Nieznany błąd programu");
}

} // namespace trelix
