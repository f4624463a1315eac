// Scanner capture. The hand-held 2D scanner acts as a keyboard: it types a
// code as a fast burst of characters closed by Enter. Czytnik tells such
// bursts apart from typing by hand (a pause of one timer tick, 40 ms, drops
// a short buffer), keeps the scanned characters out of the focused control
// and recognises the finished code. It holds no widgets: the main window
// feeds it keys and timer ticks and carries out its decisions; the filling
// of the editor goes through CelCzytnika.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace trelix {

class IXMLAztecType;

class Czytnik
{
public:
    enum class Zegar { BezZmian, Restart, Stop };
    enum class Kod {
        Brak,
        ZbiornikWLiniach,     // "ZB:", text after the prefix
        ZbiornikWJednejLinii, // "ZZ:", text after the prefix
        Dowod                 // more than 100 characters: maybe a certificate
    };

    struct Decyzja {
        // The key reaches the focused control.
        bool przepusc = true;
        // Save the focused control's text before the first character of a
        // burst reaches it / put that text back when the fifth arrives.
        bool zapiszTekst = false;
        bool przywrocTekst = false;
        // Enter typed by hand: the focus moves to the next field.
        bool nastepnePole = false;
        Zegar zegar = Zegar::BezZmian;
        // The hourglass cursor is shown after this step.
        bool klepsydra = false;
        Kod kod = Kod::Brak;
        QString tresc;
    };

    static constexpr int kCzasMs = 40;     // pause that ends a burst
    static constexpr int kDlugaSeria = 20; // longer bursts wait for Enter
    static constexpr int kCofane = 4;      // characters taken back
    static constexpr int kMinDowod = 101;  // shortest certificate code
    static constexpr int kLinieZB = 4;     // carriage returns of a "ZB:" code

    // A key typed while a record is edited on the editor page (Backspace
    // excluded: the caller lets it through untouched). Enter is QChar(13).
    Decyzja klawisz(QChar znak);
    // The pause timer fired.
    Decyzja tik();

    const QString& bufor() const { return m_bufor; }

private:
    Decyzja enter();
    QString m_bufor;
};

// Where a finished code is written: the editor's controls by object name.
class CelCzytnika
{
public:
    virtual ~CelCzytnika() = default;
    virtual void ustawTekst(const QString& pole, const QString& tekst) = 0;
    // Items of a pick list.
    virtual QStringList pozycje(const QString& pole) const = 0;
    // Chooses an item of a pick list or radio group; -1 chooses nothing.
    virtual void wybierz(const QString& pole, int indeks) = 0;
    // Shows a page of the editor's inner page control ("tsDaneRej", "tsInstalacja").
    virtual void pokazStrone(const QString& strona) = 0;
    virtual void ustawFokus(const QString& pole) = 0;
};

// Every control a finished code writes into, and the page control and
// pages it shows: the editor must have each of them.
const QStringList& kontrolkiCzytnika();

// Upper case for the letters a to z only; every other character stays.
QString wielkieAZ(const QString& s);
// The first item equal to `szukany` under wielkieAZ; -1 when none.
int indeksPozycji(const QStringList& pozycje, const QString& szukany);
// The first-registration choice (0, 1, 2) for a date written yyyy-mm-dd,
// compared as text.
int wyborDatyPR(const QString& data);
// The engine capacity as a whole number of ccm: the text read as a decimal
// number with `locale`, rounded half to even; "0" when it does not read.
QString pojemnoscCcm(const QString& tekst, const QLocale& locale = QLocale());
// "ulica nrDomu" and "/nrMieszkania" when there is a flat number.
QString ulicaZNumerem(const QString& ulica, const QString& nrDomu, const QString& nrMieszkania);

// Fills the editor from a bound certificate in the order of its fields.
// Whatever a property throws goes to the caller.
void wypelnijDowod(const IXMLAztecType& dowod, CelCzytnika& cel, const QLocale& locale = QLocale());

// Applies a finished code. Errors are silent: false when the code could not
// be used completely (fields written before the error keep their values).
bool zastosujKod(Czytnik::Kod kod, const QString& tresc, CelCzytnika& cel,
                 const QLocale& locale = QLocale());

} // namespace trelix
