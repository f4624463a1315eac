/*
 * Paints the visible rows of the list in one pass when the model, delegate, grid and palette allow
 * it, and otherwise hands the event back to QTableView. The pass gathers the visible columns and
 * rows, builds one cell record per valid model index, asks the delegate to describe all of them,
 * then either paints them straight onto the viewport or goes through the kept image m_obraz.
 * m_pasy records, strip by strip, what each row there was painted with. Rows whose rectangles and
 * looks are unchanged are copied from the image, and only the others are repainted into it first.
 * Any change of m_ustawienia (format, size, dpi, font, background, grid colour, right edge)
 * empties m_pasy.
 */
#include "SiatkaListy.h"

#include "DimListModel.h"

#include <QHeaderView>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>

#include <cmath>

namespace trelix {

namespace {

// A fractional offset would place glyphs at other sub-pixel positions than in the kept image, so
// only whole-pixel offsets allow copying.
bool calkowite(qreal v)
{
    return std::floor(v) == v;
}

} // namespace

void SiatkaListy::paintEvent(QPaintEvent* event)
{
    // Counts only passes handled here. A false return has painted nothing, so QTableView paints
    // the whole event.
    if (rysujJednymPrzebiegiem(event))
        ++m_przebiegi;
    else
        QTableView::paintEvent(event);
}

bool SiatkaListy::rysujJednymPrzebiegiem(QPaintEvent* event)
{
    const auto* model = qobject_cast<const DimListModel*>(this->model());
    const auto* delegat = qobject_cast<const DimListDelegate*>(itemDelegate());
    const QHeaderView* tytuly = horizontalHeader();
    const QHeaderView* wskaznik = verticalHeader();
    const QItemSelectionModel* zaznaczenie = selectionModel();
    QWidget* vp = viewport();
    // Every refusal comes before the QPainter is opened, so the fallback always starts from an
    // untouched viewport.
    if (!model || !delegat || !zaznaczenie || isRightToLeft() || state() == DraggingState ||
        tytuly->count() == 0 || wskaznik->count() == 0)
        return false;
    const bool siatka = showGrid();
    if (siatka && gridStyle() != Qt::SolidLine)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor kolorSiatki = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    // Lines are filled as opaque rectangles, which matches only a solid, opaque grid. Translucent
    // list colours would let the style's row panel show through the delegate's backgrounds.
    if ((siatka && kolorSiatki.alpha() != 255) || !DimListDelegate::opaqueBackgrounds(palette()))
        return false;
    // With a header hidden, styles may want an outer line drawn as well.
    const bool linieZewnetrzne =
        siatka && (tytuly->isHidden() || wskaznik->isHidden()) &&
        style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);

    // The visible cells of the rows to paint, as QTableView finds them:
    // right of the last column and below the last row there is only the
    // viewport's background. The columns are taken across the whole width.
    const int odstep = siatka ? 1 : 0;
    const QRegion& region = event->region();
    QRect obszar = region.boundingRect();
    obszar.setLeft(0);
    // Stops at the last column's right edge. For example, a viewport 800 wide with a header length
    // of 600 and offset 0 gives right = 599.
    obszar.setRight(qMin(vp->width() - 1, tytuly->length() - tytuly->offset() - 1));
    obszar.setBottom(qMin(obszar.bottom(), wskaznik->length() - wskaznik->offset() - 1));
    struct Pozycja {
        int logiczna;
        int poczatek;
        int dlugosc;
        qsizetype pierwsza = 0; // of a row: its first cell in `komorki`
    };
    QVarLengthArray<Pozycja, 16> kolumny;
    QVarLengthArray<Pozycja, 64> wiersze;
    int lewa = -1;
    int gorny = -1;
    if (obszar.isValid()) {
        lewa = tytuly->visualIndexAt(obszar.left());
        int prawa = tytuly->visualIndexAt(obszar.right());
        // visualIndexAt gives -1 past either end: the sides fall back to the first and last
        // column, and the bottom to the last row.
        if (lewa == -1)
            lewa = 0;
        if (prawa == -1)
            prawa = tytuly->count() - 1;
        gorny = wskaznik->visualIndexAt(obszar.top());
        int dolny = wskaznik->visualIndexAt(obszar.bottom());
        if (dolny == -1)
            dolny = wskaznik->count() - 1;
        // A top of -1 means the region lies below the last row, so no row is collected and only an
        // empty painter is opened.
        if (gorny != -1 && gorny <= dolny) {
            for (int v = lewa; v <= prawa; ++v) {
                const int c = tytuly->logicalIndex(v);
                if (tytuly->isSectionHidden(c))
                    continue;
                if (itemDelegateForColumn(c))
                    return false;
                kolumny.append({c, columnViewportPosition(c), columnWidth(c)});
            }
            for (int v = gorny; v <= dolny; ++v) {
                const int r = wskaznik->logicalIndex(v);
                if (wskaznik->isSectionHidden(r))
                    continue;
                const Pozycja w{r, rowViewportPosition(r), rowHeight(r)};
                // Skips rows inside the bounding rectangle that the region itself misses, such as
                // the gap between two separately updated rows.
                if (!region.intersects(QRect(0, w.poczatek, vp->width(), w.dlugosc)))
                    continue;
                if (itemDelegateForRow(r))
                    return false;
                wiersze.append(w);
            }
        }
    }
    QList<DimListDelegate::Komorka> komorki;
    komorki.reserve(kolumny.size() * wiersze.size());
    for (Pozycja& w : wiersze) {
        w.pierwsza = komorki.size();
        for (const Pozycja& k : kolumny) {
            const QModelIndex ix = model->index(w.logiczna, k.logiczna);
            // Skipping invalid indexes lets a row hold fewer cells than there are columns.
            // koniec() therefore takes each row's end from the next row's start.
            if (!ix.isValid())
                continue;
            if (rowSpan(w.logiczna, k.logiczna) != 1 || columnSpan(w.logiczna, k.logiczna) != 1)
                return false;
            // Shrinking by odstep leaves each cell's last pixel column and row to the grid lines,
            // as QTableView does.
            komorki.append({QRect(k.poczatek, w.poczatek, k.dlugosc - odstep, w.dlugosc - odstep),
                            w.logiczna, k.logiczna, zaznaczenie->isSelected(ix)});
        }
    }
    const QList<DimListDelegate::Wyglad> wyglady = delegat->describeCells(
        *model, komorki, option.widget ? option.widget->palette() : option.palette);
    auto koniec = [&](int j) {
        return j + 1 < wiersze.size() ? wiersze[j + 1].pierwsza : komorki.size();
    };

