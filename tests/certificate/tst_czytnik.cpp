// Scanner capture: the burst state machine fed with scripted keys and timer
// ticks, and the filling of the editor through a recording target.
#include "certificate/Czytnik.h"
#include "certificate/DAztec.h"

#include <QMap>
#include <QtTest>

#include "KodDowodu.h"

using namespace trelix;

namespace {

// A script: '~' is a tick of the pause timer (only while it runs), '\r' is
// Enter, anything else a typed character.
struct Przebieg {
    QString pole; // the focused control's text
    // Holds a copy of pole taken when a decision asks to save the text, and written back when one
    // asks to restore it; both happen only for a run with cofany set.
    QString tmp;
    QStringList kody;  // "kind:text" of every finished code
    int nastepne = 0;  // Enters typed by hand
    bool zegar = true; // the timer runs (it is started with the window)
    // Each decision overwrites this flag, so after a run it shows the last decision's value, not
    // whether the flag was ever set.
    bool klepsydra = false;
};

// Feeds the script to the reader one character at a time and plays each Decyzja against a
// simulated control. A '~' reaches tik() only while the simulated timer runs, so ticks after a
// Stop are skipped as a real stopped timer would be. With cofany false the save and restore
// requests are ignored, so keys that were let through stay in the control.
Przebieg uruchom(Czytnik& c, const QString& skrypt, bool cofany, const QString& poczatek)
{
    Przebieg p;
    p.pole = poczatek;
    // The fields are applied in a fixed order: save, then restore, then append the key. A key that
    // is let through therefore lands on the restored text.
    auto zastosuj = [&](const Czytnik::Decyzja& d, QChar znak) {
        if (cofany && d.zapiszTekst)
            p.tmp = p.pole;
        if (cofany && d.przywrocTekst)
            p.pole = p.tmp;
        // Enter (13) and the null character a tick passes in are never appended, even when
        // przepusc is set. A hand Enter shows only through nastepnePole.
        if (d.przepusc && znak != QChar(13) && !znak.isNull())
            p.pole += znak;
        if (d.zegar == Czytnik::Zegar::Restart)
            p.zegar = true;
        else if (d.zegar == Czytnik::Zegar::Stop)
            p.zegar = false;
        p.klepsydra = d.klepsydra;
        if (d.nastepnePole)
            ++p.nastepne;
        // Uses the same "kind:text" form that kod() builds, so the expected lists compare as plain
        // strings.
        if (d.kod != Czytnik::Kod::Brak)
            p.kody << QString::number(int(d.kod)) + QLatin1Char(':') + d.tresc;
    };
    for (QChar z : skrypt) {
        if (z == QLatin1Char('~')) {
            if (p.zegar)
                zastosuj(c.tik(), QChar());
        } else {
            zastosuj(c.klawisz(z), z);
        }
    }
    return p;
}

// Builds an expected entry of p.kody. For example, kind ZbiornikWJednejLinii with "A|B" gives that
// kind's integer value, a colon, then "A|B".
QString kod(Czytnik::Kod k, const QString& t)
{
    return QString::number(int(k)) + QLatin1Char(':') + t;
}

// Records what the capture writes, in order.
class Zapis : public CelCzytnika
{
public:
    // Writes appear as "pole=tekst", "pole#indeks", "strona X" or "fokus X", in call order, so a
    // test can check both the values and their order.
    QStringList log;
    // Items that pozycje returns for each control; a control with no entry yields an empty list.
    QMap<QString, QStringList> listy;
    void ustawTekst(const QString& pole, const QString& tekst) override
    {
        log << pole + QLatin1Char('=') + tekst;
    }
    QStringList pozycje(const QString& pole) const override { return listy.value(pole); }
    void wybierz(const QString& pole, int indeks) override
    {
        log << pole + QLatin1Char('#') + QString::number(indeks);
    }
    void pokazStrone(const QString& strona) override { log << QStringLiteral("strona ") + strona; }
    void ustawFokus(const QString& pole) override { log << QStringLiteral("fokus ") + pole; }
};

// Certificate stub whose getters each read map v under their own name; a missing key gives an
// empty string.
class Dowod : public IXMLAztecType
{
public:
    QMap<QString, QString> v;
    QString p(const char* n) const { return v.value(QLatin1String(n)); }
    QString seriaDr() const override { return p("seriaDr"); }
    QString organWydaj1() const override { return p("organWydaj1"); }
    QString organWydaj2() const override { return p("organWydaj2"); }
    QString organWydaj3() const override { return p("organWydaj3"); }
    QString organWydaj4() const override { return p("organWydaj4"); }
    QString nrRejestracyjny() const override { return p("nrRejestracyjny"); }
    QString marka() const override { return p("marka"); }
    QString model() const override { return p("model"); }
    QString vin() const override { return p("vin"); }
    QString rokProdukcji() const override { return p("rokProdukcji"); }
    QString nazwiskoImie() const override { return p("nazwiskoImie"); }
    QString kodPocztowy() const override { return p("kodPocztowy"); }
    QString miejscowosc() const override { return p("miejscowosc"); }
    QString ulica() const override { return p("ulica"); }
    QString nrDomu() const override { return p("nrDomu"); }
    QString nrMieszkania() const override { return p("nrMieszkania"); }
    QString kategoria() const override { return p("kategoria"); }
    QString pojemnosc() const override { return p("pojemnosc"); }
    QString moc() const override { return p("moc"); }
    QString paliwo() const override { return p("paliwo"); }
    QString dataPierwszejRejestracji() const override { return p("dataPierwszejRejestracji"); }
};

// The fields of a certificate that the editor takes.
QStringList polaDowodu()
{
    // Sixty-six empty fields, of which only some are set; skanDowodu joins them with '|' and
    // encodes the result. Its expectations tie index 27 to ENazwisko, 48 ("1398,50") to EPojemn,
    // 51 to the date choice and 56 to ERokP.
    QStringList f(66);
    f[0] = "XXC1";
    f[7] = "WE 4711K";
    f[8] = "Fiat";
    f[12] = "PUNTO";
    f[13] = "ZFA19900001234567";
    f[27] = QStringLiteral("WÓJCIK-ŻÓŁTOWSKA GRAŻYNA");
    f[32] = "02-495";
    f[33] = "WARSZAWA";
    f[35] = QStringLiteral("UL. ŚWIĘTOKRZYSKA");
    f[36] = "12A";
    f[37] = "3";
    f[42] = "M1";
    f[48] = "1398,50";
    f[51] = "2004-05-01";
    f[56] = "2010";
    return f;
}

} // namespace

