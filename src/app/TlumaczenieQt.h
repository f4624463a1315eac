// Qt's own texts in Polish: the standard buttons of dialogs and message
// boxes, the context menus of text boxes and the rest of what Qt's widgets
// write themselves.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace trelix {

// Installs Qt's Polish catalogue qtbase_pl.qm from `folder` (Qt's own
// translations folder when empty) into `app`, which owns the translator.
// Returns the installed translator, or nullptr when the file is missing or
// unreadable: then Qt's texts stay English and nothing else changes.
QTranslator* wczytajTlumaczenieQt(QCoreApplication& app, const QString& folder = {});

} // namespace trelix
