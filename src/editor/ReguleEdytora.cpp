/*
 * Applies the form rules of an installation editor to widgets that it looks up by object name
 * under a root widget. The rules cover text cleanup, post code and year keystroke filtering, the
 * period rule for emission fields, the VIN length check, fields required by generation, and the
 * tank cascade from type to diameter to capacity to tank, read from the database. The pure rules
 * in namespace regula take plain values and return results, and the ReguleEdytora methods apply
 * those results to the widgets. podlacz resolves every control, throwing if one is missing, and
 * installs the object as an event filter for key presses and focus-out. It also connects the
 * signals, keeping focus-out rules in m_wyjscia keyed by widget. Messages go through the
 * Komunikator.
 */
#include "ReguleEdytora.h"

#include "ComboBoxKB.h"
#include "FnpNumericEdit.h"
#include "RadioGroup.h"
#include "SlotEdit.h"

#include "OknoKomunikatu.h"
#include "db/Fb.h"
#include "db/Sql.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace trelix {

namespace regula {

// rgDataPRClick pairs entry i with emission index i, so this order must follow those indices.
const std::array<const char*, kEmisji> kNazwyEmisji = {
    "ECOJal", "EHCJal", "ECOPodw", "EHCPodw", "ELamPodw",
    "eCOJB",  "eHCJB",  "eCOPB",   "eHCPB",   "eLPB",
};

// Drops every character below code 32, such as tab, CR and LF, and keeps everything else. For
// example, "Jan\tKowal" becomes "JanKowal".
QString bezZnakowSterujacych(const QString& tekst)
{
    QString s;
    s.reserve(tekst.size());
    for (const QChar c : tekst)
        if (c.unicode() >= 32)
            s += c;
    return s;
}

// Decides, before a key reaches the box, whether it is accepted and which text, cursor and
// selection the box should hold when it types the key. The format is two digits, a dash and three
// digits, six characters in all.
KrokKodu kodPocztowyKlawisz(const QString& tekst, int kursor, int zaznaczenie, QChar klawisz)
{
    constexpr int kDlugosc = 6;
    // The cursor is clamped into the text, and the selection is clamped so it neither goes
    // negative nor runs past the end.
    KrokKodu r{true, tekst, std::clamp(kursor, 0, int(tekst.size())), 0};
    r.zaznaczenie = std::clamp(zaznaczenie, 0, int(tekst.size()) - r.kursor);
    if (klawisz == u'\b')
        return r;
    const bool kreska = klawisz == u'-';
    // isDigit also accepts non-ASCII digits, which the next check rejects.
    if (!kreska && !klawisz.isDigit()) {
        r.przyjety = false;
        return r;
    }
    // Only ASCII digits belong in a post code.
    if (!kreska && (klawisz < u'0' || klawisz > u'9')) {
        r.przyjety = false;
        return r;
    }
    // Selecting the character after the cursor makes the typed key overwrite it instead of
    // inserting. At the end of the text nothing is selected.
    const auto zaznaczNastepny = [&r] {
        if (r.kursor < r.tekst.size()) {
            r.zaznaczenie = 1;
        }
    };
    // Typing within the first two digits while a dash sits at position 2 or later overwrites, so
    // the dash keeps its place. For example, "12-345" with the cursor at 0 and key '9' becomes
    // "92-345".
    if (r.kursor < 2 && r.tekst.size() > 2 && r.tekst.indexOf(u'-', 2) >= 0)
        zaznaczNastepny();
    // At position 2, a dash overwrites the character there if the text is longer. A digit after
    // exactly two digits gets the dash appended and moves the cursor past it: "12" with key '3'
    // becomes "12-" with the cursor at 3, and the box then types "12-3".
    if (r.kursor == 2) {
        if (kreska) {
            if (r.tekst.size() > 2)
                zaznaczNastepny();
        } else {
            if (r.tekst.size() == 2)
                r.tekst += u'-';
            r.kursor = 3;
            r.zaznaczenie = 0;
        }
    }
    // A full six-character text overwrites the next character instead of growing.
    if (r.kursor < kDlugosc && r.tekst.size() == kDlugosc)
        zaznaczNastepny();
    // At most six characters: a key that would add a seventh is dropped.
    if (r.tekst.size() - r.zaznaczenie + 1 > kDlugosc)
        r.przyjety = false;
    return r;
}

bool klawiszRoku(QChar klawisz)
{
    return (klawisz >= u'0' && klawisz <= u'9') || klawisz == u'\b' || klawisz == u'\r' ||
           klawisz == u'\n';
}

// Text that is not a number counts as 0 and so is bad. The accepted range runs from 1950 to
// biezacyRok inclusive.
bool zlyRok(const QString& rok, int biezacyRok)
{
    bool ok = false;
    int n = rok.trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    return n < 1950 || n > biezacyRok;
}

// Period 0 allows years up to 1995, period 1 up to 2004, and period 2 any year. The string
// comparison only works for four characters, so other lengths and unknown periods pass. For
// example, "2001" with period 0 gives false.
bool okresPasujeDoRoku(const QString& rok, int okres)
{
    if (rok.size() != 4 || okres < 0 || okres > 2)
        return true;
    if (okres == 0 && rok > QLatin1String("1995"))
        return false;
    if (okres == 1 && rok > QLatin1String("2004"))
        return false;
    return true;
}

QString komunikatVin(const QString& vin)
{
    const QString t = vin.trimmed();
    // An empty VIN or one of exactly 17 characters gives no message.
    if (t.isEmpty() || t.size() == 17)
        return {};
    return QStringLiteral("Wpisany nr VIN ma długość ") +
           (t.size() < 17 ? QStringLiteral("mniejszą") : QStringLiteral("większą")) +
           QStringLiteral(" niż 17 znaków!");
}

// Given the period index and the ten emission values, returns the values to write, set only
// through ustaw, and a colour per field. Fields outside the period become -1 and get the Okna
// colour. Fields the period needs get the Wymagany colour, and a -1 among them becomes 0. Periods
// other than 0 to 2 change only eCOJal.
WynikOkresu regulaOkresu(int okres, const std::array<double, kEmisji>& w)
{
    WynikOkresu r;
    r.kolory.fill(Kolor::BezZmian);
    // v is a working copy that ustaw keeps in step, so later checks see values already changed.
    std::array<double, kEmisji> v = w;
    const auto ustaw = [&](int i, double x) {
        r.wartosci[size_t(i)] = x;
        v[size_t(i)] = x;
    };
    const auto powyzejZera = [&](std::initializer_list<int> pola) {
        for (int i : pola)
            if (v[size_t(i)] > 0) // NaN compares false
                return true;
        return false;
    };
    // eCOJal at -1 becomes 0 in every period.
    if (v[eCOJal] == -1)
        ustaw(eCOJal, 0);

    const std::initializer_list<int> hc = {eHCJal, eHCPodw, eHCJB, eHCPB};
    const std::initializer_list<int> coLambda = {eCOPodw, eLamPodw, eCOPB, eLPB};
    switch (okres) {
    case 0: {
        const std::initializer_list<int> osiem = {eHCJal, eHCPodw, eCOPodw, eLamPodw,
                                                  eHCJB,  eHCPB,   eCOPB,   eLPB};
        // A message appears only if some cleared field held a positive value. Fields at 0, at -1
        // or NaN are cleared silently.
        if (powyzejZera(osiem))
            r.komunikat = kUsunieteHcLambdaCo;
        for (int i : osiem) {
            ustaw(i, -1);
            r.kolory[size_t(i)] = Kolor::Okna;
        }
        break;
    }
    case 2:
        if (powyzejZera(hc))
            r.komunikat = kUsunieteHc;
        for (int i : hc) {
            ustaw(i, -1);
            r.kolory[size_t(i)] = Kolor::Okna;
        }
        for (int i : coLambda)
            r.kolory[size_t(i)] = Kolor::Wymagany;
        break;
    case 1:
        for (int i : hc) {
            if (v[size_t(i)] == -1)
                ustaw(i, 0);
            r.kolory[size_t(i)] = Kolor::Wymagany;
        }
        for (int i : coLambda)
            r.kolory[size_t(i)] = Kolor::Wymagany;
        break;
    default:
        break;
    }
    // For example, in period 2, eCOPodw at -1 becomes 0, while eHCJal at 12 becomes -1 and raises
    // kUsunieteHc.
    if (okres == 1 || okres == 2)
        for (int i : coLambda)
            if (v[size_t(i)] == -1)
                ustaw(i, 0);
    return r;
}

// Gives the required flags for EECU, EWtrysk, ESCG and EFiltrFl, in that order, per generation
// position. Positions outside 0 to 3 give nullopt, and EGenerChange then leaves the colours as
// they are.
std::optional<std::array<bool, 4>> wymaganeGeneracji(int pozycja)
{
    switch (pozycja) {
    case 0:
    case 2:
        return std::array<bool, 4>{true, false, false, false};
    case 1:
        return std::array<bool, 4>{false, false, false, false};
    case 3:
        return std::array<bool, 4>{true, true, true, true};
    default:
        return std::nullopt;
    }
}

QString stanowiskoMontera(const std::array<TMonter, 8>& monterzy, const QString& nazwisko)
{
    QString s;
    // The last fitter with a matching name wins; if none matches, the result is empty.
    for (const TMonter& m : monterzy)
        if (m.Nazwisko == nazwisko)
            s = m.Stanowisko;
    return s;
}

QString pojemnoscDoListy(const QString& zBazy)
{
    QString s = zBazy.trimmed();
    // For example, "12.5 " becomes "12,5".
    s.replace(u'.', u',');
    return s;
}

} // namespace regula

