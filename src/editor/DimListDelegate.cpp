#include "DimListDelegate.h"

#include "DimListModel.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>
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

void DimListDelegate::sprawdzCzcionke(const QFont& font, QPaintDevice* urzadzenie) const
{
    const int dpi = urzadzenie ? urzadzenie->logicalDpiY() : 0;
    if (dpi != m_dpi || font != m_font) {
        m_teksty.clear();
        m_font = font;
        m_dpi = dpi;
    }
}

const DimListDelegate::Uklad& DimListDelegate::uklad(const QString& tekst, const QFont& font,
                                                     QPaintDevice* urzadzenie) const
{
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
    if (u.przebiegi.size() == 1 && !u.przebiegi.front().flags()) {
        const QGlyphRun& g = u.przebiegi.front();
        u.czcionka = g.rawFont();
        u.glify = g.glyphIndexes();
        u.pozycje = g.positions();
        u.jedenPrzebieg = u.czcionka.isValid() && u.glify.size() == u.pozycje.size();
    }
    return u;
}

void DimListDelegate::rysuj(QPainter* painter, const QPointF& linia, const QRect& komorka,
                            const QString& tekst) const
{
    // The kept texts have no right-to-left characters: laid out left to
    // right, as the painter's automatic direction lays them out too.
    static const Uklad zwykly;
    const bool ltr = painter->layoutDirection() != Qt::RightToLeft;
    if (ltr)
        sprawdzCzcionke(painter->font(), painter->device());
    const Uklad& u = ltr ? uklad(tekst, painter->font(), painter->device()) : zwykly;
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

    const int stat = model ? model->statAt(wiersz) : index.data(DimListModel::StatRole).toInt();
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
    const int n = zaznaczony && model ? zielonych(*model, wiersz, kolumna, tekst) : 0;
    if (n > 0) {
        painter->setPen(lista::kolorZielony());
        rysuj(painter, linia, option.rect, tekst.left(n));
    }
}

int DimListDelegate::zielonych(const DimListModel& model, int wiersz, int kolumna,
                               const QString& tekst) const
{
    if (m_search.isEmpty() || tekst.isEmpty() ||
        DimListModel::kolumny().value(kolumna).pole.compare(model.order(), Qt::CaseInsensitive) !=
            0)
        return 0;
    return lista::dlugoscDopasowania(tekst, model.keyAt(wiersz), int(m_search.size()));
}

bool DimListDelegate::opaqueBackgrounds(const QPalette& paleta)
{
    for (const int stat : {0, 4})
        for (const bool zaznaczony : {false, true})
            for (const int wiersz : {0, 1})
                if (lista::koloryKomorki(stat, zaznaczony, wiersz, paleta).tlo.alpha() != 255)
                    return false;
    return true;
}

QList<DimListDelegate::Wyglad> DimListDelegate::describeCells(const DimListModel& model,
                                                              const QList<Komorka>& komorki,
                                                              const QPalette& paleta) const
{
    QList<Wyglad> wyglady(komorki.size());
    int wiersz = -1;
    int stat = 0;
    for (qsizetype i = 0; i < komorki.size(); ++i) {
        const Komorka& c = komorki.at(i);
        if (c.wiersz != wiersz) {
            wiersz = c.wiersz;
            stat = model.statAt(wiersz);
        }
        const lista::KoloryKomorki& k = kolory(stat, c.zaznaczony, wiersz, paleta);
        Wyglad& w = wyglady[i];
        w.tekst = model.textAt(c.wiersz, c.kolumna);
        w.tlo = k.tlo;
        w.kolor = k.tekst;
        if (c.zaznaczony)
            w.zielony = zielonych(model, c.wiersz, c.kolumna, w.tekst);
    }
    return wyglady;
}

