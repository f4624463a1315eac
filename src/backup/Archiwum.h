// The backup archive: the database image packed as the one entry of a
// password-protected zip, and taken out of such a zip again.
//
// Writing: the image becomes the only entry "Trelix.fdk" (no folder),
// deflated and encrypted with traditional PKWARE encryption, so that any zip
// tool that knows the password opens it. Reading: only the entry named
// exactly "Trelix.fdk" is taken, encrypted with traditional PKWARE or AES
// (128, 192 or 256 bits) or, from a zip made by hand, not encrypted at all.
//
// Both directions write under a temporary name in the destination folder and
// rename over the destination only when the file is complete and checked, so
// a failure — a full disk, a wrong password, a damaged archive — leaves the
// previous file (archive or image) as it was and no temporary file behind.
//
// The progress function, when given, receives a growing fraction 0..1 and
// ends with 1 on success. It runs on the caller's thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace trelix::kopia {

// The archive's one entry and its fixed password.
inline const QString kNazwaObrazu = QStringLiteral("Trelix.fdk");
inline const QByteArray kHasloArchiwum = QByteArrayLiteral("MarvoQuilt83!");

using Postep = std::function<void(double czesc)>; // 0..1, may be empty

enum class Wynik {
    Ok,
    // Not a zip, an empty zip, or a zip without an entry named "Trelix.fdk".
    BrakPlikow,
    // The password does not open the entry, or what it opens is not the
    // entry that was packed (failed CRC or authentication, broken deflate
    // data): "To nie jest prawidłowe archiwum Trelix".
    ZleHaslo,
    // Anything else: a file that cannot be read or written, an archive
    // damaged outside the encrypted data, an unsupported method, two entries
    // named "Trelix.fdk". `blad` says what.
    Blad
};

// Writes the file `obraz` as the only entry "Trelix.fdk" of a new archive
// `archiwum`, deflated and encrypted with `haslo` (traditional PKWARE). An
// existing `archiwum` — also a read-only one — is replaced on success and
// left untouched by any failure. An empty or missing image, or an empty
// password, is Blad and touches nothing. Progress follows the writing of the
// archive. On failure `blad` (when given) receives a message for the user.
Wynik zapiszArchiwum(const QString& obraz, const QString& archiwum, const QByteArray& haslo,
                     const Postep& postep, QString* blad = nullptr);

// Extracts the entry "Trelix.fdk" of `archiwum` into `folder` + "/Trelix.fdk"
// with the password `haslo`, replacing a file of that name only when the
// entry was read whole and verified. Entries of any other name — "x/Trelix.fdk",
// "../Trelix.fdk", an absolute path, another case — are never written
// anywhere. A missing `folder` or an archive that cannot be opened is Blad.
// Progress follows the bytes extracted. On anything but Ok `blad` (when given)
// receives a message for the user.
Wynik rozpakujObraz(const QString& archiwum, const QByteArray& haslo, const QString& folder,
                    const Postep& postep, QString* blad = nullptr);

} // namespace trelix::kopia