    // The viewport's own background, painted before this when it is one
    // opaque colour: rows of that colour need no second fill.
    QColor tlo;
    // tlo stays invalid unless the viewport fills itself with one opaque solid colour. An invalid
    // tlo rules out the image, because its strips are filled with tlo.
    if (vp->autoFillBackground() && !vp->testAttribute(Qt::WA_OpaquePaintEvent) &&
        !vp->testAttribute(Qt::WA_NoSystemBackground)) {
        const QBrush& pedzel = vp->palette().brush(vp->backgroundRole());
        if (pedzel.style() == Qt::SolidPattern && pedzel.isOpaque())
            tlo = pedzel.color();
    }

    // QTableView's lines are one pixel wide, whole pixels and opaque: the
    // same pixels as rectangles.
    auto linie = [&](QPainter& p, int j0, int j1, int gora, int dol) {
        // Each row gets a horizontal line on its bottom pixel, up to obszar.right(). Each column
        // gets a vertical line on its right pixel, from gora to dol.
        for (int j = j0; j < j1; ++j)
            p.fillRect(
                QRect(0, wiersze[j].poczatek + wiersze[j].dlugosc - 1, obszar.right() + 1, 1),
                kolorSiatki);
        if (dol >= gora)
            for (const Pozycja& k : kolumny)
                p.fillRect(QRect(k.poczatek + k.dlugosc - 1, gora, 1, dol - gora + 1), kolorSiatki);
    };

    QPainter painter(vp);
    if (wiersze.isEmpty())
        return true;

    // The kept image, when the rows can go through it.
    QPaintEngine* silnik = painter.paintEngine();
    QPaintDevice* cel = silnik ? silnik->paintDevice() : nullptr;
    const QTransform t = painter.deviceTransform();
    QImage::Format format = QImage::Format_Invalid;
    // Only a raster engine painting into a QImage yields a format to match, so glyphs blend
    // identically in the copy.
    if (cel && cel->devType() == QInternal::Image && silnik->type() == QPaintEngine::Raster)
        format = static_cast<QImage*>(cel)->format();
    const bool zObrazu = tlo.isValid() && !linieZewnetrzne && t.type() <= QTransform::TxTranslate &&
                         calkowite(t.dx()) && calkowite(t.dy()) &&
                         (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                          format == QImage::Format_ARGB32_Premultiplied);
    Ustawienia ustawienia{format,
                          vp->size(),
                          vp->logicalDpiX(),
                          vp->logicalDpiY(),
                          option.font,
                          tlo,
                          siatka ? kolorSiatki : QColor(),
                          obszar.right()};
    // A change of any setting drops every kept strip and allocates a fresh, unfilled image.
    if (zObrazu && ustawienia != m_ustawienia) {
        m_pasy.clear();
        m_obraz = QImage(vp->size(), format);
        // Dots per metre are rounded: 96 dpi / 0.0254 = 3779.5, giving 3780. The check below
        // catches a value that does not read back as the same logical dpi.
        m_obraz.setDotsPerMeterX(qRound(ustawienia.dpiX / 0.0254));
        m_obraz.setDotsPerMeterY(qRound(ustawienia.dpiY / 0.0254));
        m_ustawienia = ustawienia;
        if (m_obraz.logicalDpiX() != ustawienia.dpiX || m_obraz.logicalDpiY() != ustawienia.dpiY)
            m_ustawienia.format = QImage::Format_Invalid; // fonts would differ: never kept
    }
    if (!zObrazu || m_ustawienia.format == QImage::Format_Invalid) {
        // Direct path: the delegate paints every cell onto the viewport, and the grid follows over
        // the whole painted height.
        delegat->paintCells(&painter, option, komorki, wyglady, odstep, tlo);
        m_malowaneWiersze += int(wiersze.size());
        if (siatka) {
            linie(painter, 0, int(wiersze.size()), obszar.top(), obszar.bottom());
            // Outer lines go on the first painted row's top and the first column's left edge,
            // drawn with a pen in the grid's style.
            if (linieZewnetrzne) {
                painter.setPen(QPen(kolorSiatki, 1, gridStyle()));
                if (tytuly->isHidden()) {
                    const int y = rowViewportPosition(wskaznik->logicalIndex(gorny));
                    painter.drawLine(obszar.left(), y, obszar.right(), y);
                }
                if (wskaznik->isHidden()) {
                    const int x = columnViewportPosition(tytuly->logicalIndex(lewa));
                    painter.drawLine(x, obszar.top(), x, obszar.bottom());
                }
            }
        }
        return true;
    }

