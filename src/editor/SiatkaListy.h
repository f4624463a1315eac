// The grid of the documentation list (GDb1): a QTableView that paints the
// visible rows of a DimListModel through DimListDelegate in one pass.
//
// QTableView paints a screen of the list (some 300 cells) one cell at a
// time: an item option, the selection model and the style's row panel for
// every cell, then the grid as lines through the painter's line
// rasterizer. Here the view gathers the visible cells (rectangles, rows,
// columns, selection) once and the delegate paints them as a band
// (DimListDelegate::paintCells); the grid lines, opaque and one pixel
// wide, are filled as rectangles. The pixels are those of QTableView's own
// painting: the cells lie where it puts them, the style's row panel is
// covered by the delegate's opaque backgrounds, and the lines cover the
// same pixels.
//
// The rows are painted into an image of the viewport's size first, row by
// row, each row with what its cells showed there (their rectangles and
// DimListDelegate::Wyglad); a repaint copies the rows that show the same
// again from it and paints only the others. Glyphs are blended into the
// image exactly as into the window (the same image format and resolution,
// whole-pixel offsets only), so the copy has the same pixels.
//
// Anything else goes through QTableView::paintEvent: another model or
// delegate, delegates of single rows or columns, spans, right-to-left
// layout, a dashed or translucent grid, translucent list colours, a drag
// over the grid (its drop indicator).
#pragma once

#include "DimListDelegate.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QTableView>

namespace trelix {

class SiatkaListy : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

    // Paintings of the rows that went the single pass so far, and rows
    // painted in them (rather than copied from the kept image).
    int onePassPaints() const { return m_przebiegi; }
    int paintedRows() const { return m_malowaneWiersze; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints the rows in one pass; false, having painted nothing, when
    // they must go through QTableView's painting.
    bool rysujJednymPrzebiegiem(QPaintEvent* event);

    // A row held in m_obraz: its strip across the viewport, and its cells.
    struct Pas {
        QRect rect;
        QList<QRect> komorki;
        QList<DimListDelegate::Wyglad> wyglady;
    };
    // What every row of m_obraz was painted with.
    struct Ustawienia {
        QImage::Format format = QImage::Format_Invalid;
        QSize rozmiar;
        int dpiX = 0;
        int dpiY = 0;
        QFont font;
        QColor tlo;
        QColor siatka; // invalid: no grid
        int prawa = 0; // the right end of the lines
        bool operator==(const Ustawienia&) const = default;
    };
    QImage m_obraz;
    Ustawienia m_ustawienia;
    QList<Pas> m_pasy;

    int m_przebiegi = 0;
    int m_malowaneWiersze = 0;
};

} // namespace trelix
