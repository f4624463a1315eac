// The service's news for the workshop: asked for whenever the main window
// is shown, and shown in TFWebInfo when the service names a message.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TFWebInfo;
}

namespace trelix {

class TFDbf;

namespace usluga {

class KlientUslugi;

// The requests: {"oper":"info","kodz":KodZ} and {"oper":"infowsw","cid":id}.
QString zapytanieInfo(const QString& kodZ);
QString zapytanieTresci(const QString& id);
// Whether a news answer names a message: a number sorting after "0" as
// text (0, negative numbers, "-100" and anything else name none).
bool jestWiadomosc(const QString& odpowiedz);

struct Wiadomosc {
    QString id;
    QString tekst; // RTF or plain text, as the service sent it
};
// Asks for news and, when there is a message, for its text; nothing is
// shown on the way. nullopt when there is nothing to show (no message, or
// its text could not be fetched).
std::optional<Wiadomosc> pobierzWiadomosc(TFDbf& sesja, KlientUslugi& klient);

} // namespace usluga

class TFWebInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFWebInfo(QWidget* parent = nullptr);
    ~TFWebInfo() override;

    QString cIdInfo;
    // The message: RTF shown formatted, other text as plain text with its
    // web addresses clickable.
    void ustawTekst(const QString& tekst);
    // Opens an address the reader clicked; the desktop's browser unless
    // replaced (tests record it). Only http, https and mailto get here.
    std::function<void(const QUrl&)> otworz;

public slots:
    void BitBtn1Click();
    void jvREURLClick(const QUrl& url);
    // Escape does not close the window; "Przejdź do programu" does.
    void reject() override;

private:
    std::unique_ptr<Ui::TFWebInfo> ui;
    bool m_zamknij = false;
};

} // namespace trelix