class TstCzytnik : public QObject
{
    Q_OBJECT
private slots:
    void przebiegi_data();
    void przebiegi();
    void dlugaSeriaCzekaNaEnter();
    void zbiornikWLiniachDopieroPoPiatymEnter();

    void kody_data();
    void kody();
    void niePodpisanyKodDowoduPomijany();
    void skanDowodu();
    void dowodZaMaloPol();

    void wyborDaty_data();
    void wyborDaty();
    void pojemnosc_data();
    void pojemnosc();
    void pozycje_data();
    void pozycje();
    void wypelnienieWKolejnosci();
    void ulicaBezMieszkania();
};

// Each row gives a script and the state expected at its end: pole is the control's text, nastepne
// the hand Enters, bufor what the reader still holds, and zegar whether the timer still runs.
void TstCzytnik::przebiegi_data()
{
    QTest::addColumn<QString>("skrypt");
    QTest::addColumn<bool>("cofany");
    QTest::addColumn<QString>("poczatek");
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QStringList>("kody");
    QTest::addColumn<int>("nastepne");
    QTest::addColumn<QString>("bufor");
    QTest::addColumn<bool>("zegar");

    // These lengths sit on either side of a boundary: a 100-character burst ended by Enter is
    // ignored, while a 101-character one becomes a certificate code.
    const QString sto(100, QLatin1Char('X'));
    const QString stoJeden(101, QLatin1Char('X'));
    using K = Czytnik::Kod;

    // A tick between keys marks them as hand typing: every key stays, the buffer is empty and the
    // timer ends stopped.
    QTest::newRow("typed by hand") << "ab~c~d~" << true << ""
                                   << "abcd" << QStringList() << 0 << "" << false;
    QTest::newRow("four quick keys stay") << "abcd~" << true << ""
                                          << "abcd" << QStringList() << 0 << "" << false;
    // Eight quick keys with cofany set bring back the original "Kowal". The buffer keeps all eight
    // and the timer still runs, waiting for the pause.
    QTest::newRow("scan taken back") << "ABCDEFGH" << true << "Kowal"
                                     << "Kowal" << QStringList() << 0 << "ABCDEFGH" << true;
    // Without cofany the first four keys stay in the control and the rest do not reach it, while
    // the buffer holds all eight.
    QTest::newRow("numeric field keeps four") << "12345678" << false << ""
                                              << "1234" << QStringList() << 0 << "12345678" << true;
    QTest::newRow("Enter by hand") << "ab\r" << true << ""
                                   << "ab" << QStringList() << 1 << "" << false;
    QTest::newRow("Enter alone") << "\r" << true << "x"
                                 << "x" << QStringList() << 1 << "" << false;
    // An eight-character burst ended by Enter is too short for a code; it yields no code and does
    // not count as a hand Enter either.
    QTest::newRow("short code dropped") << "ABCDEFGH\r" << true << ""
                                        << "" << QStringList() << 0 << "" << false;
    // Once the spaces are trimmed only "ab" is left. The expected result is a hand Enter with the
    // control back to empty.
    QTest::newRow("spaces trimmed") << "  ab  \r" << true << ""
                                    << "" << QStringList() << 1 << "" << false;
    // The CJK character is dropped from both the control and the buffer, while "a" and "b" are
    // kept.
    QTest::newRow("wide character dropped") << QStringLiteral("a\u4e00b") << true << ""
                                            << "ab" << QStringList() << 0 << "ab" << true;
    QTest::newRow("100 characters ignored") << sto + "\r" << true << ""
                                            << "" << QStringList() << 0 << "" << false;
    QTest::newRow("101 characters a certificate")
        << stoJeden + "\r" << true << ""
        << "" << QStringList{kod(K::Dowod, stoJeden)} << 0 << "" << false;
    // The "ZZ:" prefix is stripped and the rest becomes one single-line code.
    QTest::newRow("ZZ five fields")
        << "ZZ:A|B|123|C|P-7\r" << true << ""
        << "" << QStringList{kod(K::ZbiornikWJednejLinii, "A|B|123|C|P-7")} << 0 << "" << false;
    // Five lines, each ended by Enter, form one code. The "ZB:" prefix is stripped, the inner '\r'
    // separators are kept and the final one is dropped.
    QTest::newRow("ZB over five Enters")
        << "ZB:L0\rL1\rNR123\rL3\rPROT-9\r" << true << ""
        << "" << QStringList{kod(K::ZbiornikWLiniach, "L0\rL1\rNR123\rL3\rPROT-9")} << 0 << ""
        << false;
    // A tick after the first line breaks the sequence. The expected result is "L1L3" in the
    // control and two hand Enters instead of a code.
    QTest::newRow("ZB pause between lines drops it")
        << "ZB:L0\r~L1\rNR123\rL3\rPROT-9\r" << true << ""
        << "L1L3" << QStringList() << 2 << "" << false;
    // With only two of the five lines, everything including the Enters stays buffered and the
    // timer keeps running.
    QTest::newRow("ZB waits for its lines") << "ZB:L0\rL1\r" << true << ""
                                            << "" << QStringList() << 0 << "ZB:L0\rL1\r" << true;
    // The first line alone fills 100 characters, and the code text is cut to exactly those 100, so
    // the later lines B to E are lost.
    QTest::newRow("ZB longer than 100 cut")
        << "ZB:" + sto + "\rB\rC\rD\rE\r" << true << ""
        << "" << QStringList{kod(K::ZbiornikWLiniach, sto)} << 0 << "" << false;
}

