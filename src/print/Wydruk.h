// Printing the DIM document and the installation control card of the
// selected documentation: two data sets (every V_DIM column of the record,
// "frds1"; the workshop's profile and the version numbers, "fruds1") filled
// into an HTML template beside the program and rendered on A4 by Qt.
#pragma once

#include "session/Komunikat.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QPrinter;

namespace trelix {

struct TDaneFirmy;
class TFDbf;

namespace druk {

using Wiersz = QList<QPair<QString, QVariant>>;

// The fields of "fruds1" in order.
const QStringList& polaFruds1();
// The value of a "fruds1" field; names match exactly (case matters),
// nullopt for any other name.
std::optional<QString> fruds1GetValue(const TDaneFirmy& profil, const QString& nazwa);

// A value as the printed document writes it: NULL empty, -1 (not
// measured) a dash, decimals with a comma, dates dd.MM.yyyy.
QString tekstWydruku(const QVariant& v);

// A column whose upper-cased name holds "HOMOL" has "....." (a missing
// homologation number) somewhere in its value.
bool brakujaceHomologacje(const Wiersz& frds1);

// The template with "[frds1.COLUMN]" and "[fruds1.Field]" replaced by the
// values, HTML-escaped, line breaks kept; an unknown name gives nothing.
QString wypelnijSzablon(const QString& szablon, const Wiersz& frds1, const TDaneFirmy& profil);

// Where a template lives: the program's folder.
QString sciezkaSzablonu(const QString& plik);

// Every column of the documentation as the list's view gives it.
Wiersz wierszVDim(TFDbf& sesja, int id);

struct Dokument {
    QString szablon; // "DIM.html", "KontrP.html"
    QString tytul;   // the print job's title
    bool sprawdzHomologacje = false;
};
const Dokument& dokumentDim();
const Dokument& kartaKontroli();

// Asks where to print (the print dialog; false: cancelled).
using DialogDruku = std::function<bool(QPrinter&)>;

// Prints the document of the record: the homologation message first when
// asked for, a missing template said and nothing printed, nothing printed
// when the dialog is cancelled. True when it was printed.
bool drukuj(TFDbf& sesja, int id, const Dokument& d, const Komunikator& pokaz,
            const DialogDruku& dialog);

} // namespace druk
} // namespace trelix
