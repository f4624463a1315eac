// The field rules of the documentation editor: the handlers that react to a
// single control of the editor page (owner texts, post code, production
// year and first-registration period, VIN, generation, fitter, on-board
// diagnostics, and the tank chain type -> diameter -> capacity -> tank).
//
// ReguleEdytora finds its controls by object name below the editor page
// and wires itself to them in podlacz(). The rules that need no widgets are
// also plain functions below, so that they can be checked on their own.
//
// Wiring (what the frame can rely on):
// - "leaving a box" is a focus-out towards another control of the window
//   (switching windows or opening a popup does not count);
// - the combo-box rules run on a choice made by the user (activated) and on
//   text typed by the user; setting a combo box by code runs nothing, so the
//   frame calls EGenerChange / EZbTyp1Change itself where it loads a record;
// - rgDataPR runs rgDataPRClick on every change of its choice, also by
//   setItemIndex; the diagnostics rule runs whenever either radio button is
//   toggled, also by code;
// - the constructor gives the ElemInst a Zbiornik hook reading the tank tabs
//   when it has none, and podlacz() unlocks the multivalve box of a tank
//   chosen in the picker (ElemInst::zbiornikWybrany).
#pragma once

#include "ElemInst.h"
#include "TaProd.h"

#include "session/Komunikat.h"
#include "session/UDb.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class QLineEdit;
class QKeyEvent;
class QWidget;

namespace trelix {

struct TMonter;
class SlotEdit;
class TComboBoxKB;
class TFnpNumericEdit;
class TRadioGroup;

namespace regula {

// Colours of the editor.
inline const QColor kKolorWymagany(240, 240, 176); // a value to fill in
inline const QColor kKolorVin(255, 153, 153);      // VIN of the wrong length

// Texts of the rules' messages.
inline const QString kZlyRok = QStringLiteral("Nieprawidłowy rok produkcji");
inline const QString kRokPoRejestracji =
    QStringLiteral("Data pierwszej rejestracji nie może być wcześniejsza niż rok produkcji !");
inline const QString kUsunieteHcLambdaCo =
    QStringLiteral("Zostaną usunięte wartości HC, lambda i CO dla podwyższonych obrotów");
inline const QString kUsunieteHc = QStringLiteral("Zostaną usunięte wartości HC");

// The text without characters below 32 (tabs, line breaks, other control
// characters); everything else stays in order.
QString bezZnakowSterujacych(const QString& tekst);

// One key typed into the post-code box: the box's text, caret and selection
// before the key, and what the box must look like for the key to be typed
// (the key then replaces the selection, or is inserted at the caret).
struct KrokKodu {
    bool przyjety = false; // false: the key is dropped
    QString tekst;
    int kursor = 0;      // caret, or start of the selection
    int zaznaczenie = 0; // length of the selection the key overwrites
};
// Backspace (u'\b') passes unchanged; only digits and "-" are typed; the
// text is two digits, a dash and three digits, at most 6 characters.
KrokKodu kodPocztowyKlawisz(const QString& tekst, int kursor, int zaznaczenie, QChar klawisz);

// Keys the production-year box accepts: digits, Backspace and Enter.
bool klawiszRoku(QChar klawisz);

// Production year out of range (below 1950 or after the current year); the
// text is read as a number, 0 when it is none.
bool zlyRok(const QString& rok, int biezacyRok);

// The first-registration period fits the production year: always unless
// the year text is exactly 4 characters, a period is chosen (0..2) and the
// year is after 1995 with period 0, or after 2004 with period 1. The years
// are compared as texts.
bool okresPasujeDoRoku(const QString& rok, int okres);

// The VIN after its blanks are trimmed: the message to show (empty when the
// length is right or the text is empty).
QString komunikatVin(const QString& vin);

// The ten emission boxes.
enum Emisja : int {
    eCOJal,   // ECOJal: CO, idle, gas
    eHCJal,   // EHCJal: HC, idle, gas
    eCOPodw,  // ECOPodw: CO, raised speed, gas
    eHCPodw,  // EHCPodw: HC, raised speed, gas
    eLamPodw, // ELamPodw: lambda, raised speed, gas
    eCOJB,    // eCOJB: CO, idle, petrol
    eHCJB,    // eHCJB: HC, idle, petrol
    eCOPB,    // eCOPB: CO, raised speed, petrol
    eHCPB,    // eHCPB: HC, raised speed, petrol
    eLPB,     // eLPB: lambda, raised speed, petrol
    kEmisji
};
// Object names of the boxes, in the order above.
extern const std::array<const char*, kEmisji> kNazwyEmisji;

enum class Kolor { BezZmian, Wymagany, Okna };

// What the period rule does to the ten boxes for a period (0..2; anything
// else only turns a -1 of CO at idle on gas into 0): the values to set
// (nullopt: unchanged), the colours, and the message to show first (empty
// for none). Values that are no number (NaN) count as neither -1 nor above 0.
struct WynikOkresu {
    std::array<std::optional<double>, kEmisji> wartosci;
    std::array<Kolor, kEmisji> kolory;
    QString komunikat;
};
WynikOkresu regulaOkresu(int okres, const std::array<double, kEmisji>& wartosci);

// Required colour of EECU, EWtrysk, ESCG, EFiltrFl (in this order) for the
// generation item; nullopt for an item outside 0..3 (no change).
std::optional<std::array<bool, 4>> wymaganeGeneracji(int pozycja);

// The position of the fitter named exactly so: the last equal entry wins;
// empty when none.
QString stanowiskoMontera(const std::array<TMonter, 8>& monterzy, const QString& nazwisko);

// A capacity as the database gives it ("42.5") as the list shows it
// ("42,5"); blanks trimmed.
QString pojemnoscDoListy(const QString& zBazy);

} // namespace regula

class ReguleEdytora : public QObject
{
    Q_OBJECT
public:
    // root: the editor page; elem: the frame's slot table; typyZbiornikow:
    // the frame's aTypZbr (entry i is item i of the type lists).
    ReguleEdytora(QWidget* root, ElemInst& elem,
                  std::function<const QVector<TaProd>&()> typyZbiornikow,
                  QObject* parent = nullptr);
    ~ReguleEdytora() override;