    // Rows whose strip in the image shows something else are painted there.
    auto pasWiersza = [&](int j) {
        return QRect(0, wiersze[j].poczatek, vp->width(), wiersze[j].dlugosc);
    };
    QVarLengthArray<int, 64> doMalowania;
    for (int j = 0; j < wiersze.size(); ++j) {
        const QRect pas = pasWiersza(j);
        const qsizetype od = wiersze[j].pierwsza;
        const qsizetype ile = koniec(j) - od;
        bool aktualny = false;
        // A strip is current only when a kept strip with the same rectangle holds the same cell
        // rectangles and looks, in order. The first kept strip with that rectangle decides.
        for (const Pas& p : std::as_const(m_pasy)) {
            if (p.rect != pas)
                continue;
            aktualny = p.komorki.size() == ile;
            for (qsizetype i = 0; aktualny && i < ile; ++i)
                aktualny = p.komorki.at(i) == komorki.at(od + i).rect &&
                           p.wyglady.at(i) == wyglady.at(od + i);
            break;
        }
        if (!aktualny)
            doMalowania.append(j);
    }
    if (!doMalowania.isEmpty()) {
        QPainter p(&m_obraz);
        p.setRenderHints(painter.renderHints());
        p.setLayoutDirection(painter.layoutDirection());
        QList<DimListDelegate::Komorka> kk;
        QList<DimListDelegate::Wyglad> ww;
        for (const int j : doMalowania) {
            const QRect pas = pasWiersza(j);
            // Filling with tlo first covers the strip's part right of the last column and any
            // cells dropped since.
            p.fillRect(pas, tlo);
            Pas nowy{pas, {}, wyglady.mid(wiersze[j].pierwsza, koniec(j) - wiersze[j].pierwsza)};
            for (qsizetype i = wiersze[j].pierwsza; i < koniec(j); ++i) {
                kk.append(komorki.at(i));
                nowy.komorki.append(komorki.at(i).rect);
            }
            ww.append(nowy.wyglady);
            // Kept strips overlapping the new one are dropped, since their pixels are partly
            // overwritten, for example after a row changed height.
            m_pasy.removeIf([&](const Pas& s) { return s.rect.intersects(pas); });
            m_pasy.append(std::move(nowy));
        }
        // All stale rows go to the delegate in a single call. The lines are then drawn per row,
        // limited to that row's strip.
        delegat->paintCells(&p, option, kk, ww, odstep, tlo);
        if (siatka)
            for (const int j : doMalowania) {
                const QRect pas = pasWiersza(j);
                linie(p, j, j + 1, pas.top(), pas.bottom());
            }
        m_malowaneWiersze += int(doMalowania.size());
    }

    // Then the rows are copied, neighbouring ones at once; the image is
    // opaque, so copying is the same as drawing it over.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Groups adjacent rows into one copy. Rows at y 0 and 20, both 20 high, join, while a
    // following row at 60 starts a new group.
    for (int j = 0; j < wiersze.size();) {
        int k = j + 1;
        while (k < wiersze.size() &&
               wiersze[k].poczatek == wiersze[k - 1].poczatek + wiersze[k - 1].dlugosc)
            ++k;
        const QRect zrodlo =
            QRect(0, wiersze[j].poczatek, obszar.right() + 1,
                  wiersze[k - 1].poczatek + wiersze[k - 1].dlugosc - wiersze[j].poczatek)
                .intersected(m_obraz.rect());
        if (zrodlo.isValid())
            painter.drawImage(zrodlo.topLeft(), m_obraz, zrodlo);
        j = k;
    }
    return true;
}

} // namespace trelix