// Each row runs on a fresh reader, so no buffer or timer state carries over between rows.
void TstCzytnik::przebiegi()
{
    QFETCH(QString, skrypt);
    QFETCH(bool, cofany);
    QFETCH(QString, poczatek);
    Czytnik c;
    const Przebieg p = uruchom(c, skrypt, cofany, poczatek);
    QTEST(p.pole, "pole");
    QTEST(p.kody, "kody");
    QTEST(p.nastepne, "nastepne");
    QTEST(c.bufor(), "bufor");
    QTEST(p.zegar, "zegar");
}

// Thirty quick characters count as a long burst: three ticks leave the buffer, the hourglass and
// the timer in place. Twenty characters and one tick clear everything.
void TstCzytnik::dlugaSeriaCzekaNaEnter()
{
    Czytnik c;
    const QString trzydziesci(30, QLatin1Char('A'));
    Przebieg p = uruchom(c, trzydziesci + "~~~", true, QString());
    QCOMPARE(c.bufor(), trzydziesci);
    QVERIFY(p.klepsydra);
    QVERIFY(p.zegar);
    // Twenty characters are still a short burst.
    Czytnik k;
    p = uruchom(k, QString(20, QLatin1Char('A')) + "~", true, QString());
    QCOMPARE(k.bufor(), QString());
    QVERIFY(!p.klepsydra);
    QVERIFY(!p.zegar);
    // A long burst goes on after the pauses up to its Enter.
    Czytnik d;
    // 30 + 71 = 101 characters split by two pauses still form one burst. At the Enter this crosses
    // the 100 boundary and yields exactly one code.
    p = uruchom(d, trzydziesci + "~~" + QString(71, QLatin1Char('B')) + "\r", true, QString());
    QCOMPARE(p.kody.size(), 1);
    QVERIFY(!p.klepsydra);
}

