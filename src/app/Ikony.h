// The program's 24 x 24 image list: pictures of the main window's actions
// and glyphs of dialog buttons, addressed by index as in the forms.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace trelix {

class Ikony
{
public:
    static constexpr int kRozmiar = 24;
    static constexpr int kLiczba = 17;

    // Picture `index` (0..kLiczba-1); a null pixmap or icon outside that.
    // 0 exit, 1 new document, 2 edit, 3 save and 4 cancel (the editor's
    // buttons), 5 details, 6 back to the list, 7 send, 8 print, 9 check,
    // 11 OK, 12 cancel document, 13 copy, 14 backup, 15 restore, 16 user;
    // 10 is spare. icons/README lists them with their files.
    static QPixmap obraz(int index);
    static QIcon ikona(int index);

    // The file in icons/ that picture `index` is made from ("edit-copy.png");
    // empty for a picture that is drawn alone, and outside 0..kLiczba-1.
    static QString plik(int index);
};

} // namespace trelix
