/*
 * Builds the login dialog and the account check behind it. The constructor paints a drawn
 * background, filters the events of the user box, the password box and both buttons, and centres
 * the window. The filter sends keys through FormKeyPress and makes OK the default button only
 * while the password has the focus. OKBtnClick checks the session's four stored accounts with
 * sprawdzLogin, stores the authorised person on a match, and closes either way, so one wrong
 * attempt ends the dialog with Rejected.
 */
#include "Haslo.h"

#include "ui_Haslo.h"

#include "editor/OknoKomunikatu.h"
#include "editor/WielkieLitery.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

namespace trelix {

namespace {

// Only the letters a-z are raised; ł, ą and the rest stay as they are, so a
// stored login with such a letter never equals what the edit box produces.
QString loginWielkimi(const QString& login)
{
    QString s = login;
    for (QChar& c : s) {
        // Shifts by the fixed distance between the two ASCII ranges, so 'k' (107) becomes 'K'
        // (75); a digit or 'ł' fails the test and is kept.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return s;
}

// The picture behind the dialog: evening sky, a road, a car with a gas
// tank in its boot, and the program's name.
QPixmap obrazLogowania(const QSize& size, qreal dpr)
{
    // The pixmap holds size times dpr device pixels while the painter works in logical units, so a
    // 400 x 300 dialog at ratio 2 gets 800 x 600 pixels and every coordinate below stays relative
    // to w and h.
    QPixmap pix(size * dpr);
    pix.setDevicePixelRatio(dpr);
    const qreal w = size.width(), h = size.height();

    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient niebo(0, 0, 0, h);
    niebo.setColorAt(0.0, QColor(0x12, 0x2b, 0x4a));
    niebo.setColorAt(0.55, QColor(0x2f, 0x6d, 0xa3));
    niebo.setColorAt(1.0, QColor(0x9c, 0xc8, 0xe6));
    p.fillRect(QRectF(0, 0, w, h), niebo);

    // sun glow on the horizon
    QRadialGradient slonce(QPointF(w * 0.78, h * 0.52), h * 0.45);
    slonce.setColorAt(0.0, QColor(255, 214, 140, 200));
    slonce.setColorAt(1.0, QColor(255, 214, 140, 0));
    p.fillRect(QRectF(0, 0, w, h), slonce);

    // road
    const qreal droga = h * 0.62;
    p.fillRect(QRectF(0, droga, w, h - droga), QColor(0x3a, 0x3f, 0x45));
    p.setPen(QPen(QColor(0xee, 0xee, 0xee), 3, Qt::DashLine));
    p.drawLine(QPointF(0, droga + (h - droga) * 0.55), QPointF(w, droga + (h - droga) * 0.55));

    // car body, seen from the side, standing on the road at the left
    const qreal x0 = w * 0.05, podstawa = droga + h * 0.06, dl = w * 0.42;
    // Outline points are fractions of the car length dl and of h measured up from podstawa, so the
    // car scales with the dialog.
    QPainterPath nadwozie;
    nadwozie.moveTo(x0, podstawa - h * 0.05);
    nadwozie.lineTo(x0, podstawa - h * 0.13);
    nadwozie.quadTo(x0 + dl * 0.02, podstawa - h * 0.17, x0 + dl * 0.20, podstawa - h * 0.18);
    nadwozie.lineTo(x0 + dl * 0.33, podstawa - h * 0.30);
    nadwozie.lineTo(x0 + dl * 0.68, podstawa - h * 0.30);
    nadwozie.lineTo(x0 + dl * 0.85, podstawa - h * 0.18);
    nadwozie.quadTo(x0 + dl * 0.99, podstawa - h * 0.17, x0 + dl, podstawa - h * 0.12);
    nadwozie.lineTo(x0 + dl, podstawa - h * 0.05);
    nadwozie.closeSubpath();
    QLinearGradient lakier(0, podstawa - h * 0.30, 0, podstawa);
    lakier.setColorAt(0.0, QColor(0xd9, 0x3b, 0x30));
    lakier.setColorAt(1.0, QColor(0x7a, 0x16, 0x12));
    p.setPen(QPen(QColor(0x30, 0x08, 0x06), 1.5));
    p.setBrush(lakier);
    p.drawPath(nadwozie);

    // windows
    QPainterPath szyby;
    szyby.moveTo(x0 + dl * 0.24, podstawa - h * 0.185);
    szyby.lineTo(x0 + dl * 0.35, podstawa - h * 0.28);
    szyby.lineTo(x0 + dl * 0.66, podstawa - h * 0.28);
    szyby.lineTo(x0 + dl * 0.80, podstawa - h * 0.185);
    szyby.closeSubpath();
    p.setBrush(QColor(0xbf, 0xdc, 0xf0));
    p.drawPath(szyby);
    p.drawLine(QPointF(x0 + dl * 0.51, podstawa - h * 0.28),
               QPointF(x0 + dl * 0.51, podstawa - h * 0.185));

    // the gas tank, shown through the boot as a cylinder
    const QRectF zbiornik(x0 + dl * 0.70, podstawa - h * 0.165, dl * 0.24, h * 0.09);
    QLinearGradient stal(0, zbiornik.top(), 0, zbiornik.bottom());
    stal.setColorAt(0.0, QColor(0xd8, 0xf0, 0xd0));
    stal.setColorAt(0.5, QColor(0x4c, 0xa6, 0x3c));
    stal.setColorAt(1.0, QColor(0x1f, 0x55, 0x18));
    p.setBrush(stal);
    p.setPen(QPen(QColor(0x10, 0x30, 0x0c), 1.2));
    p.drawRoundedRect(zbiornik, zbiornik.height() / 2, zbiornik.height() / 2);
    p.setBrush(QColor(0xf2, 0xc1, 0x2e));
    p.drawEllipse(QPointF(zbiornik.center().x(), zbiornik.top() + 2), 4, 3);

    // wheels
    for (qreal k : {0.22, 0.80}) {
        const QPointF srodek(x0 + dl * k, podstawa - h * 0.05);
        p.setBrush(QColor(0x1b, 0x1b, 0x1b));
        p.setPen(Qt::NoPen);
        p.drawEllipse(srodek, h * 0.065, h * 0.065);
        p.setBrush(QColor(0xb0, 0xb4, 0xb8));
        p.drawEllipse(srodek, h * 0.032, h * 0.032);
    }

    // name
    QFont f = p.font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(h * 0.20));
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QPointF(w * 0.05 + 3, h * 0.25 + 3), QStringLiteral("Trelix"));
    p.setPen(Qt::white);
    p.drawText(QPointF(w * 0.05, h * 0.25), QStringLiteral("Trelix"));
    f.setBold(false);
    f.setPixelSize(int(h * 0.055));
    p.setFont(f);
    p.setPen(QColor(0xe6, 0xef, 0xf7));
    p.drawText(QPointF(w * 0.055, h * 0.34), QStringLiteral("dokumentacja instalacji LPG"));
    p.end();
    return pix;
}

bool jestEnter(const QKeyEvent* key)
{
    // Keypad Enter carries KeypadModifier, which is masked out so it counts like Return; any other
    // modifier, such as Shift, makes the key not an Enter.
    const auto mod = key->modifiers() & ~Qt::KeypadModifier;
    return mod == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

} // namespace

WynikLogowania sprawdzLogin(const std::array<TUzytkownik, 4>& users, const QString& uzytkownik,
                            const QString& haslo)
{
    WynikLogowania wynik;
    // Walking from the last account to the first lets a later match overwrite an earlier one, so
    // the lowest index that matches is the one left in wynik.
    for (int i = int(users.size()) - 1; i >= 0; --i) {
        const TUzytkownik& u = users[std::size_t(i)];
        // An empty typed name skips every account, leaving ok false.
        if (uzytkownik.isEmpty())
            continue;
        if (loginWielkimi(u.Login) == uzytkownik && u.Haslo == haslo) {
            wynik.ok = true;
            wynik.upowazniony = u.Upowazniony;
        }
    }
    return wynik;
}

TPasswordDlg::TPasswordDlg(TFDbf& sesja, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TPasswordDlg>()), m_sesja(sesja)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Logowanie do programu"));

