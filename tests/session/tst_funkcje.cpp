// The profile scrambler, and the profile rows of the delivered database.
#include "DemoDb.h"
#include "session/funkcje.h"
#include "db/Fb.h"
#include "db/Sql.h"
#include "db/Win1250.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace trelix;

class TstFunkcje : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data();
    void knownValues();
    void roundTrip_data();
    void roundTrip();
    void oddHexLengthIgnoresLastDigit();
    void unrepresentableTextRefused();
    void deliveredProfileDecodes();
};

void TstFunkcje::knownValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("hex");
    // 'A' xor ('a' + 1) = 0x41 ^ 0x62
    QTest::newRow("one byte") << "A"
                              << "a"
                              << "23";
    // one key character serves every byte, the position still counts
    QTest::newRow("one-character key") << "AAA"
                                       << "a"
                                       << "232225";
    // ł counts with its UTF-16 value 322, not its code-page byte 0xB3
    QTest::newRow("key above the code page") << "A"
                                             << "ł"
                                             << "05";
    // (254 + 1) mod 255 = 0 leaves the byte as it is
    QTest::newRow("mask wraps to zero") << "A" << QString(QChar(254)) << "41";
    // the text goes through WIN1250: ą is 0xB9
    QTest::newRow("Polish letter in text") << "ą"
                                           << "a"
                                           << "DB";
    // Compared with the one-character-key row, the first byte is unchanged and only later bytes
    // differ, so the first byte uses the key's first character in both rows.
    QTest::newRow("key cycles") << "AAA"
                                << "ab"
                                << "232525";
    // Empty text gives empty hex, whatever the key is.
    QTest::newRow("empty text") << ""
                                << "klucz"
                                << "";
}

void TstFunkcje::knownValues()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, hex);
    QCOMPARE(KodujTekst(text, key), hex);
    // Each row checks both directions: encoding gives the expected hex, and decoding that hex with
    // the same key gives back the text.
    QCOMPARE(DekodujTekst(hex, key), text);
}

void TstFunkcje::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("polish") << "Zażółć gęślą jaźń ŹDŹBŁO „cytat”" << cKluczStaly;
    QTest::newRow("long key") << "ADMIN     admin          Jan Kowalski"
                              << "10" + demo::kInstallationKey;
    QTest::newRow("key longer than text") << "ab" << demo::kInstallationKey;
    QTest::newRow("polish key") << "Łódź 90-006"
                                << "żółw";
    // The text collects the characters for the windows-1250 bytes from space upward, leaving out
    // the five listed bytes. It is encoded under a one-character key.
    QTest::newRow("all code-page bytes") << [] {
        QString s;
        for (int b = 0x20; b < 0x100; ++b)
            if (b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98)
                s += db::fromWin1250(QByteArray(1, char(b)));
        return s;
    }() << "x";
}

void TstFunkcje::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const QString hex = KodujTekst(text, key);
    // Every character becomes exactly one byte and two hex digits, so the hex is twice as long as
    // the text.
    QCOMPARE(hex.size(), 2 * text.size());
    // Only uppercase hex digits may appear, with no separators.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(hex).hasMatch());
    QCOMPARE(DekodujTekst(hex, key), text);
}

void TstFunkcje::oddHexLengthIgnoresLastDigit()
{
    // With seven digits, the last lone digit is dropped and three bytes are decoded. A single
    // digit decodes to an empty string.
    QCOMPARE(DekodujTekst(QStringLiteral("2322251"), QStringLiteral("a")), QStringLiteral("AAA"));
    QCOMPARE(DekodujTekst(QStringLiteral("2"), QStringLiteral("a")), QString());
}

void TstFunkcje::unrepresentableTextRefused()
{
    // Text outside the code page makes KodujTekst throw db::EncodingError instead of substituting
    // characters.
    QVERIFY_THROWS_EXCEPTION(db::EncodingError, KodujTekst(QStringLiteral("Кот"), "a"));
}

