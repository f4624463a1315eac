/*
 * Implements the scanner's state machine and fills the editor from a finished code. Czytnik keeps
 * one buffer across calls. klawisz appends characters and decides what the focused control
 * receives, tik decides at each pause whether the buffer is dropped or kept, and enter trims the
 * buffer, classifies it by prefix or length, and clears it. zastosujKod then writes the classified
 * text through CelCzytnika, using the text helpers here for certificates.
 */
#include "Czytnik.h"

#include "DAztec.h"

#include <cmath>

namespace trelix {

namespace {

const QChar kEnter(13);
const QChar kNic(0);

// Drops spaces and control characters at both ends.
QString przytnij(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Every code up to 32 counts as blank: space, tab, CR, LF and the other control characters.
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

} // namespace

Czytnik::Decyzja Czytnik::klawisz(QChar znak)
{
    // Characters beyond the ones the editor's fields take are dropped.
    if (znak.unicode() > 2000)
        znak = kNic;
    if (znak == kEnter)
        return enter();

    Decyzja d;
    d.zegar = Zegar::Restart;
    d.klepsydra = true;
    if (znak.isNull()) {
        d.przepusc = false;
        return d;
    }
    m_bufor.append(znak);
    const qsizetype n = m_bufor.size();
    // The first characters of a burst reach the control and are taken back
    // together when the next one shows it is a scan; the rest never do.
    if (n > kCofane)
        d.przepusc = false;
    if (n == 1)
        d.zapiszTekst = true;
    else if (n == kCofane + 1)
        d.przywrocTekst = true;
    return d;
}

Czytnik::Decyzja Czytnik::enter()
{
    Decyzja d;
    d.przepusc = false; // the control never receives the Enter
    d.zegar = Zegar::Stop;
    d.klepsydra = false;
    m_bufor = przytnij(m_bufor);

    // A trimmed buffer of at most 4 characters was typed by hand, so Enter moves the focus to the
    // next field.
    if (m_bufor.size() <= kCofane) {
        d.nastepnePole = true; // typed by hand
    } else if (m_bufor.startsWith(QLatin1String("ZB:"))) {
        // mid(1) counts the carriage returns already appended. The first four Enters each append
        // one and restart the timer without clearing, so the code completes at the fifth Enter.
        if (m_bufor.mid(1).count(kEnter) < kLinieZB) {
            // More lines of the tank code are to come.
            d.zegar = Zegar::Restart;
            m_bufor.append(kEnter);
            return d;
        }
        d.kod = Kod::ZbiornikWLiniach;
        // The text after "ZB:", cut to at most 100 characters.
        d.tresc = m_bufor.mid(3, 100);
    } else if (m_bufor.startsWith(QLatin1String("ZZ:"))) {
        d.kod = Kod::ZbiornikWJednejLinii;
        d.tresc = m_bufor.mid(3);
    } else if (m_bufor.size() >= kMinDowod) {
        d.kod = Kod::Dowod;
        d.tresc = m_bufor;
    }
    m_bufor.clear();
    return d;
}

Czytnik::Decyzja Czytnik::tik()
{
    Decyzja d;
    d.przepusc = false;
    // At a pause, a buffer of up to 20 characters is dropped as typing. From 21 characters on, the
    // timer keeps restarting until Enter arrives.
    if (m_bufor.size() <= kDlugaSeria) {
        // A pause after a short burst: it was typed by hand.
        m_bufor.clear();
        d.zegar = Zegar::Stop;
        d.klepsydra = false;
    } else {
        // A long burst waits for its Enter however long that takes.
        d.zegar = Zegar::Restart;
        d.klepsydra = true;
    }
    return d;
}

QString wielkieAZ(const QString& s)
{
    QString w = s;
    for (QChar& c : w) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return w;
}

int indeksPozycji(const QStringList& pozycje, const QString& szukany)
{
    const QString klucz = wielkieAZ(szukany);
    for (int i = 0; i < pozycje.size(); ++i) {
        if (wielkieAZ(pozycje.at(i)) == klucz)
            return i;
    }
    return -1;
}

int wyborDatyPR(const QString& data)
{
    // Comparing as text works because yyyy-mm-dd sorts like the date: "2000-01-15" is after the
    // first bound and before the second, so the choice is 1.
    if (QString::compare(data, QLatin1String("1995-07-01"), Qt::CaseSensitive) < 0)
        return 0;
    if (QString::compare(data, QLatin1String("2004-05-01"), Qt::CaseSensitive) < 0)
        return 1;
    return 2;
}

QString pojemnoscCcm(const QString& tekst, const QLocale& locale)
{
    QLocale l(locale);
    // Group separators are rejected, so "1.398" is not read as 1398 under a locale that groups
    // digits with a point.
    l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = l.toDouble(tekst.trimmed(), &ok);
    if (!ok) {
        // Certificates write the capacity with a decimal comma ("1398,00");
        // a workstation whose settings use a point must still read it.
        QLocale pl(QLocale::Polish, QLocale::Poland);
        pl.setNumberOptions(pl.numberOptions() | QLocale::RejectGroupSeparator);
        v = pl.toDouble(tekst.trimmed(), &ok);
    }
    if (!ok || !std::isfinite(v))
        return QStringLiteral("0");
    // Example: "1398,50" gives 1398 and "1399,50" gives 1400.
    double r = std::nearbyint(v); // the default rounding: half to even
    if (r == 0)
        r = 0; // no "-0"
    return QString::number(r, 'f', 0);
}

QString ulicaZNumerem(const QString& ulica, const QString& nrDomu, const QString& nrMieszkania)
{
    QString s = ulica + QLatin1Char(' ') + nrDomu;
    if (!nrMieszkania.isEmpty())
        s += QLatin1Char('/') + nrMieszkania;
    return s;
}

void wypelnijDowod(const IXMLAztecType& dowod, CelCzytnika& cel, const QLocale& locale)
{
    cel.ustawTekst(QStringLiteral("ENazwisko"), dowod.nazwiskoImie());
    cel.ustawTekst(QStringLiteral("EKodP"), dowod.kodPocztowy());
    cel.ustawTekst(QStringLiteral("EMiasto"), dowod.miejscowosc());
    cel.ustawTekst(QStringLiteral("EUlica"),
                   ulicaZNumerem(dowod.ulica(), dowod.nrDomu(), dowod.nrMieszkania()));

    const QString marka = QStringLiteral("EMarka");
    // The choice is cleared first, so an unknown make leaves nothing selected rather than the
    // previous record's make.
    cel.wybierz(marka, -1);
    const int m = indeksPozycji(cel.pozycje(marka), dowod.marka());
    if (m >= 0)
        cel.wybierz(marka, m);

    cel.ustawTekst(QStringLiteral("EModel"), dowod.model());
    cel.ustawTekst(QStringLiteral("ENrRej"), dowod.nrRejestracyjny());
    cel.ustawTekst(QStringLiteral("ERokP"), dowod.rokProdukcji());
    cel.wybierz(QStringLiteral("rgDataPR"), wyborDatyPR(dowod.dataPierwszejRejestracji()));
    cel.ustawTekst(QStringLiteral("EVin"), dowod.vin());
    cel.ustawTekst(QStringLiteral("EPojemn"), pojemnoscCcm(dowod.pojemnosc(), locale));

    const QString kat = QStringLiteral("EKat");
    cel.wybierz(kat, -1);
    const int k = indeksPozycji(cel.pozycje(kat), dowod.kategoria());
    if (k >= 0)
        cel.wybierz(kat, k);

    cel.pokazStrone(QStringLiteral("tsDaneRej"));
    cel.ustawFokus(QStringLiteral("EIlCyl")); // the first field not on the certificate
}

const QStringList& kontrolkiCzytnika()
{
    // Holds every name that wypelnijDowod and zastosujKod pass to CelCzytnika.
    static const QStringList n = {"ENazwisko",    "EKodP",  "EMiasto",   "EUlica",   "EMarka",
                                  "EModel",       "ENrRej", "ERokP",     "rgDataPR", "EVin",
                                  "EPojemn",      "EKat",   "EIlCyl",    "pg2",      "tsDaneRej",
                                  "tsInstalacja", "EZbNr1", "ENrProtZB1"};
    return n;
}

bool zastosujKod(Czytnik::Kod kod, const QString& tresc, CelCzytnika& cel, const QLocale& locale)
{
    const QString nr = QStringLiteral("EZbNr1");
    const QString prot = QStringLiteral("ENrProtZB1");
    switch (kod) {
    case Czytnik::Kod::Brak:
        return true;
    case Czytnik::Kod::ZbiornikWLiniach: {
        cel.pokazStrone(QStringLiteral("tsInstalacja"));
        // Lines are split on CR: the third line is the tank number, and the fifth is the protocol
        // number cut to 30 characters. value() gives empty text for a missing line.
        const QStringList linie = tresc.split(kEnter);
        cel.ustawTekst(nr, linie.value(2));
        cel.ustawTekst(prot, linie.value(4).left(30));
        return true;
    }
    case Czytnik::Kod::ZbiornikWJednejLinii: {
        cel.pokazStrone(QStringLiteral("tsInstalacja"));
        const QStringList pola = tresc.split(QLatin1Char('|'));
        // Fields are split on '|': the third is the number and the fifth the protocol. With 3 or 4
        // fields the number is written before false is returned.
        if (pola.size() < 3)
            return false;
        cel.ustawTekst(nr, pola.at(2));
        if (pola.size() < 5)
            return false;
        cel.ustawTekst(prot, pola.at(4));
        return true;
    }
    case Czytnik::Kod::Dowod:
        try {
            // Any exception from the check, the conversion, the loading or the filling is caught
            // below and returned as false.
            if (!IsCertificateCode(tresc))
                return true; // not a certificate: ignored
            const auto dowod = LoadAztec(CertificateToXml(tresc));
            wypelnijDowod(*dowod, cel, locale);
            return true;
        } catch (...) {
            return false;
        }
    }
    return true;
}

} // namespace trelix