// Four Enters are not yet enough for a line code; the whole text, its Enters included, stays
// buffered.
void TstCzytnik::zbiornikWLiniachDopieroPoPiatymEnter()
{
    Czytnik c;
    const Przebieg p = uruchom(c, "ZB:L0\rL1\rNR123\rL3\r", true, QString());
    QVERIFY(p.kody.isEmpty());
    QCOMPARE(c.bufor(), QStringLiteral("ZB:L0\rL1\rNR123\rL3\r"));
    // A long line buffer outlives the pauses.
    Czytnik d;
    // A buffered line longer than twenty characters survives two ticks instead of being dropped as
    // a short burst.
    uruchom(d, "ZB:12345678901234567890\r~~", true, QString());
    QCOMPARE(d.bufor(), QStringLiteral("ZB:12345678901234567890\r"));
}

// These rows call zastosujKod directly. The tsInstalacja page is always shown first, line or field
// 2 goes to EZbNr1 and line or field 4 to ENrProtZB1; ok is false when fields are missing.
void TstCzytnik::kody_data()
{
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QString>("tresc");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("ok");

    const int zb = int(Czytnik::Kod::ZbiornikWLiniach);
    const int zz = int(Czytnik::Kod::ZbiornikWJednejLinii);
    QTest::newRow("ZB lines 2 and 4")
        << zb << "L0\rL1\rNR123\rL3\rPROT-9"
        << QStringList{"strona tsInstalacja", "EZbNr1=NR123", "ENrProtZB1=PROT-9"} << true;
    // The fifth line has 40 characters, but only its first 30 reach ENrProtZB1.
    QTest::newRow("ZB report up to 30")
        << zb << "a\rb\rc\rd\r" + QString(40, QLatin1Char('P'))
        << QStringList{"strona tsInstalacja", "EZbNr1=c",
                       "ENrProtZB1=" + QString(30, QLatin1Char('P'))}
        << true;
    QTest::newRow("ZZ five fields")
        << zz << "A|B|123|C|P-7"
        << QStringList{"strona tsInstalacja", "EZbNr1=123", "ENrProtZB1=P-7"} << true;
    // Splitting on '|' gives "", "", "5", "", "7", "x". Field 2 is "5" and field 4 is "7"; the
    // sixth field is not used.
    QTest::newRow("ZZ empty fields")
        << zz << "||5||7|x" << QStringList{"strona tsInstalacja", "EZbNr1=5", "ENrProtZB1=7"}
        << true;
    QTest::newRow("ZZ two fields") << zz << "A|B" << QStringList{"strona tsInstalacja"} << false;
    // Three fields fill EZbNr1 but still report false because the report number is missing.
    QTest::newRow("ZZ three fields")
        << zz << "A|B|123" << QStringList{"strona tsInstalacja", "EZbNr1=123"} << false;
}

void TstCzytnik::kody()
{
    QFETCH(int, rodzaj);
    QFETCH(QString, tresc);
    Zapis z;
    const bool ok = zastosujKod(Czytnik::Kod(rodzaj), tresc, z);
    QTEST(z.log, "log");
    QTEST(ok, "ok");
}

// A 101-character Dowod code that the decoder does not accept is expected to report true while
// writing nothing.
void TstCzytnik::niePodpisanyKodDowoduPomijany()
{
    Zapis z;
    QVERIFY(zastosujKod(Czytnik::Kod::Dowod, QString(101, QLatin1Char('X')), z));
    QVERIFY(z.log.isEmpty());
}

