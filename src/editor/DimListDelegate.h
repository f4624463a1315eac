// Paints the cells of the documentation list: light grey every other row,
// cancelled documentations in red, and, in the selected row, the part of
// the ordering column that matches the search text in green.
//
// A screen of the grid is some 300 cells and is painted again on every
// move of the current row, so a cell is painted without the round trips of
// the generic path: the texts and the status come straight from a
// DimListModel, the colours are chosen once a row, and the shaped glyphs
// of the texts are kept (by the text: makes, models and towns repeat from
// row to row) so a repaint only blits glyphs. A text whose glyphs
// stay inside the cell is drawn without a clip; a longer one is clipped at
// the cell's edge as before.
//
// The list's own grid (SiatkaListy) hands over a whole band of cells at
// once (paintCells): the backgrounds of a row go as one rectangle per
// colour, and the glyphs of all texts that stay inside their cells as one
// glyph run per font and colour, with the same pixels as cell by cell.
#pragma once

#include "DimListRules.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>

class QPaintDevice;

namespace trelix {

class DimListModel;

class DimListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The search text shown in the selected row (upper case; empty: none).
    void setSearch(const QString& search) { m_search = search; }
    QString search() const { return m_search; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text rectangle of a cell: 2 pixels in from its left and top edge.
    static QRect textRect(const QRect& cell);

    // A cell handed to paintCells: its rectangle (as the view would give it
    // to paint()), its row and column in the model, and whether it is
    // selected.
    struct Komorka {
        QRect rect;
        int wiersz = 0;
        int kolumna = 0;
        bool zaznaczony = false;
    };
    // What a cell shows: its text, background and text colours, and how
    // many leading characters are written again in green. Cells alike in
    // it and in their rectangles are painted alike, pixel for pixel.
    struct Wyglad {
        QString tekst;
        QColor tlo;
        QColor kolor;
        int zielony = 0;
        bool operator==(const Wyglad&) const = default;
    };
    // True when every background a cell may have in `paleta` is opaque, as
    // paintCells requires.
    static bool opaqueBackgrounds(const QPalette& paleta);
    // What `komorki` of `model` show, as paint() would show them in a view
    // whose palette is `paleta`.
    QList<Wyglad> describeCells(const DimListModel& model, const QList<Komorka>& komorki,
                                const QPalette& paleta) const;
    // Paints `komorki` showing `wyglady`, given row by row from left to
    // right, as paint() would one after another, with `option` the view's
    // options for all of them; the view draws no panel under them (the
    // backgrounds are opaque). Neighbouring cells of a row in one colour
    // are filled as one rectangle over the `odstep` pixels between them,
    // which the view's grid lines (opaque) paint over afterwards; a
    // background of colour `tlo` (when valid: painted already) is not
    // filled again.
    void paintCells(QPainter* painter, const QStyleOptionViewItem& option,
                    const QList<Komorka>& komorki, const QList<Wyglad>& wyglady, int odstep,
                    const QColor& tlo) const;

    // Texts whose glyphs are kept at most (about seven screens of cells);
    // beyond it the kept texts are dropped and shaped again as painted.
    static constexpr int kTeksty = 2048;
    int cachedTexts() const { return int(m_teksty.size()); }

private:
    // A text shaped once in the cell font: its glyph runs from the origin
    // of its line, how far above the baseline that line starts, and where
    // its glyphs reach relative to the baseline start.
    struct Uklad {
        QList<QGlyphRun> przebiegi;
        qreal wznios = 0;
        QRectF zasieg;
        bool prosty = false; // false: drawn by the painter's own text path
        // One run without decorations: its font, glyphs and their
        // positions, for gathering with other texts' glyphs.
        bool jedenPrzebieg = false;
        QRawFont czcionka;
        QList<quint32> glify;
        QList<QPointF> pozycje;
    };

    // Drops the kept texts when the font or the device's resolution changed.
    void sprawdzCzcionke(const QFont& font, QPaintDevice* urzadzenie) const;
    // The kept layout of `tekst` in the font checked last.
    const Uklad& uklad(const QString& tekst, const QFont& font, QPaintDevice* urzadzenie) const;
    // Draws `tekst` with its baseline starting at `linia`, clipped to `komorka`
    // unless its glyphs stay inside it.
    void rysuj(QPainter* painter, const QPointF& linia, const QRect& komorka,
               const QString& tekst) const;
    // How many leading characters of `tekst`, the selected cell's in row
    // `wiersz` and column `kolumna`, match the search: written again in
    // green in the ordering column.
    int zielonych(const DimListModel& model, int wiersz, int kolumna, const QString& tekst) const;
    const lista::KoloryKomorki& kolory(int stat, bool zaznaczony, int wiersz,
                                       const QPalette& paleta) const;

    QString m_search;

    mutable QHash<QString, Uklad> m_teksty;
    mutable QFont m_font;  // the font the kept texts are shaped in
    mutable int m_dpi = 0; // and the resolution of the device they were for

    // The colours of the row painted last.
    struct KoloryWiersza {
        int wiersz = -1;
        int stat = 0;
        bool zaznaczony = false;
        qint64 paleta = 0;
        lista::KoloryKomorki k;
    };
    mutable KoloryWiersza m_kolory;
};

} // namespace trelix
