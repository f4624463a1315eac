// One entry of a pick list backed by a dictionary table: makes, tank types
// and component producers.
#pragma once

#include <QString>

namespace trelix {

struct TaProd {
    int ID = 0;    // ID of the dictionary row
    int Ind = 0;   // position of the entry in its combo box
    QString Nazwa; // the name shown, at most kDlugoscNazwy characters
    static constexpr int kDlugoscNazwy = 60;
};

} // namespace trelix
