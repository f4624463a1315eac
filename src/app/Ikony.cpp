#include "Ikony.h"

#include <QPainter>
#include <QPainterPath>

// The resources live in a static library: register them on first use.
static void initIkonyResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace trelix {

namespace {

// Files of the pictures, by index; empty where the picture is drawn.
constexpr const char* kPliki[Ikony::kLiczba] = {
    "system-log-out",          // 0
    "document-new",            // 1
    "accessories-text-editor", // 2
    "document-save",           // 3
    nullptr,                   // 4, a cross alone
    "document-properties",     // 5
    "go-previous",             // 6
    "mail-send-receive",       // 7
    "document-print",          // 8
    "x-office-document",       // 9, with a tick over it
    "help-browser",            // 10
    nullptr,                   // 11, a tick alone
    "process-stop",            // 12
    "edit-copy",               // 13
    "package-x-generic",       // 14
    "edit-undo",               // 15
    "system-users",            // 16
};

QPixmap pusty()
{
    QPixmap p(Ikony::kRozmiar, Ikony::kRozmiar);
    p.fill(Qt::transparent);
    return p;
}

// A stroke in two colours: the darker one outlines it, so it reads on any
// picture.
void rysujZnak(QPainter& p, const QPainterPath& path, qreal szer, const QColor& obrys,
               const QColor& kolor)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(obrys, szer + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(kolor, szer, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// A green tick in the square `r`.
void rysujPtaszek(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.40, r.top() + r.height() * 0.82);
    path.lineTo(r.left() + r.width() * 0.88, r.top() + r.height() * 0.18);
    rysujZnak(p, path, r.width() / 6.0, QColor(0x1c, 0x4a, 0x06), QColor(0x73, 0xd2, 0x16));
}

// A red cross in the square `r`.
void rysujKrzyzyk(QPainter& p, const QRectF& r)
{
    const QRectF k =
        r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    QPainterPath path;
    path.moveTo(k.topLeft());
    path.lineTo(k.bottomRight());
    path.moveTo(k.topRight());
    path.lineTo(k.bottomLeft());
    rysujZnak(p, path, r.width() / 6.0, QColor(0x7a, 0x0a, 0x0a), QColor(0xe2, 0x3b, 0x2e));
}

} // namespace

QPixmap Ikony::obraz(int index)
{
    if (index < 0 || index >= kLiczba)
        return QPixmap();
    initIkonyResources();
    QPixmap pix = pusty();
    if (const QString f = plik(index); !f.isEmpty()) {
        QPixmap zPliku(QStringLiteral(":/trelix/ikony/") + f);
        if (!zPliku.isNull())
            pix = zPliku.scaled(kRozmiar, kRozmiar, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (index == 9 || index == 11) {
        QPainter p(&pix);
        const QRectF r = index == 9 ? QRectF(9, 9, 15, 15) : QRectF(1, 2, 22, 20);
        rysujPtaszek(p, r);
    } else if (index == 4) {
        QPainter p(&pix);
        rysujKrzyzyk(p, QRectF(1, 1, 22, 22));
    }
    return pix;
}

QString Ikony::plik(int index)
{
    if (index < 0 || index >= kLiczba || !kPliki[index])
        return QString();
    return QLatin1String(kPliki[index]) + QLatin1String(".png");
}

QIcon Ikony::ikona(int index)
{
    const QPixmap pix = obraz(index);
    return pix.isNull() ? QIcon() : QIcon(pix);
}

} // namespace trelix