// The scan is split by two pauses after 30 characters, and the first typed text "NOWAK" is brought
// back. Filling then checks the write order: each list is first reset with #-1, "Fiat" matches
// "FIAT" at index 1, 2004-05-01 picks date option 2 and "1398,50" gives 1398.
void TstCzytnik::skanDowodu()
{
    // Typed as a burst with pauses inside, then Enter: decoded and filled.
    const QString kod = test::kodDowodu(polaDowodu().join(QLatin1Char('|')));
    // Confirms that the encoded text is over the 100-character threshold, so the reader treats the
    // burst as a certificate code.
    QVERIFY(kod.size() > 100);
    Czytnik c;
    const Przebieg p = uruchom(c, kod.left(30) + "~~" + kod.mid(30) + "\r", true, "NOWAK");
    QCOMPARE(p.pole, QStringLiteral("NOWAK"));
    QCOMPARE(p.kody.size(), 1);
    Zapis z;
    z.listy["EMarka"] = QStringList{"AUDI", "FIAT"};
    z.listy["EKat"] = QStringList{"M1", "N1"};
    QVERIFY(zastosujKod(Czytnik::Kod::Dowod, kod, z, QLocale(QLocale::Polish, QLocale::Poland)));
    const QStringList oczekiwany{QStringLiteral("ENazwisko=WÓJCIK-ŻÓŁTOWSKA GRAŻYNA"),
                                 "EKodP=02-495",
                                 "EMiasto=WARSZAWA",
                                 QStringLiteral("EUlica=UL. ŚWIĘTOKRZYSKA 12A/3"),
                                 "EMarka#-1",
                                 "EMarka#1",
                                 "EModel=PUNTO",
                                 "ENrRej=WE 4711K",
                                 "ERokP=2010",
                                 "rgDataPR#2",
                                 "EVin=ZFA19900001234567",
                                 "EPojemn=1398",
                                 "EKat#-1",
                                 "EKat#0",
                                 "strona tsDaneRej",
                                 "fokus EIlCyl"};
    QCOMPARE(z.log, oczekiwany);
}

void TstCzytnik::dowodZaMaloPol()
{
    // A code that decodes but misses fields is dropped without a word.
    Zapis z;
    // Only the first 40 fields are encoded, yet the text is still over 100 characters, so it
    // reaches decoding; it must then fail without writing anything.
    const QString kod = test::kodDowodu(polaDowodu().mid(0, 40).join(QLatin1Char('|')));
    QVERIFY(kod.size() > 100);
    QVERIFY(!zastosujKod(Czytnik::Kod::Dowod, kod, z));
    QVERIFY(z.log.isEmpty());
}

// Boundaries: up to 1995-06-30 gives 0, from 1995-07-01 to 2004-04-30 gives 1, and from 2004-05-01
// gives 2. An empty date gives 0.
void TstCzytnik::wyborDaty_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("wybor");
    QTest::newRow("1995-06-30") << "1995-06-30" << 0;
    QTest::newRow("1995-07-01") << "1995-07-01" << 1;
    QTest::newRow("2004-04-30") << "2004-04-30" << 1;
    QTest::newRow("2004-05-01") << "2004-05-01" << 2;
    QTest::newRow("2020-01-15") << "2020-01-15" << 2;
    QTest::newRow("empty") << "" << 0;
}

void TstCzytnik::wyborDaty()
{
    QFETCH(QString, data);
    QTEST(wyborDatyPR(data), "wybor");
}

// Rounding is half to even: 1598.5 gives 1598 and 1599.5 gives 1600. Text the reader cannot read
// gives "0", and "1,598" is read as 1.598, which rounds to 2.
void TstCzytnik::pojemnosc_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("ccm");
    const QLocale c = QLocale::c();
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    QTest::newRow("whole") << "1598" << c << "1598";
    QTest::newRow("half down to even") << "1598.5" << c << "1598";
    QTest::newRow("half up to even") << "1599.5" << c << "1600";
    QTest::newRow("above half") << "1598.51" << c << "1599";
    QTest::newRow("Polish comma") << "1598,5" << pl << "1598";
    // In Polish settings the point is not the decimal sign, so "1598.5" is not read and the result
    // is "0".
    QTest::newRow("point in Polish") << "1598.5" << pl << "0";
    // the certificate's own decimal comma is read whatever the settings say
    QTest::newRow("certificate comma, point settings") << "1398,50" << c << "1398";
    QTest::newRow("certificate comma, rounding") << "1399,50" << c << "1400";
    QTest::newRow("comma is never a group separator") << "1,598" << c << "2";
    QTest::newRow("empty") << "" << c << "0";
    QTest::newRow("text") << "abc" << c << "0";
    // Half to even turns -0.5 into zero, which is written as "0".
    QTest::newRow("minus half") << "-0.5" << c << "0";
}