// ------------------------------------------------------------ ReguleEdytora

namespace {

void ustawKolor(QWidget* w, const QColor& c)
{
    if (!w)
        return;
    QPalette p = w->palette();
    // The Base role is the editing background of the box.
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

void ustawKolor(QWidget* w, bool wymagany)
{
    if (!w)
        return;
    // Not required means the application palette's Base colour for this widget.
    ustawKolor(w,
               wymagany ? regula::kKolorWymagany : QApplication::palette(w).color(QPalette::Base));
}

double wartosc(const TFnpNumericEdit* e)
{
    // The property reads a text that is no number as NaN instead of throwing.
    return e ? e->property("value").toDouble() : std::nan("");
}

// A combo box's text is emptied together with its choice.
void bezWyboru(QComboBox* cb)
{
    cb->setCurrentIndex(-1);
    if (cb->isEditable())
        cb->setEditText(QString());
}

} // namespace

// If ElemInst has no Zbiornik callback, installs one that reads tank n from this editor's boxes.
// The QPointer makes the callback return an empty DaneZbiornika once this object is gone.
// m_hakZbiornika records that the hook is this object's own.
ReguleEdytora::ReguleEdytora(QWidget* root, ElemInst& elem,
                             std::function<const QVector<TaProd>&()> typyZbiornikow,
                             QObject* parent)
    : QObject(parent), m_root(root), m_elem(elem), m_elemZyje(&elem),
      m_typy(std::move(typyZbiornikow))
{
    komunikator = komunikatorOkna(root);
    if (!m_elem.Zbiornik) {
        m_hakZbiornika = true;
        QPointer<ReguleEdytora> ja(this);
        m_elem.Zbiornik = [ja](int n) { return ja ? ja->zbiornik(n) : DaneZbiornika{}; };
    }
}

ReguleEdytora::~ReguleEdytora()
{
    // The hook is removed only if this object installed it and m_elemZyje still reports the
    // element.
    if (m_hakZbiornika && m_elemZyje)
        m_elem.Zbiornik = nullptr;
}

const QStringList& ReguleEdytora::kontrolki()
{
    // The list is built on first use. It holds the personal and vehicle fields, then the ten
    // emission boxes, then the five tank boxes for tank 1 followed by those for tank 2, for
    // example "EZbTyp1" through "EWieloz2".
    static const QStringList n = [] {
        QStringList l = {"ENazwisko",
                         "EImie",
                         "EMiasto",
                         "EUlica",
                         "EKodP",
                         "ERokP",
                         "EVin",
                         "EPrzeszkol",
                         "btnKopOsP",
                         "rgDataPR",
                         "EGener",
                         "EOsMont",
                         "EOsMontStan",
                         "EErrBenz",
                         "rbKontrolaPdMIDS0",
                         "rbKontrolaPdMIDS1",
                         "EECU",
                         "EWtrysk",
                         "ESCG",
                         "EFiltrFl"};
        for (const char* e : regula::kNazwyEmisji)
            l << QString::fromLatin1(e);
        for (int n = 1; n <= 2; ++n)
            for (const char* k : {"EZbTyp%1", "EZbSr%1", "EZbPoj%1", "EZbNazwa%1", "EWieloz%1"})
                l << QString::fromLatin1(k).arg(n);
        return l;
    }();
    return n;
}

void ReguleEdytora::brakKontrolki(const QString& nazwa)
{
    throw std::logic_error(
        QStringLiteral("Reguły edytora: brak kontrolki „%1”").arg(nazwa).toStdString());
}

QWidget* ReguleEdytora::kontrolka(const QString& nazwa) const
{
    // The lookup ignores case, and the cache is keyed in lower case. A cached null entry triggers
    // a fresh search. The first match among all descendants wins.
    const QString klucz = nazwa.toLower();
    if (const auto it = m_pola.constFind(klucz); it != m_pola.constEnd() && it.value())
        return it.value();
    if (m_root) {
        const auto dzieci = m_root->findChildren<QWidget*>();
        for (QWidget* w : dzieci) {
            if (w->objectName().compare(nazwa, Qt::CaseInsensitive) == 0) {
                m_pola.insert(klucz, w);
                return w;
            }
        }
    }
    // brakKontrolki throws, so a name that is not found never returns.
    brakKontrolki(nazwa);
}

void ReguleEdytora::pokaz(const QString& tekst, const QString& tytul)
{
    if (komunikator)
        komunikator(Komunikat{tekst, tytul, Ikona::Ostrzezenie});
}

void ReguleEdytora::fokus(QWidget* w)
{
    if (!w)
        return;
    // The UstawFokus hook, when set, lets the owner move focus its own way.
    if (UstawFokus)
        UstawFokus(w);
    else
        w->setFocus(Qt::OtherFocusReason);
}

template <typename F> void ReguleEdytora::zObsluga(F&& f)
{
    trelix::zObsluga(komunikator, std::forward<F>(f), QStringLiteral("Błąd"));
}

// ---------------------------------------------------------------- owner

void ReguleEdytora::ENazwiskoExit(QLineEdit* box)
{
    if (!box)
        return;
    // The box is rewritten only when characters were actually removed.
    const QString t = regula::bezZnakowSterujacych(box->text());
    if (t != box->text())
        box->setText(t);
}

void ReguleEdytora::btnKopOsPClick()
{
    auto* nazwisko = pole<QLineEdit>(QStringLiteral("ENazwisko"));
    auto* imie = pole<QLineEdit>(QStringLiteral("EImie"));
    auto* cel = pole<QLineEdit>(QStringLiteral("EPrzeszkol"));
    if (!cel)
        return;
    const QString n = nazwisko ? nazwisko->text() : QString();
    const QString i = imie ? imie->text() : QString();
    // The result is "surname firstname" cut to 40 characters and then trimmed. With both fields
    // empty, the lone space trims to an empty text.
    cel->setText((n + u' ' + i).left(40).trimmed());
}

// ---------------------------------------------------- year and period

bool ReguleEdytora::SprDataPR()
{
    auto* rok = pole<QLineEdit>(QStringLiteral("ERokP"));
    auto* rg = pole<TRadioGroup>(QStringLiteral("rgDataPR"));
    // Missing controls count as a match.
    if (!rok || !rg)
        return true;
    if (regula::okresPasujeDoRoku(rok->text(), rg->itemIndex()))
        return true;
    // Returns false after the warning so that callers can refocus the year or switch the period.
    pokaz(regula::kRokPoRejestracji, QString());
    return false;
}

void ReguleEdytora::ERokPExit()
{
    auto* rok = pole<QLineEdit>(QStringLiteral("ERokP"));
    if (!rok)
        return;
    const QString t = rok->text();
    if (!t.isEmpty()) {
        bool ok = false;
        // The number is parsed here as well because the period switch below needs it; a non-number
        // counts as 0.
        int n = t.trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        // A bad year warns and refocuses, but the period switch still follows.
        if (regula::zlyRok(t, QDate::currentDate().year())) {
            pokaz(regula::kZlyRok);
            fokus(rok);
        }
        // For example, "2010" selects index 2. setItemIndex emits clicked, which runs
        // rgDataPRClick for period 2.
        if (n > 2004)
            if (auto* rg = pole<TRadioGroup>(QStringLiteral("rgDataPR")))
                rg->setItemIndex(2);
    }
    // This runs even for an empty year, which okresPasujeDoRoku lets pass.
    if (!SprDataPR())
        fokus(rok);
}

void ReguleEdytora::rgDataPRClick()
{
    auto* rg = pole<TRadioGroup>(QStringLiteral("rgDataPR"));
    if (!rg)
        return;
    auto* rok = pole<QLineEdit>(QStringLiteral("ERokP"));
    bool ok = false;
    const int n = rok ? rok->text().trimmed().toInt(&ok) : 0;
    // Choosing the third period runs this rule for it (clicked); what
    // follows then finds nothing left to remove.
    if ((ok && n > 2004) || !SprDataPR())
        rg->setItemIndex(2);

    std::array<TFnpNumericEdit*, regula::kEmisji> boksy{};
    std::array<double, regula::kEmisji> wartosci{};
    // Every box is enabled first. A missing box stays null and reads as NaN.
    for (int i = 0; i < regula::kEmisji; ++i) {
        boksy[size_t(i)] =
            pole<TFnpNumericEdit>(QString::fromLatin1(regula::kNazwyEmisji[size_t(i)]));
        wartosci[size_t(i)] = wartosc(boksy[size_t(i)]);
        if (boksy[size_t(i)])
            boksy[size_t(i)]->setEnabled(true);
    }
    const regula::WynikOkresu r = regula::regulaOkresu(rg->itemIndex(), wartosci);
    if (!r.komunikat.isEmpty())
        pokaz(r.komunikat);
    for (int i = 0; i < regula::kEmisji; ++i) {
        TFnpNumericEdit* b = boksy[size_t(i)];
        if (!b)
            continue;
        // Only the fields that regulaOkresu set are written; the others keep their text.
        if (const auto& v = r.wartosci[size_t(i)])
            b->setValue(*v);
        // Okna restores the default background, and Wymagany sets the required colour.
        if (r.kolory[size_t(i)] != regula::Kolor::BezZmian)
            ustawKolor(b, r.kolory[size_t(i)] == regula::Kolor::Wymagany);
    }
}

// ---------------------------------------------------------------- vehicle

void ReguleEdytora::EVinExit()
{
    auto* vin = pole<QLineEdit>(QStringLiteral("EVin"));
    if (!vin)
        return;
    // The VIN is trimmed in place before the length check. A right length takes the required
    // colour, which clears any warning colour; a wrong length gets kKolorVin and a message.
    const QString t = vin->text().trimmed();
    if (t != vin->text())
        vin->setText(t);
    const QString msg = regula::komunikatVin(t);
    if (msg.isEmpty()) {
        ustawKolor(vin, true);
        return;
    }
    ustawKolor(vin, regula::kKolorVin);
    pokaz(msg);
}

void ReguleEdytora::EGenerChange()
{
    auto* gener = pole<QComboBox>(QStringLiteral("EGener"));
    if (!gener)
        return;
    // No choice counts as the empty first item.
    const int i = gener->currentIndex() < 0 ? 0 : gener->currentIndex();
    const auto wym = regula::wymaganeGeneracji(i);
    if (!wym)
        return;
    // The flags from wymaganeGeneracji apply in this order. kontrolka throws if one of these boxes
    // is missing.
    const std::array<const char*, 4> nazwy = {"EECU", "EWtrysk", "ESCG", "EFiltrFl"};
    for (size_t k = 0; k < nazwy.size(); ++k)
        ustawKolor(kontrolka(QString::fromLatin1(nazwy[k])), (*wym)[k]);
}

void ReguleEdytora::EOsMontChange()
{
    auto* mont = pole<QComboBox>(QStringLiteral("EOsMont"));
    auto* stan = pole<QLineEdit>(QStringLiteral("EOsMontStan"));
    if (!mont || !stan)
        return;
    // A name not in monterzy empties the position field.
    stan->setText(regula::stanowiskoMontera(monterzy, mont->currentText()));
}

void ReguleEdytora::rbKontrolaPdMIDS1Click()
{
    auto* rb = pole<QAbstractButton>(QStringLiteral("rbKontrolaPdMIDS1"));
    auto* err = pole<QLineEdit>(QStringLiteral("EErrBenz"));
    // Both radio buttons trigger this on toggle, so EErrBenz is enabled exactly while the second
    // one is checked.
    if (err)
        err->setEnabled(rb && rb->isChecked());
}

// ---------------------------------------------------------------- tanks

int ReguleEdytora::idTypu(int n) const
{
    auto* typ = pole<QComboBox>(QStringLiteral("EZbTyp%1").arg(n));
    if (!typ || !m_typy)
        return 0;
    // The combo index is used as an index into the type list. An index of -1, one out of range, or
    // a missing list gives 0, meaning no type.
    const QVector<TaProd>& a = m_typy();
    const int i = typ->currentIndex();
    return i >= 0 && i < a.size() ? a.at(i).ID : 0;
}

DaneZbiornika ReguleEdytora::zbiornik(int n) const
{
    DaneZbiornika z;
    // This is what the Zbiornik hook hands to ElemInst: the tank's type id and the current texts
    // of its diameter and capacity boxes.
    z.typ = idTypu(n);
    if (auto* sr = pole<QComboBox>(QStringLiteral("EZbSr%1").arg(n)))
        z.srednica = sr->currentText();
    if (auto* poj = pole<QComboBox>(QStringLiteral("EZbPoj%1").arg(n)))
        z.pojemnosc = poj->currentText();
    return z;
}

namespace {

// Fills a list from the rows of a statement (first column) and chooses the
// remembered text again, or nothing. In edit mode the list becomes an
// editable drop-down list.
void wypelnijListe(QComboBox* cb, const QStringList& wartosci, const QString& zapamietany,
                   bool edycja)
{
    // Signals are blocked, so filling the list does not set off the rules.
    const QSignalBlocker blokada(cb);
    cb->clear();
    cb->addItems(wartosci);
    if (edycja) {
        cb->setEditable(true);
        if (auto* kb = qobject_cast<TComboBoxKB*>(cb))
            kb->setReadOnly(false);
    }
    // The remembered text is chosen again only if it appears exactly in the new list; otherwise
    // nothing is chosen.
    const int i = zapamietany.isEmpty() ? -1 : int(wartosci.indexOf(zapamietany));
    if (i >= 0)
        cb->setCurrentIndex(i);
    else
        bezWyboru(cb);
}

// An empty list, read-only.
void wyczyscListe(QComboBox* cb)
{
    const QSignalBlocker blokada(cb);
    cb->clear();
    bezWyboru(cb);
    // A box with nothing to choose from is made read-only.
    if (auto* kb = qobject_cast<TComboBoxKB*>(cb))
        kb->setReadOnly(true);
}

} // namespace

void ReguleEdytora::EZbTyp1Change(int n)
{
    auto* typ = pole<QComboBox>(QStringLiteral("EZbTyp%1").arg(n));
    auto* sr = pole<QComboBox>(QStringLiteral("EZbSr%1").arg(n));
    if (!typ || !sr)
        return;
    const int id = idTypu(n);
    // A text that is no entry of the type list names no type.
    if (!typ->currentText().trimmed().isEmpty() && id != 0) {
        const QString zapamietany = sr->currentText().trimmed();
        QStringList d;
        {
            // The block ends the statement and result set before the list is filled and the
            // cascade runs its own queries.
            db::Statement q(m_elem.transakcja(), db::sql::tankDiameters(id));
            db::ResultSet rs = q.open();
            while (rs.next())
                d << rs.field(0).asString().trimmed();
        }
        wypelnijListe(sr, d, zapamietany, trybEdycji);
    } else {
        wyczyscListe(sr);
    }
    // The cascade always continues, so clearing a level also clears the levels below it.
    EZbSr1Change(n);
}

void ReguleEdytora::EZbSr1Change(int n)
{
    auto* sr = pole<QComboBox>(QStringLiteral("EZbSr%1").arg(n));
    auto* poj = pole<QComboBox>(QStringLiteral("EZbPoj%1").arg(n));
    if (!sr || !poj)
        return;
    if (!sr->currentText().trimmed().isEmpty()) {
        const QString zapamietany = poj->currentText().trimmed();
        QStringList v;
        // A typed diameter that is no number matches no tank.
        const int typ = idTypu(n);
        const auto d = liczbaZbiornika(sr->currentText());
        // Without a type or a numeric diameter the capacity list stays empty, though in edit mode
        // it remains editable.
        if (typ != 0 && d) {
            db::Statement q(m_elem.transakcja(), db::sql::tankCapacities(typ, *d));
            db::ResultSet rs = q.open();
            while (rs.next())
                v << regula::pojemnoscDoListy(rs.field(0).asString());
        }
        wypelnijListe(poj, v, zapamietany, trybEdycji);
    } else {
        wyczyscListe(poj);
    }
    EZbPoj1Change(n);
}

void ReguleEdytora::EZbPoj1Change(int n)
{
    if (n != 1 && n != 2)
        return;
    auto* poj = pole<QComboBox>(QStringLiteral("EZbPoj%1").arg(n));
    auto* sr = pole<QComboBox>(QStringLiteral("EZbSr%1").arg(n));
    auto* zb = pole<SlotEdit>(QStringLiteral("EZbNazwa%1").arg(n));
    auto* wz = pole<SlotEdit>(QStringLiteral("EWieloz%1").arg(n));
    // These are the element slots for this tank and its multivalve.
    const int sZb = n == 1 ? sZbiornik1 : sZbiornik2;
    const int sWz = n == 1 ? sWieloz1 : sWieloz2;
    QString& dop = n == 1 ? m_elem.cDopWielZ : m_elem.cDopWielZ2;

    // The tank choice is reset first: the name and the id are cleared, and the multivalve box goes
    // into show mode, which a chosen tank undoes.
    if (zb)
        zb->clear();
    m_elem.ustawId(sZb, 0);
    if (wz)
        wz->setShowMode(true);

    if (poj && !poj->currentText().trimmed().isEmpty()) {
        struct Wiersz {
            int id;
            QString nazwa, wielZ;
        };
        QVector<Wiersz> wiersze;
        const int typ = idTypu(n);
        const auto d = sr ? liczbaZbiornika(sr->currentText()) : std::nullopt;
        const auto v = liczbaZbiornika(poj->currentText());
        // A diameter or capacity that is no number matches no tank.
        if (typ != 0 && d && v) {
            db::Statement q(m_elem.transakcja(), db::sql::tanksOf(typ, *d, *v));
            db::ResultSet rs = q.open();
            while (rs.next())
                wiersze.append(
                    Wiersz{rs.field(0).asInt(), rs.field(1).asString(), rs.field(2).asString()});
        }
        // Exactly one matching tank is filled in directly, and its multivalve box is unlocked.
        if (wiersze.size() == 1) {
            if (zb)
                zb->setText(wiersze.first().nazwa);
            m_elem.ustawId(sZb, wiersze.first().id);
            if (wz)
                wz->setShowMode(false);
        }
        // The multivalve list comes from the first row even when several tanks match, and is empty
        // when none match.
        dop = wiersze.isEmpty() ? QString() : wiersze.first().wielZ;
        // Several matches open the picker, unless the tank box is read-only. If the picker leaves
        // an id in the slot, the multivalve box is unlocked.
        if (wiersze.size() > 1 && zb && !zb->isReadOnly()) {
            // The picker lists exactly these tanks; the chosen one brings
            // its own multivalve list.
            m_elem.EReduktButtonClick(zb);
            if (m_elem.aElemInst[size_t(sZb)].ID != 0 && wz)
                wz->setShowMode(false);
        }
    }

    // A multivalve that does not fit the tank now chosen is dropped.
    if (wz && !wz->text().isEmpty()) {
        // IdPoNazwie gives 0 for a name that does not fit the current choice.
        if (m_elem.IdPoNazwie(sWz, wz->text()) == 0) {
            wz->clear();
            m_elem.ustawId(sWz, 0);
        }
    }
}

// ---------------------------------------------------------------- wiring

void ReguleEdytora::podlaczListe(TComboBoxKB* cb, std::function<void()> regula)
{
    if (!cb)
        return;
    // A choice of the user, or text typed by the user (a text set by code
    // leaves the line edit unmodified).
    connect(cb, &QComboBox::activated, this, [this, regula] { zObsluga(regula); });
    // editTextChanged also fires for text set by code; the modified flag tells a user's typing
    // apart from that.
    connect(cb, &QComboBox::editTextChanged, this, [this, cb, regula] {
        if (cb->lineEdit() && cb->lineEdit()->isModified() && !cb->signalsBlocked())
            zObsluga(regula);
    });
}

void ReguleEdytora::podlacz()
{
    // Resolving every name first makes a missing control throw here, during wiring, rather than
    // later inside a handler.
    for (const QString& n : kontrolki())
        kontrolka(n);

    for (const char* n : {"ENazwisko", "EImie", "EMiasto", "EUlica"}) {
        if (auto* e = pole<QLineEdit>(QString::fromLatin1(n))) {
            e->installEventFilter(this);
            // m_wyjscia maps a box to its focus-out rule. EKodP only filters keys and has no exit
            // rule.
            m_wyjscia.insert(e, [this, e] { ENazwiskoExit(e); });
        }
    }
    if (auto* e = pole<QLineEdit>(QStringLiteral("EKodP")))
        e->installEventFilter(this);
    if (auto* e = pole<QLineEdit>(QStringLiteral("ERokP"))) {
        e->installEventFilter(this);
        m_wyjscia.insert(e, [this] { ERokPExit(); });
    }
    if (auto* e = pole<QLineEdit>(QStringLiteral("EVin"))) {
        e->installEventFilter(this);
        m_wyjscia.insert(e, [this] { EVinExit(); });
        // A VIN of the right length, typed or filled by the scanner, clears
        // the warning colour at once; a wrong one is marked on leaving.
        connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
            if (regula::komunikatVin(t.trimmed()).isEmpty())
                ustawKolor(e, true);
        });
    }
    if (auto* b = pole<QAbstractButton>(QStringLiteral("btnKopOsP")))
        connect(b, &QAbstractButton::clicked, this, [this] { btnKopOsPClick(); });
    if (auto* rg = pole<TRadioGroup>(QStringLiteral("rgDataPR")))
        connect(rg, &TRadioGroup::clicked, this, [this] { rgDataPRClick(); });
    for (const char* n : {"rbKontrolaPdMIDS0", "rbKontrolaPdMIDS1"})
        if (auto* rb = pole<QAbstractButton>(QString::fromLatin1(n)))
            connect(rb, &QAbstractButton::toggled, this, [this] { rbKontrolaPdMIDS1Click(); });

    podlaczListe(pole<TComboBoxKB>(QStringLiteral("EGener")), [this] { EGenerChange(); });
    podlaczListe(pole<TComboBoxKB>(QStringLiteral("EOsMont")), [this] { EOsMontChange(); });
    for (int n = 1; n <= 2; ++n) {
        podlaczListe(pole<TComboBoxKB>(QStringLiteral("EZbTyp%1").arg(n)),
                     [this, n] { EZbTyp1Change(n); });
        podlaczListe(pole<TComboBoxKB>(QStringLiteral("EZbSr%1").arg(n)),
                     [this, n] { EZbSr1Change(n); });
        podlaczListe(pole<TComboBoxKB>(QStringLiteral("EZbPoj%1").arg(n)),
                     [this, n] { EZbPoj1Change(n); });
    }
    // A tank chosen in the picker unlocks its multivalve box.
    connect(&m_elem, &ElemInst::zbiornikWybrany, this, [this](int n) {
        if (auto* wz = pole<SlotEdit>(QStringLiteral("EWieloz%1").arg(n)))
            wz->setShowMode(false);
    });
}