void DimListDelegate::paintCells(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QList<Komorka>& komorki, const QList<Wyglad>& wyglady,
                                 int odstep, const QColor& tlo) const
{
    const qsizetype n = qMin(komorki.size(), wyglady.size());

    // The backgrounds: a run of neighbouring cells of a row in one colour is
    // one rectangle.
    QRect pas;
    QColor kolorPasa;
    auto wypelnij = [&] {
        if (pas.isValid() && kolorPasa != tlo)
            painter->fillRect(pas, kolorPasa);
        pas = QRect();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QRect& r = komorki.at(i).rect;
        const QColor& k = wyglady.at(i).tlo;
        if (pas.isValid() && r.isValid() && kolorPasa == k && r.top() == pas.top() &&
            r.bottom() == pas.bottom() && r.left() == pas.right() + 1 + odstep) {
            pas.setRight(r.right());
        } else {
            wypelnij();
            pas = r;
            kolorPasa = k;
        }
    }
    wypelnij();

    // The texts. Those that stay inside their cells in one run are
    // gathered by font and colour: the cells do not overlap, so the order
    // of their glyphs across cells changes no pixel, and a glyph lands
    // where its own run would put it (the same sum of the run's origin and
    // the glyph's position). The others, and the green part of the
    // selected row, follow one at a time.
    painter->setFont(option.font);
    const QFont& font = painter->font();
    QPaintDevice* urzadzenie = painter->device();
    const bool ltr = painter->layoutDirection() != Qt::RightToLeft;
    if (ltr)
        sprawdzCzcionke(font, urzadzenie);
    const int wznios = option.fontMetrics.ascent();

    struct Partia {
        QRawFont czcionka;
        QColor kolor;
        QList<quint32> glify;
        QList<QPointF> pozycje;
    };
    QVarLengthArray<Partia, 4> partie;
    struct Osobno {
        qsizetype i;
        bool caly; // the whole text (not gathered)
    };
    QVarLengthArray<Osobno, 16> osobno;

    for (qsizetype i = 0; i < n; ++i) {
        const QRect& komorka = komorki.at(i).rect;
        const Wyglad& w = wyglady.at(i);
        if (w.tekst.isEmpty())
            continue;
        bool zebrany = false;
        if (ltr) {
            const Uklad& u = uklad(w.tekst, font, urzadzenie);
            const QRect r = textRect(komorka);
            const QPointF linia(r.left(), r.top() + wznios);
            if (u.jedenPrzebieg && QRectF(komorka).contains(u.zasieg.translated(linia))) {
                Partia* p = nullptr;
                for (Partia& q : partie)
                    if (q.kolor == w.kolor && q.czcionka == u.czcionka)
                        p = &q;
                if (!p) {
                    partie.append(Partia{u.czcionka, w.kolor, {}, {}});
                    p = &partie.back();
                }
                const QPointF poczatek(linia.x(), linia.y() - u.wznios);
                p->glify.append(u.glify);
                for (const QPointF& g : u.pozycje)
                    p->pozycje.append(poczatek + g);
                zebrany = true;
            }
        }
        if (!zebrany || w.zielony > 0)
            osobno.append(Osobno{i, !zebrany});
    }

    for (const Partia& p : partie) {
        QGlyphRun g;
        g.setRawFont(p.czcionka);
        g.setGlyphIndexes(p.glify);
        g.setPositions(p.pozycje);
        painter->setPen(p.kolor);
        painter->drawGlyphRun(QPointF(), g);
    }
    for (const Osobno& o : osobno) {
        const QRect& komorka = komorki.at(o.i).rect;
        const Wyglad& w = wyglady.at(o.i);
        const QRect r = textRect(komorka);
        const QPointF linia(r.left(), r.top() + wznios);
        if (o.caly) {
            painter->setPen(w.kolor);
            rysuj(painter, linia, komorka, w.tekst);
        }
        if (w.zielony > 0) {
            painter->setPen(lista::kolorZielony());
            rysuj(painter, linia, komorka, w.tekst.left(w.zielony));
        }
    }
}

QSize DimListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString tekst = index.data(Qt::DisplayRole).toString();
    return QSize(option.fontMetrics.horizontalAdvance(tekst) + 4, 17);
}

} // namespace trelix
