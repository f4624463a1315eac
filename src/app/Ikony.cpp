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
    "document-open",           // 3
    "edit-find",               // 4
    "document-properties",     // 5
    "view-refresh",            // 6
    "mail-send-receive",       // 7
    "document-print",          // 8
    "x-office-document",       // 9, with a tick over it
    "help-browser",            // 10
    nullptr,                   // 11, a tick alone
    "process-stop",            // 12
    "edit-copy",               // 13
    "document-save",           // 14
    "edit-undo",               // 15
    "system-users",            // 16
};

QPixmap pusty()
{
    QPixmap p(Ikony::kRozmiar, Ikony::kRozmiar);
    p.fill(Qt::transparent);
    return p;
}

// A green tick in the square `r`, outlined so it reads on any picture.
void rysujPtaszek(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.40, r.top() + r.height() * 0.82);
    path.lineTo(r.left() + r.width() * 0.88, r.top() + r.height() * 0.18);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const qreal w = r.width() / 6.0;
    p.setPen(QPen(QColor(0x1c, 0x4a, 0x06), w + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(0x73, 0xd2, 0x16), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

} // namespace

QPixmap Ikony::obraz(int index)
{
    if (index < 0 || index >= kLiczba)
        return QPixmap();
    initIkonyResources();
    QPixmap pix = pusty();
    if (const char* plik = kPliki[index]) {
        QPixmap zPliku(QStringLiteral(":/trelix/ikony/%1.png").arg(QLatin1String(plik)));
        if (!zPliku.isNull())
            pix = zPliku.scaled(kRozmiar, kRozmiar, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (index == 9 || index == 11) {
        QPainter p(&pix);
        const QRectF r = index == 9 ? QRectF(9, 9, 15, 15) : QRectF(1, 2, 22, 20);
        rysujPtaszek(p, r);
    }
    return pix;
}

QIcon Ikony::ikona(int index)
{
    const QPixmap pix = obraz(index);
    return pix.isNull() ? QIcon() : QIcon(pix);
}

} // namespace trelix