bool ReguleEdytora::klawiszKoduP(QLineEdit* e, QKeyEvent* k)
{
    // Backspace is not passed to the rule, so the box deletes as usual.
    if (k->key() == Qt::Key_Backspace)
        return false;
    const QString t = k->text();
    // Keys without a character (arrows, Delete, Tab, Enter ...) and the
    // shortcuts other than paste go on as usual.
    if (k->matches(QKeySequence::Paste))
        return true;
    if (t.isEmpty() || (t.size() == 1 && t.at(0).unicode() < 32))
        return false;
    // Text of more than one character from a single key is dropped.
    if (t.size() != 1)
        return true;
    // With a selection, its start and length go to the rule. For example, "12-345" with "34"
    // selected gives cursor 3 and length 2.
    const int kursor = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int zazn = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    const regula::KrokKodu r = regula::kodPocztowyKlawisz(e->text(), kursor, zazn, t.at(0));
    if (!r.przyjety)
        return true;
    // The rule may append the dash and move the selection before the box types the key, and the
    // typed key then replaces that selection.
    if (r.tekst != e->text())
        e->setText(r.tekst);
    if (r.zaznaczenie > 0)
        e->setSelection(r.kursor, r.zaznaczenie);
    else
        e->setCursorPosition(r.kursor);
    return false; // the box types the key
}