    // Connects every handler to its control. Call once, after the page's
    // controls exist.
    void podlacz();

    // Edit mode: the frame sets it in its mode switch.
    bool trybEdycji = false;

    void ENazwiskoExit(QLineEdit* box);
    void btnKopOsPClick();
    void ERokPExit();
    bool SprDataPR();
    void rgDataPRClick();
    void EVinExit();
    void EGenerChange();
    void EOsMontChange();
    void rbKontrolaPdMIDS1Click();
    // n = 1 or 2. Database errors are thrown (the bound handlers report
    // them through ElemInst::Blad, or a message box).
    void EZbTyp1Change(int n);
    void EZbSr1Change(int n);
    void EZbPoj1Change(int n);

    // What tank n's tab shows: type ID (0 when none), diameter, capacity.
    DaneZbiornika zbiornik(int n) const;

    // Messages of the rules and their database errors; warning boxes over
    // the page unless replaced.
    Komunikator komunikator;
    // The fitters of the company profile (the fitter rule).
    std::array<TMonter, 8> monterzy{};

    // Every control the rules look up by name. podlacz() refuses a page
    // that lacks one (std::logic_error naming it) instead of leaving its
    // rule silently unwired.
    static const QStringList& kontrolki();
    // Puts the focus back into a box; setFocus unless replaced.
    std::function<void(QWidget*)> UstawFokus;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // The control named so below the page (case-insensitive); a missing
    // control or one of another kind throws std::logic_error.
    QWidget* kontrolka(const QString& nazwa) const;
    template <typename T> T* pole(const QString& nazwa) const
    {
        T* w = qobject_cast<T*>(kontrolka(nazwa));
        if (!w)
            brakKontrolki(nazwa);
        return w;
    }
    [[noreturn]] static void brakKontrolki(const QString& nazwa);
    int idTypu(int n) const;
    void pokaz(const QString& tekst, const QString& tytul = QString());
    void fokus(QWidget* w);
    bool klawiszKoduP(QLineEdit* e, QKeyEvent* k);
    bool klawiszRokuP(QKeyEvent* k);
    // A bound handler: database errors go to ElemInst::Blad or a box.
    template <typename F> void zObsluga(F&& f);
    void podlaczListe(TComboBoxKB* cb, std::function<void()> regula);

    QPointer<QWidget> m_root;
    ElemInst& m_elem;
    QPointer<ElemInst> m_elemZyje; // the slot table may go first
    std::function<const QVector<TaProd>&()> m_typy;
    bool m_hakZbiornika = false;
    mutable QHash<QString, QPointer<QWidget>> m_pola;
    // The boxes whose leaving runs a rule.
    QHash<QObject*, std::function<void()>> m_wyjscia;
};

} // namespace trelix
