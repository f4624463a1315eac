/*
 * Loads Qt's Polish catalogue into the application, from Qt's translations folder when none is
 * given, returning the translator or nullptr.
 */
#include "TlumaczenieQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace trelix {

QTranslator* wczytajTlumaczenieQt(QCoreApplication& app, const QString& folder)
{
    const QString dir =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* t = new QTranslator(&app);
    // On either failure the translator is deleted at once rather than left as an unused child of
    // app.
    if (!t->load(QStringLiteral("qtbase_pl"), dir) || !QCoreApplication::installTranslator(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

} // namespace trelix