bool ReguleEdytora::klawiszRokuP(QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste))
        return true;
    const QString t = k->text();
    if (t.isEmpty() || (t.size() == 1 && t.at(0).unicode() < 32))
        return false;
    // Only a single digit passes. Control keys have already returned false above, so Backspace, CR
    // and LF never reach klawiszRoku here.
    return t.size() != 1 || !regula::klawiszRoku(t.at(0));
}

bool ReguleEdytora::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const QString nazwa = obj->objectName();
        // Names are compared ignoring case, as kontrolka does.
        if (nazwa.compare(QLatin1String("EKodP"), Qt::CaseInsensitive) == 0)
            if (auto* e = qobject_cast<QLineEdit*>(obj))
                return klawiszKoduP(e, k);
        if (nazwa.compare(QLatin1String("ERokP"), Qt::CaseInsensitive) == 0)
            return klawiszRokuP(k);
    } else if (ev->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent*>(ev)->reason();
        // Switching windows or opening a popup is no leaving of the box.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            if (const auto it = m_wyjscia.constFind(obj); it != m_wyjscia.constEnd()) {
                // The rule runs on a copy, independent of the map entry.
                const auto f = it.value();
                f();
            }
        }
    }
    // Focus-out events and accepted keys go on to the widget as usual.
    return QObject::eventFilter(obj, ev);
}

} // namespace trelix
