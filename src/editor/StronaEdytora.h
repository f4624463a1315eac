// The editor page of the documentation frame: the three tabs with every
// control of one documentation, "Zapisz" and "Anuluj", the component slots
// (ElemInst) and the field rules (ReguleEdytora). It fills its controls from
// a Dokumentacja (setForms) and gives one back (dokumentacja()); it reads
// and writes nothing in the database except its pick lists.
#pragma once

#include "TaProd.h"

#include "session/Dokumentacja.h"
#include "session/Komunikat.h"

#include <QVector>
#include <QWidget>

#include <memory>

class QIcon;

namespace Ui {
class StronaEdytora;
}

namespace trelix {

class TFDbf;
class ElemInst;
class ReguleEdytora;

class StronaEdytora : public QWidget
{
    Q_OBJECT
public:
    explicit StronaEdytora(QWidget* parent = nullptr);
    ~StronaEdytora() override;

    // Binds the page to the session (none: no database) and fills the pick
    // lists: producers and the slot table, tank types, makes, and the
    // fitters of the profile. Database errors are thrown.
    void Inicjuj(TFDbf* sesja);

    // Every control shows the documentation. `lEdycja`: the mode being
    // entered (the tank rules fill their lists for it). Loading opens no
    // picker and runs the period rule as a choice by code does.
    void setForms(const Dokumentacja& d, bool lEdycja);
    // The blank defaults of a new documentation.
    void zeruj();
    // The documentation the controls hold, as a save takes it (the second
    // tank not yet moved; id 0). Throws std::invalid_argument with the
    // Polish message when an emission box holds no number.
    Dokumentacja dokumentacja() const;
    // Looks up again the typed names whose look-up failed (the connection
    // was lost), so that a save stores what the boxes show. Database errors
    // are thrown.
    void sprawdzNieudaneSloty();

    // Read-only or editable. Emits nothing.
    void PrzelKontrol(bool lEdycja);
    // "Zapisz", "Anuluj" and the owner-copy button, shown while editing.
    void pokazPrzyciski(bool widoczne);
    // The copy action: numbers emptied, dated today.
    void bezNumeru();
    // The first tab and the first tank shown.
    void naPoczatek();

    // The fields Enter moves through on tab `zakladka` of pg2, in tab
    // order: editable boxes, lists, check boxes and one radio button of
    // each group; never a push button ("Zapisz", "Anuluj").
    QList<QWidget*> polaZakladki(int zakladka) const;
    // Focus to the first field of the first tab (entering edit mode).
    void naPierwszePole();
    // Enter in a field: the focus moves to the next field of its tab, after
    // the last one to the first field of the next tab (from the last tab
    // back to the first). False when `od` is no field of the page.
    bool doNastepnegoPola(QWidget* od);

    void setGlify(const QIcon& zapisz, const QIcon& anuluj);

    ElemInst& elem() const { return *m_elem; }
    ReguleEdytora& reguly() const { return *m_reguly; }

    // Makes (EMarka) and tank types (EZbTyp1, EZbTyp2); Ind is the item.
    QVector<TaProd> aMarki;
    QVector<TaProd> aTypZbr;

    // Messages of the page, its slots and its rules (a message box unless
    // replaced).
    Komunikator komunikator;

    std::unique_ptr<Ui::StronaEdytora> ui;

signals:
    void zapiszKlik();
    void anulujKlik();

private:
    void pokaz(const Komunikat& k);
    void ustawZbiornik(const Dokumentacja& d, int n);

    TFDbf* m_sesja = nullptr;
    ElemInst* m_elem = nullptr; // child of the page
    std::unique_ptr<ReguleEdytora> m_reguly;
};

} // namespace trelix
