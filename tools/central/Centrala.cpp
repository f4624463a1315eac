#include "Centrala.h"

#include "Dekodowanie.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <chrono>
#include <cstdio>

namespace {

const QString kBledneZapytanie = QStringLiteral("-100Błędne zapytanie");
const QString kNieznanaOperacja = QStringLiteral("-100Nieznana operacja");
const QString kBlednyScenariusz = QStringLiteral("-100Błędny scenariusz");
const QString kBrakNumeru = QStringLiteral("-100Brak numeru dokumentacji");
const QString kWersjaProgramu = QStringLiteral("2402");
constexpr qint64 kMaksOpoznienieMs = 600000;

QString klucz(const QString& kodz, const QString& nrpoj, const QString& wroku)
{
    return kodz + QChar(0x1f) + nrpoj + QChar(0x1f) + wroku;
}

// The answer read as the program reads a status: a decimal number whose
// first four characters give the integer.
bool statusZero(const QString& odpowiedz)
{
    static const QRegularExpression liczba(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = odpowiedz.trimmed();
    if (!liczba.match(t).hasMatch())
        return false;
    bool ok = false;
    const int n = t.left(4).toInt(&ok);
    return ok && n == 0;
}

bool poprawneUtf8(const std::string& bajty)
{
    QStringDecoder d(QStringDecoder::Utf8);
    const QString tekst = d.decode(QByteArrayView(bajty.data(), qsizetype(bajty.size())));
    return !d.hasError();
}

void doStderr(const QString& tekst)
{
    std::fprintf(stderr, "trelix-central: %s\n", tekst.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

struct Centrala::Regula {
    bool maOdpowiedz = false;
    QString odpowiedz;
    int status = 200;
    qint64 opoznienieMs = 0;
    bool zerwij = false;
};

// What the operation decided, for the answer and the log.
struct Centrala::Wynik {
    int status = 200;
    QString odpowiedz; // text answer (UTF-8 on the wire)
    QByteArray plik;   // binary answer (the updater) when jestPlik
    bool jestPlik = false;
    QString oper;
    QString xml; // /trelix.php: the decoded document
    bool jestXml = false;
    QString blad; // why the request was refused, for the log
    qint64 opoznienieMs = 0;
    bool zerwij = false;
};

Centrala::Centrala(Ustawienia ustawienia) : m_ust(std::move(ustawienia)) {}

bool Centrala::otworz(QString* blad)
{
    m_dziennik.setFileName(m_ust.dziennik);
    if (!m_dziennik.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *blad = QStringLiteral("cannot open the log %1: %2")
                    .arg(m_ust.dziennik, m_dziennik.errorString());
        return false;
    }
    return true;
}

Centrala::Odpowiedz Centrala::obsluz(const Zadanie& z)
{
    Wynik w;
    if (z.sciezka == "/getdata" && z.metoda == "POST") {
        w = getdata(z);
    } else if (z.sciezka == "/trelix.php" && z.metoda == "GET") {
        w = trelixPhp(z);
    } else if (z.sciezka == "/updattx.exe" && z.metoda == "GET") {
        w = aktualizator();
    } else {
        w.status = 404;
        w.blad = QStringLiteral("no such address");
    }

    Odpowiedz o;
    o.status = w.status;
    if (w.jestPlik) {
        o.tresc = w.plik;
        o.typ = "application/octet-stream";
    } else {
        o.tresc = w.odpowiedz.toUtf8();
    }
    o.opoznienieMs = w.opoznienieMs;
    o.zerwij = w.zerwij;
    zapisz(z, w, o);
    return o;
}

void Centrala::zapiszOdrzucone(const Zadanie& zadanie, int status)
{
    Wynik w;
    w.status = status;
    w.blad = QStringLiteral("request refused by the HTTP layer");
    Odpowiedz o;
    o.status = status;
    zapisz(zadanie, w, o);
}

Centrala::Wynik Centrala::getdata(const Zadanie& z)
{
    Wynik w;
    if (!poprawneUtf8(z.tresc)) {
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = QStringLiteral("body is not UTF-8");
        return w;
    }
    dekodowanie::Czlony czlony;
    if (!dekodowanie::czytajObiekt(QString::fromUtf8(z.tresc.data(), qsizetype(z.tresc.size())),
                                   &czlony)) {
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = QStringLiteral("body is not a JSON object");
        return w;
    }
    w.oper = dekodowanie::wartosc(czlony, QStringLiteral("oper"));
    if (w.oper.isNull()) {
        w.oper.clear();
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = QStringLiteral("no member oper");
        return w;
    }

    Regula r;
    QString blad;
    const int jest = regula(w.oper, &r, &blad);
    if (jest < 0) {
        w.status = 500;
        w.odpowiedz = kBlednyScenariusz;
        w.blad = blad;
        return w;
    }
    w.status = r.status;
    w.opoznienieMs = r.opoznienieMs;
    w.zerwij = r.zerwij;

    if (w.oper == u"dim" && !r.maOdpowiedz) {
        const QString kodz = dekodowanie::wartosc(czlony, QStringLiteral("kodz"));
        const QString nrpoj = dekodowanie::wartosc(czlony, QStringLiteral("nrpoj"));
        const QString wroku = dekodowanie::wartosc(czlony, QStringLiteral("wroku"));
        if (kodz.isEmpty() || nrpoj.isEmpty() || wroku.isEmpty()) {
            w.odpowiedz = kBrakNumeru;
            w.blad = QStringLiteral("kodz, nrpoj or wroku missing or empty");
            return w;
        }
        // Registered even when the scenario delays, fails or drops the
        // answer: the service did its work, the answer got lost.
        std::lock_guard lock(m_stan);
        const QString k = klucz(kodz, nrpoj, wroku);
        if (m_zarejestrowane.contains(k)) {
            w.odpowiedz = QStringLiteral("-5");
        } else {
            m_zarejestrowane.insert(k);
            w.odpowiedz = QStringLiteral("1");
        }
        return w;
    }
    if (r.maOdpowiedz)
        w.odpowiedz = r.odpowiedz;
    else if (w.oper == u"werp")
        w.odpowiedz = domyslnaWerp();
    else if (w.oper == u"werd")
        w.odpowiedz = QStringLiteral("0");
    else if (w.oper == u"info" || w.oper == u"infowsw")
        w.odpowiedz = QString();
    else
        w.odpowiedz = kNieznanaOperacja;
    return w;
}

Centrala::Wynik Centrala::trelixPhp(const Zadanie& z)
{
    Wynik w;
    w.jestXml = true;
    const QByteArray cel(z.surowyCel.data(), qsizetype(z.surowyCel.size()));
    QByteArray srcx;
    if (!dekodowanie::wyjmijSrcx(cel, &srcx)) {
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = QStringLiteral("no srcx= in the target");
        return w;
    }
    QString blad;
    if (!dekodowanie::zWindows1250(dekodowanie::odkodujProcenty(srcx), &w.xml, &blad)) {
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = blad;
        return w;
    }
    dekodowanie::Eksport e;
    if (!dekodowanie::czytajEksport(w.xml, &e, &blad)) {
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = blad;
        return w;
    }
    w.oper = e.oper;
    if (e.oper.isEmpty()) {
        w.oper.clear();
        w.status = 400;
        w.odpowiedz = kBledneZapytanie;
        w.blad = QStringLiteral("no element oper");
        return w;
    }

    Regula r;
    const int jest = regula(e.oper, &r, &blad);
    if (jest < 0) {
        w.status = 500;
        w.odpowiedz = kBlednyScenariusz;
        w.blad = blad;
        return w;
    }
    w.status = r.status;
    w.opoznienieMs = r.opoznienieMs;
    w.zerwij = r.zerwij;

    if (e.oper == u"anuluj") {
        if (e.kodz.isEmpty() || e.nrpoj.isEmpty() || e.wroku.isEmpty()) {
            w.odpowiedz = r.maOdpowiedz ? r.odpowiedz : kBrakNumeru;
            if (!r.maOdpowiedz)
                w.blad = QStringLiteral("KODZ, NRPOJ or WROKU missing or empty");
            return w;
        }
        w.odpowiedz = r.maOdpowiedz ? r.odpowiedz : QStringLiteral("1");
        // 0 means: withdrawn, the number may be sent again.
        if (statusZero(w.odpowiedz)) {
            std::lock_guard lock(m_stan);
            m_zarejestrowane.remove(klucz(e.kodz, e.nrpoj, e.wroku));
        }
        return w;
    }
    if (r.maOdpowiedz)
        w.odpowiedz = r.odpowiedz;
    else if (e.oper.startsWith(u"ad_"))
        w.odpowiedz = QString();
    else
        w.odpowiedz = kNieznanaOperacja;
    return w;
}

Centrala::Wynik Centrala::aktualizator()
{
    Wynik w;
    w.oper = QStringLiteral("updattx");
    Regula r;
    QString blad;
    if (regula(w.oper, &r, &blad) < 0) {
        w.status = 500;
        w.odpowiedz = kBlednyScenariusz;
        w.blad = blad;
        return w;
    }
    w.status = r.status;
    w.opoznienieMs = r.opoznienieMs;
    w.zerwij = r.zerwij;
    if (r.maOdpowiedz) {
        w.odpowiedz = r.odpowiedz;
        return w;
    }
    if (m_ust.aktualizator.isEmpty()) {
        w.status = 404;
        w.blad = QStringLiteral("no updater file given");
        return w;
    }
    QFile f(m_ust.aktualizator);
    if (!f.open(QIODevice::ReadOnly)) {
        w.status = 404;
        w.blad = QStringLiteral("updater file: %1").arg(f.errorString());
        return w;
    }
    w.plik = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        w.plik.clear();
        w.status = 500;
        w.blad = QStringLiteral("updater file: %1").arg(f.errorString());
        return w;
    }
    w.jestPlik = true;
    return w;
}

QString Centrala::domyslnaWerp() const
{
    // The program reads the version from the first four characters and the
    // updater's size from the next ten; an answer without the size stops its
    // update check with an error, so the size is always there.
    qint64 rozmiar = 0;
    if (!m_ust.aktualizator.isEmpty()) {
        const QFileInfo fi(m_ust.aktualizator);
        if (fi.isFile())
            rozmiar = fi.size();
    }
    return kWersjaProgramu + QStringLiteral("%1").arg(rozmiar, 10, 10, QLatin1Char('0'));
}

int Centrala::regula(const QString& oper, Regula* r, QString* blad)
{
    if (m_ust.scenariusz.isEmpty())
        return 0;
    QFile f(m_ust.scenariusz);
    if (!f.exists())
        return 0;
    if (!f.open(QIODevice::ReadOnly)) {
        *blad = QStringLiteral("scenario %1: %2").arg(m_ust.scenariusz, f.errorString());
        doStderr(*blad);
        return -1;
    }
    const QByteArray tresc = f.readAll();
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(tresc, &pe);
    auto zle = [&](const QString& co) {
        *blad = QStringLiteral("scenario %1: %2").arg(m_ust.scenariusz, co);
        doStderr(*blad);
        return -1;
    };
    if (pe.error != QJsonParseError::NoError)
        return zle(QStringLiteral("%1 at offset %2").arg(pe.errorString()).arg(pe.offset));
    if (!doc.isObject())
        return zle(QStringLiteral("not a JSON object"));

    // The whole file is checked, so a mistake shows at the first request and
    // not only when its operation comes.
    const QJsonObject obiekt = doc.object();
    for (auto it = obiekt.begin(); it != obiekt.end(); ++it) {
        if (!it->isObject())
            return zle(QStringLiteral("%1: not an object").arg(it.key()));
        const QJsonObject o = it->toObject();
        for (auto p = o.begin(); p != o.end(); ++p) {
            const QString n = p.key();
            const QJsonValue v = p.value();
            if (n == u"answer") {
                if (!v.isString())
                    return zle(QStringLiteral("%1.answer: not a text").arg(it.key()));
            } else if (n == u"answers") {
                if (!v.isArray() || v.toArray().isEmpty())
                    return zle(QStringLiteral("%1.answers: not a list of texts").arg(it.key()));
                for (const QJsonValue& a : v.toArray()) {
                    if (!a.isString())
                        return zle(QStringLiteral("%1.answers: not a list of texts").arg(it.key()));
                }
            } else if (n == u"status") {
                const double s = v.toDouble(-1);
                if (!v.isDouble() || s != int(s) || s < 100 || s > 599)
                    return zle(QStringLiteral("%1.status: not an HTTP status").arg(it.key()));
            } else if (n == u"delayMs") {
                const double d = v.toDouble(-1);
                if (!v.isDouble() || d != qint64(d) || d < 0 || d > kMaksOpoznienieMs)
                    return zle(QStringLiteral("%1.delayMs: not a whole number from 0 to %2")
                                   .arg(it.key())
                                   .arg(kMaksOpoznienieMs));
            } else if (n == u"drop") {
                if (!v.isBool())
                    return zle(QStringLiteral("%1.drop: not true or false").arg(it.key()));
            } else {
                return zle(QStringLiteral("%1: unknown field %2").arg(it.key(), n));
            }
        }
        if (o.contains(u"answer") && o.contains(u"answers"))
            return zle(QStringLiteral("%1: both answer and answers").arg(it.key()));
    }

    // Exact name, then the name in any case, then "ad" for every ad_ table.
    QString nazwa;
    if (obiekt.contains(oper)) {
        nazwa = oper;
    } else {
        for (auto it = obiekt.begin(); it != obiekt.end() && nazwa.isNull(); ++it) {
            if (it.key().compare(oper, Qt::CaseInsensitive) == 0)
                nazwa = it.key();
        }
        if (nazwa.isNull() && oper.startsWith(u"ad_", Qt::CaseInsensitive) &&
            obiekt.contains(u"ad"))
            nazwa = QStringLiteral("ad");
    }

    std::lock_guard lock(m_stan);
    if (tresc != m_trescScenariusza) {
        m_trescScenariusza = tresc;
        m_licznik.clear();
    }
    if (nazwa.isNull())
        return 0;

    const QJsonObject o = obiekt.value(nazwa).toObject();
    *r = Regula{};
    if (o.contains(u"answer")) {
        r->maOdpowiedz = true;
        r->odpowiedz = o.value(u"answer").toString();
    } else if (o.contains(u"answers")) {
        const QJsonArray lista = o.value(u"answers").toArray();
        const int n = m_licznik.value(oper, 0);
        m_licznik[oper] = n + 1;
        r->maOdpowiedz = true;
        r->odpowiedz = lista.at(std::min<qsizetype>(n, lista.size() - 1)).toString();
    }
    r->status = o.value(u"status").toInt(200);
    r->opoznienieMs = qint64(o.value(u"delayMs").toDouble(0));
    r->zerwij = o.value(u"drop").toBool(false);
    return 1;
}

void Centrala::zapisz(const Zadanie& z, const Wynik& w, const Odpowiedz& o)
{
    QJsonObject linia;
    linia.insert(u"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    linia.insert(u"method", QString::fromStdString(z.metoda));
    if (poprawneUtf8(z.surowyCel)) {
        linia.insert(u"target", QString::fromStdString(z.surowyCel));
    } else {
        // Bytes above 127 that are not UTF-8: each shown as the character of
        // the same number, and said so.
        linia.insert(u"target",
                     QString::fromLatin1(z.surowyCel.data(), qsizetype(z.surowyCel.size())));
        linia.insert(u"targetLatin1", true);
    }
    QJsonObject naglowki;
    for (const auto& [nazwa, wartosc] : z.naglowki) {
        // The HTTP library adds the connection's addresses as headers of its own.
        if (nazwa == "REMOTE_ADDR" || nazwa == "REMOTE_PORT" || nazwa == "LOCAL_ADDR" ||
            nazwa == "LOCAL_PORT")
            continue;
        const QString n = QString::fromStdString(nazwa);
        const QString v = QString::fromUtf8(wartosc.data(), qsizetype(wartosc.size()));
        const QString bylo = naglowki.value(n).toString();
        naglowki.insert(n, naglowki.contains(n) ? bylo + QStringLiteral(", ") + v : v);
    }
    linia.insert(u"headers", naglowki);
    linia.insert(u"body", QString::fromUtf8(z.tresc.data(), qsizetype(z.tresc.size())));
    if (!poprawneUtf8(z.tresc)) {
        linia.insert(
            u"bodyBase64",
            QString::fromLatin1(QByteArray(z.tresc.data(), qsizetype(z.tresc.size())).toBase64()));
    }
    if (w.jestXml)
        linia.insert(u"xml", w.xml);
    linia.insert(u"oper", w.oper);
    linia.insert(u"status", o.status);
    if (w.jestPlik) {
        linia.insert(u"answer", QString());
        linia.insert(u"answerBytes", o.tresc.size());
    } else {
        linia.insert(u"answer", w.odpowiedz);
    }
    if (w.opoznienieMs > 0)
        linia.insert(u"delayMs", w.opoznienieMs);
    if (w.zerwij)
        linia.insert(u"drop", true);
    if (!w.blad.isEmpty())
        linia.insert(u"error", w.blad);

    const QByteArray tekst = QJsonDocument(linia).toJson(QJsonDocument::Compact) + '\n';
    std::lock_guard lock(m_dziennikMutex);
    if (m_dziennik.write(tekst) != tekst.size() || !m_dziennik.flush())
        doStderr(QStringLiteral("cannot write the log %1: %2")
                     .arg(m_ust.dziennik, m_dziennik.errorString()));
}

bool Centrala::czekaj(qint64 ms)
{
    std::unique_lock lock(m_czasMutex);
    return !m_czas.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void Centrala::zatrzymaj()
{
    {
        std::lock_guard lock(m_czasMutex);
        m_stop = true;
    }
    m_czas.notify_all();
}