void TstCzytnik::pojemnosc()
{
    QFETCH(QString, tekst);
    QFETCH(QLocale, locale);
    QTEST(pojemnoscCcm(tekst, locale), "ccm");
}

// Matching ignores case for "Opel" against "OPEL", but "ŠKODA" does not match "šKODA"; the
// accented letter must match exactly. The first match wins, so "Opel" gives 1 rather than 3.
void TstCzytnik::pozycje_data()
{
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("szukany");
    QTest::addColumn<int>("indeks");
    const QStringList marki{"AUDI", "OPEL", QStringLiteral("šKODA"), "opel"};
    QTest::newRow("Opel") << marki << "Opel" << 1;
    QTest::newRow("lower case list") << QStringList{"Audi", "Opel"} << "OPEL" << 1;
    QTest::newRow("accent must match") << marki << QStringLiteral("ŠKODA") << -1;
    QTest::newRow("accent kept") << marki << QStringLiteral("škoda") << 2;
    QTest::newRow("none") << marki << "FIAT" << -1;
    QTest::newRow("empty") << marki << "" << -1;
}

void TstCzytnik::pozycje()
{
    QFETCH(QStringList, lista);
    QFETCH(QString, szukany);
    QTEST(indeksPozycji(lista, szukany), "indeks");
}

// Only the fields the editor takes are written: moc and paliwo are set here but produce no entry.
// 2001-03-02 picks date option 1, and "1598.5" in C settings gives 1598.
void TstCzytnik::wypelnienieWKolejnosci()
{
    Dowod d;
    d.v = {{"nazwiskoImie", "KOWALSKI JAN"},
           {"kodPocztowy", "00-950"},
           {"miejscowosc", "WARSZAWA"},
           {"ulica", "Lipowa"},
           {"nrDomu", "5"},
           {"nrMieszkania", "12"},
           {"marka", "Opel"},
           {"model", "ASTRA"},
           {"nrRejestracyjny", "WA 12345"},
           {"rokProdukcji", "2001"},
           {"dataPierwszejRejestracji", "2001-03-02"},
           {"vin", "W0L000000000000001"},
           {"pojemnosc", "1598.5"},
           {"kategoria", "M1"},
           {"moc", "74"},
           {"paliwo", "P"}};
    Zapis z;
    z.listy["EMarka"] = QStringList{"AUDI", "OPEL"};
    z.listy["EKat"] = QStringList{"N1", "M1"};
    wypelnijDowod(d, z, QLocale::c());
    const QStringList oczekiwany{"ENazwisko=KOWALSKI JAN",
                                 "EKodP=00-950",
                                 "EMiasto=WARSZAWA",
                                 "EUlica=Lipowa 5/12",
                                 "EMarka#-1",
                                 "EMarka#1",
                                 "EModel=ASTRA",
                                 "ENrRej=WA 12345",
                                 "ERokP=2001",
                                 "rgDataPR#1",
                                 "EVin=W0L000000000000001",
                                 "EPojemn=1598",
                                 "EKat#-1",
                                 "EKat#1",
                                 "strona tsDaneRej",
                                 "fokus EIlCyl"};
    QCOMPARE(z.log, oczekiwany);

    // Not on the lists: both stay unselected.
    d.v["marka"] = QStringLiteral("ŠKODA");
    d.v["kategoria"] = "L3e";
    z.log.clear();
    z.listy["EMarka"] = QStringList{QStringLiteral("šKODA")};
    wypelnijDowod(d, z, QLocale::c());
    QVERIFY(z.log.contains("EMarka#-1"));
    QVERIFY(!z.log.contains("EMarka#0"));
    QVERIFY(!z.log.contains("EKat#0") && !z.log.contains("EKat#1"));
}

// House and flat numbers are joined with '/', and the slash is left out when the flat number is
// empty.
void TstCzytnik::ulicaBezMieszkania()
{
    QCOMPARE(ulicaZNumerem("Lipowa", "5", "12"), QStringLiteral("Lipowa 5/12"));
    QCOMPARE(ulicaZNumerem("Lipowa", "5", ""), QStringLiteral("Lipowa 5"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstCzytnik)
#include "tst_czytnik.moc"
