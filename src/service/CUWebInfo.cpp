/*
 * Builds the two news requests, decides from the answer whether a message exists, and shows its
 * text in TFWebInfo. pobierzWiadomosc asks for the message id first and for the text second, so
 * nothing reaches the window unless both requests succeed. The window renders the text through
 * wiadomoscNaHtml, and it closes only through its button, because reject is overridden.
 */
#include "CUWebInfo.h"

#include "ui_CUWebInfo.h"

#include "KlientUslugi.h"
#include "Rtf.h"
#include "Wysylka.h"

#include "session/UDb.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>

namespace trelix {

namespace usluga {

QString zapytanieInfo(const QString& kodZ)
{
    // jsonTekst escapes the workshop code before it is placed between the quotes of the JSON
    // string.
    return QStringLiteral("{\"oper\":\"info\",\"kodz\":\"") + jsonTekst(kodZ) +
           QStringLiteral("\"}");
}

QString zapytanieTresci(const QString& id)
{
    return QStringLiteral("{\"oper\":\"infowsw\",\"cid\":\"") + jsonTekst(id) +
           QStringLiteral("\"}");
}

bool jestWiadomosc(const QString& odpowiedz)
{
    // The comparison with "0" is between texts, not numbers: "7" and "12" sort after it, while
    // "0", "-5" and "-100" do not. IsNumber keeps out answers such as "abc" that would also sort
    // after "0".
    return odpowiedz != QLatin1String("-100") && IsNumber(odpowiedz) &&
           odpowiedz > QLatin1String("0");
}

std::optional<Wiadomosc> pobierzWiadomosc(TFDbf& sesja, KlientUslugi& klient)
{
    // lDrKom is false, so a failed request shows no message box and only ends the check.
    const QString id = klient.SendDane(zapytanieInfo(sesja.DaneFirmy.KodZ), false);
    if (!jestWiadomosc(id))
        return std::nullopt;
    // The text first: a failed request shows no window at all.
    const QString tekst = klient.SendDane(zapytanieTresci(id), false);
    if (tekst == QLatin1String("-100"))
        return std::nullopt;
    return Wiadomosc{id, tekst};
}

} // namespace usluga

TFWebInfo::TFWebInfo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFWebInfo>())
{
    ui->setupUi(this);
    // Minimise and maximise, no close box; above the other windows.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowStaysOnTopHint);
    // The size is set first so that alignedRect can centre that size on the primary screen's
    // available area.
    resize(917, 542);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), s->availableGeometry()));
    otworz = [](const QUrl& u) { QDesktopServices::openUrl(u); };
    // Enter goes to "Przejdź do programu"; the text is read, not typed into.
    ui->jvRE->setFocusPolicy(Qt::ClickFocus);
    ui->BitBtn1->setDefault(true);
    ui->BitBtn1->setFocus();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFWebInfo::BitBtn1Click);
    connect(ui->jvRE, &QTextBrowser::anchorClicked, this, &TFWebInfo::jvREURLClick);
}

TFWebInfo::~TFWebInfo() = default;

void TFWebInfo::ustawTekst(const QString& tekst)
{
    ui->jvRE->setHtml(usluga::wiadomoscNaHtml(tekst));
}

void TFWebInfo::BitBtn1Click()
{
    // m_zamknij is set before accept so that the reject override lets the dialog close on this
    // path only.
    m_zamknij = true;
    accept();
}

void TFWebInfo::jvREURLClick(const QUrl& url)
{
    // An address chosen by the service never starts another program.
    if (usluga::adresDoOtwarcia(url) && otworz)
        otworz(url);
}

void TFWebInfo::reject()
{
    // Escape calls reject without m_zamknij set, so the dialog stays open.
    if (m_zamknij)
        QDialog::reject();
}

} // namespace trelix