void TstFunkcje::deliveredProfileDecodes()
{
    QTemporaryDir dir;
    db::ConnectParams p;
    // The database is written inside the temporary directory, which is removed together with it
    // when the test ends.
    p.database = QDir(dir.path()).filePath(QStringLiteral("trelix.fdb"));
    p.user = QStringLiteral("TRELIX");
    p.password = QStringLiteral("7093kwz");
    demo::writeDatabase(p, 0);

    db::Attachment att;
    att.open(p);
    db::Transaction tra(att);
    db::Statement st(tra, db::sql::selectSysu());
    db::ResultSet rs = st.open();
    QMap<int, QString> raw;
    while (rs.next()) {
        const QString a = rs["A"].asString();
        // Each stored value is at most 240 hex digits, i.e. 120 encoded bytes, and holds only
        // uppercase hex.
        QVERIFY(a.size() <= 240);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(a).hasMatch());
        raw.insert(rs["id"].asInt(), a);
    }
    rs.close();

    // The reader's side: row 0 under the fixed key, users under their row
    // number and the installation key, everything else under that key.
    const QString key = DekodujTekst(raw.value(0), cKluczStaly);
    // Row 0 must decode under the fixed key to a 31-character installation key.
    QCOMPARE(key.size(), 31);
    auto row = [&](int id) {
        // For example, row 10 is decoded with "10" followed by the installation key. Rows outside
        // 10 to 13 use the installation key alone.
        const QString k = (id >= 10 && id <= 13) ? QString::number(id) + key : key;
        return DekodujTekst(raw.value(id), k);
    };
    // Profile rows hold space-padded fixed-width fields, so each one is cut out at its offset and
    // trimmed.
    QCOMPARE(row(5).mid(0, 10).trimmed(), QStringLiteral("DEMO-001"));
    QCOMPARE(row(2), QStringLiteral("Łódź"));
    QCOMPARE(row(4).mid(0, 6), QStringLiteral("90-006"));
    // Row 6 holds a 10-character field at offset 20, a 4-character field at 30 and a 10-character
    // field at 34.
    QCOMPARE(row(6).mid(20, 10), QStringLiteral("2023-05-15"));
    QCOMPARE(row(6).mid(30, 4).trimmed(), QStringLiteral("0123"));
    QCOMPARE(row(6).mid(34, 10), QStringLiteral("2027-03-31"));
    const QString admin = row(10);
    QCOMPARE(admin.mid(0, 10).trimmed(), QStringLiteral("ADMIN"));
    QCOMPARE(admin.mid(10, 15).trimmed(), QStringLiteral("admin"));
    QCOMPARE(admin.mid(25, 30).trimmed(), QStringLiteral("Jan Kowalski"));
    QCOMPARE(row(13).mid(25, 30).trimmed(), QStringLiteral("Zofia Żółkiewska"));
    // a user row read with another row's key is garbage, not the user
    QVERIFY(DekodujTekst(raw.value(11), QStringLiteral("10") + key).mid(0, 10).trimmed() !=
            QStringLiteral("MONIKA"));
    QCOMPARE(row(14).mid(0, 40).trimmed(), QStringLiteral("Andrzej Kamiński"));
    QCOMPARE(row(14).mid(40).trimmed(), QStringLiteral("Mistrz"));
    QCOMPARE(row(17).mid(40).trimmed(), QString()); // a fitter without a position
    // Rows 7, 8 and 9 must not be written at all.
    for (int id : {7, 8, 9})
        QVERIFY(!raw.contains(id));

    // The system row is read in the same transaction. VD must equal the dictionary version that
    // the demo writer declares.
    db::Statement sys(tra, db::sql::selectSys());
    db::ResultSet s = sys.open();
    QVERIFY(s.next());
    QCOMPARE(s["VP"].asInt(), 2402);
    QCOMPARE(s["VD"].asInt(), demo::kDictionaryVersion);
}

QTEST_MAIN(TstFunkcje)
#include "tst_funkcje.moc"