    // The picture label covers the whole dialog and is lowered beneath the controls; the pixmap is
    // drawn once, for the size the form gives the dialog.
    ui->Image1->setGeometry(rect());
    ui->Image1->setPixmap(obrazLogowania(size(), devicePixelRatioF()));
    ui->Image1->lower();

    ui->EUzyt->setValidator(new WielkieLitery(ui->EUzyt));
    ui->Password->setEchoMode(QLineEdit::Password);

    // Neither button takes Enter by itself: the default is set only while
    // the password has the focus.
    for (QPushButton* b : {ui->OKBtn, ui->CancelBtn}) {
        // Turning off autoDefault as well keeps a focused button from becoming the default on its
        // own, so only PasswordEnter and PasswordExit decide it.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ui->OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Key preview: the dialog sees the keys of its controls first.
    for (QWidget* w : {static_cast<QWidget*>(ui->EUzyt), static_cast<QWidget*>(ui->Password),
                       static_cast<QWidget*>(ui->OKBtn), static_cast<QWidget*>(ui->CancelBtn)})
        w->installEventFilter(this);

    komunikator = komunikatorOkna(this);

    ui->EUzyt->setFocus();
    wysrodkuj();
}

TPasswordDlg::~TPasswordDlg() = default;

void TPasswordDlg::OKBtnClick()
{
    const WynikLogowania w =
        sprawdzLogin(m_sesja.DaneFirmy.Uzytkownik, ui->EUzyt->text(), ui->Password->text());
    if (w.ok) {
        m_sesja.cUpowazniony = w.upowazniony;
        accept();
        return;
    }
    // With no komunikator set the failure is silent, but the dialog still closes with Rejected,
    // which uruchomProgram treats as the end of the program.
    if (komunikator)
        komunikator(Komunikat{cBlednyLogin});
    reject();
}

bool TPasswordDlg::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true stops the key here, so the control never sees an Escape or Enter that
        // FormKeyPress used.
        if (FormKeyPress(watched, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    // Focus entering or leaving the password box switches OK's default flag, which FormKeyPress
    // reads on the next Enter.
    case QEvent::FocusIn:
        if (watched == ui->Password)
            PasswordEnter();
        break;
    case QEvent::FocusOut:
        if (watched == ui->Password)
            PasswordExit();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TPasswordDlg::FormKeyPress(QObject* watched, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        ui->CancelBtn->click();
        return true;
    }
    if (!jestEnter(key))
        return false;
    // The default button takes Enter; so does a button that has the focus.
    // Anywhere else Enter moves on to the next control.
    if (ui->OKBtn->isDefault()) {
        ui->OKBtn->click();
    } else if (auto* b = qobject_cast<QPushButton*>(watched)) {
        b->click();
    } else {
        focusNextPrevChild(true);
    }
    return true;
}

void TPasswordDlg::PasswordEnter()
{
    ui->OKBtn->setDefault(true);
}

void TPasswordDlg::PasswordExit()
{
    ui->OKBtn->setDefault(false);
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
    wysrodkuj();
    QDialog::showEvent(event);
}

void TPasswordDlg::wysrodkuj()
{
    // screen() can be null before the window is placed; the primary screen serves then, and with
    // no screen at all the position is left as it is.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r = frameGeometry();
    // availableGeometry leaves out panels and docks, so the dialog centres in the usable area of
    // the screen.
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

} // namespace trelix
