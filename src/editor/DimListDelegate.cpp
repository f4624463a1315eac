#include "DimListDelegate.h"

#include "DimListModel.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

namespace trelix {

namespace {

// Characters whose shaping in a line of its own is the same as in the
// painter's one-line text path: no control codes (tabs and line breaks are
// laid out differently there) and nothing written right to left or
// changing the direction.
bool prostyZnak(char16_t c)
{
    if (c < 0x20 || c == 0x7f)
        return false;
    if (c < 0x0590) // Latin, Greek, Cyrillic, Armenian
        return true;
    return (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x2060) ||
           (c >= 0x20a0 && c < 0x2100);
}

bool prostyTekst(const QString& s)
{
    for (const QChar c : s)
        if (!prostyZnak(c.unicode()))
            return false;
    return true;
}

} // namespace

QRect DimListDelegate::textRect(const QRect& cell)
{
    return cell.adjusted(2, 2, -2, 0);
}

const lista::KoloryKomorki& DimListDelegate::kolory(int stat, bool zaznaczony, int wiersz,
                                                     const QPalette& paleta) const
{
    KoloryWiersza& c = m_kolory;
    if (c.wiersz != wiersz || c.stat != stat || c.zaznaczony != zaznaczony ||
        c.paleta != paleta.cacheKey()) {
        c.wiersz = wiersz;
        c.stat = stat;
        c.zaznaczony = zaznaczony;
        c.paleta = paleta.cacheKey();
        c.k = lista::koloryKomorki(stat, zaznaczony, wiersz, paleta);
    }
    return c.k;
}

const DimListDelegate::Uklad& DimListDelegate::uklad(const QString& tekst, const QFont& font,
                                                      QPaintDevice* urzadzenie) const
{
    const int dpi = urzadzenie ? urzadzenie->logicalDpiY() : 0;
    if (dpi != m_dpi || font != m_font) {
        m_teksty.clear();
        m_font = font;
        m_dpi = dpi;
    }
    auto it = m_teksty.constFind(tekst);
    if (it != m_teksty.constEnd())
        return *it;
    if (m_teksty.size() >= kTeksty)
        m_teksty.clear();
    Uklad& u = m_teksty[tekst];
    if (!prostyTekst(tekst))
        return u;
    QTextLayout layout(tekst, font, urzadzenie);
    layout.setCacheEnabled(true); // glyphRuns below uses the shaping of the line
    QTextOption opcje;
    opcje.setWrapMode(QTextOption::NoWrap);
    opcje.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(opcje);
    layout.beginLayout();
    QTextLine linia = layout.createLine();
    if (linia.isValid())
        linia.setPosition(QPointF(0, 0));
    const bool jednaLinia = linia.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!jednaLinia || linia.textLength() != tekst.size())
        return u;
    u.przebiegi = layout.glyphRuns();
    u.wznios = linia.ascent();
    for (const QGlyphRun& g : std::as_const(u.przebiegi))
        u.zasieg |= g.boundingRect();
    u.zasieg.translate(0, -u.wznios);
    // Antialiased edges may reach a pixel past the glyphs' boxes.
    u.zasieg.adjust(-1, -1, 1, 1);
    u.prosty = true;
    return u;
}

void DimListDelegate::rysuj(QPainter* painter, const QPointF& linia, const QRect& komorka,
                            const QString& tekst) const
{
    // The kept texts have no right-to-left characters: laid out left to
    // right, as the painter's automatic direction lays them out too.
    static const Uklad zwykly;
    const Uklad& u = painter->layoutDirection() != Qt::RightToLeft
                         ? uklad(tekst, painter->font(), painter->device())
                         : zwykly;
    if (!u.prosty) {
        painter->save();
        painter->setClipRect(komorka);
        painter->drawText(linia, tekst);
        painter->restore();
        return;
    }
    const bool wewnatrz = QRectF(komorka).contains(u.zasieg.translated(linia));
    if (!wewnatrz) {
        painter->save();
        painter->setClipRect(komorka);
    }
    const QPointF poczatek(linia.x(), linia.y() - u.wznios);
    for (const QGlyphRun& g : u.przebiegi)
        painter->drawGlyphRun(poczatek, g);
    if (!wewnatrz)
        painter->restore();
}

void DimListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const bool zaznaczony = option.state & QStyle::State_Selected;
    const QPalette& paleta = option.widget ? option.widget->palette() : option.palette;
    const auto* model = qobject_cast<const DimListModel*>(index.model());
    const int wiersz = index.row();
    const int kolumna = index.column();

    const int stat =
        model ? model->statAt(wiersz) : index.data(DimListModel::StatRole).toInt();
    const QString tekst =
        model ? model->textAt(wiersz, kolumna) : index.data(Qt::DisplayRole).toString();
    const lista::KoloryKomorki& k = kolory(stat, zaznaczony, wiersz, paleta);

    painter->fillRect(option.rect, k.tlo);
    if (tekst.isEmpty())
        return;
    // The painter is the grid's for all its cells: the font and the pen are
    // set when they differ, and stay for the next cell.
    if (painter->font() != option.font)
        painter->setFont(option.font);
    if (painter->pen().color() != k.tekst || painter->pen().brush().style() != Qt::SolidPattern)
        painter->setPen(k.tekst);
    // One line from the top-left corner of the text rectangle; the cell
    // clips what does not fit.
    const QRect r = textRect(option.rect);
    const QPointF linia(r.left(), r.top() + option.fontMetrics.ascent());
    rysuj(painter, linia, option.rect, tekst);

    // The matched part of the ordering column, written again in green.
    if (zaznaczony && !m_search.isEmpty()) {
        const QString pole = DimListModel::kolumny().value(kolumna).pole;
        if (model && pole.compare(model->order(), Qt::CaseInsensitive) == 0) {
            const int n =
                lista::dlugoscDopasowania(tekst, model->keyAt(wiersz), int(m_search.size()));
            if (n > 0) {
                painter->setPen(lista::kolorZielony());
                rysuj(painter, linia, option.rect, tekst.left(n));
            }
        }
    }
}

QSize DimListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString tekst = index.data(Qt::DisplayRole).toString();
    return QSize(option.fontMetrics.horizontalAdvance(tekst) + 4, 17);
}

} // namespace trelix
