// The key rules that the key pages, qlmctl and the simulated access point share, at every length
// boundary.

#include "app/core/Ukeyrules.h"

#include <QTest>

// Registers KeyVerdict so it can be used as a QTest data column.
Q_DECLARE_METATYPE(KeyVerdict)

namespace {
// Cycles through 22 hex characters in both cases, so any n gives only hex digits (n above 22
// repeats them).
QString hexDigits(int n)
{
    const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    QString out;
    for (int i = 0; i < n; ++i)
        out += digits[i % digits.size()];
    return out;
}

// n hexadecimal digits with one character that is not one, in the middle.
QString hexWithOneBad(int n)
{
    QString s = hexDigits(n);
    // For 10 digits the 'g' lands at index 5; for 26, at index 13.
    s[n / 2] = QLatin1Char('g');
    return s;
}
} // namespace

class TestKeyRules : public QObject
{
    Q_OBJECT

private slots:
    // Under the 64-bit rules, exactly 5 characters of any kind are Text, and exactly 10 are Hex
    // when all are hex digits and BadHex otherwise. The 128-bit rules use 13 and 26 the same way,
    // and every other length is BadLength.
    void wepKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("wepKeyLen");
        QTest::addColumn<KeyVerdict>("verdict");
        const int k64 = WEPKEY_LEN_64, k128 = WEPKEY_LEN_128;
        QTest::newRow("64: 4 characters") << QStringLiteral("abcd") << k64 << KeyVerdict::BadLength;
        QTest::newRow("64: 5 characters of any kind") << QStringLiteral("a b!\xe9") << k64 << KeyVerdict::Text;
        QTest::newRow("64: 6 characters") << QStringLiteral("abcdef") << k64 << KeyVerdict::BadLength;
        QTest::newRow("64: 9 hex digits") << hexDigits(9) << k64 << KeyVerdict::BadLength;
        QTest::newRow("64: 10 hex digits") << hexDigits(10) << k64 << KeyVerdict::Hex;
        QTest::newRow("64: 10 decimal digits") << QStringLiteral("0123456789") << k64 << KeyVerdict::Hex;
        QTest::newRow("64: 10 with a non-hex character") << hexWithOneBad(10) << k64 << KeyVerdict::BadHex;
        QTest::newRow("64: 11 hex digits") << hexDigits(11) << k64 << KeyVerdict::BadLength;
        QTest::newRow("64: 13 characters belong to 128-bit") << QStringLiteral("abcdefghijklm") << k64 << KeyVerdict::BadLength;
        QTest::newRow("64: empty") << QString() << k64 << KeyVerdict::BadLength;
        QTest::newRow("128: 12 characters") << QStringLiteral("abcdefghijkl") << k128 << KeyVerdict::BadLength;
        QTest::newRow("128: 13 characters") << QStringLiteral("abcdefghijklm") << k128 << KeyVerdict::Text;
        QTest::newRow("128: 14 characters") << QStringLiteral("abcdefghijklmn") << k128 << KeyVerdict::BadLength;
        QTest::newRow("128: 25 hex digits") << hexDigits(25) << k128 << KeyVerdict::BadLength;
        QTest::newRow("128: 26 hex digits") << hexDigits(26) << k128 << KeyVerdict::Hex;
        QTest::newRow("128: 26 with a non-hex character") << hexWithOneBad(26) << k128 << KeyVerdict::BadHex;
        QTest::newRow("128: 27 hex digits") << hexDigits(27) << k128 << KeyVerdict::BadLength;
        QTest::newRow("128: 5 characters belong to 64-bit") << QStringLiteral("abcde") << k128 << KeyVerdict::BadLength;
        // Any length value other than 128-bit is taken as 64-bit, as the key box is.
        QTest::newRow("unknown length value: 5 characters") << QStringLiteral("abcde") << 7 << KeyVerdict::Text;
        // -1 is taken as 64-bit, and 26 is not a 64-bit length, so the verdict is BadLength.
        QTest::newRow("unknown length value: 26 hex digits") << hexDigits(26) << -1 << KeyVerdict::BadLength;
    }

    void wepKey()
    {
        QFETCH(QString, key);
        QFETCH(int, wepKeyLen);
        QFETCH(KeyVerdict, verdict);
        QCOMPARE(CheckWepKey(key, wepKeyLen), verdict);
    }

    // Without a chosen length (qlmctl, the device side) the key's own length picks it.
    void wepKeyOfEitherLength_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<KeyVerdict>("verdict");
        QTest::addColumn<int>("wepKeyLen"); // -1: not set
        QTest::newRow("5 characters") << QStringLiteral("abcde") << KeyVerdict::Text << WEPKEY_LEN_64;
        QTest::newRow("10 hex digits") << hexDigits(10) << KeyVerdict::Hex << WEPKEY_LEN_64;
        QTest::newRow("13 characters") << QStringLiteral("abcdefghijklm") << KeyVerdict::Text << WEPKEY_LEN_128;
        QTest::newRow("26 hex digits") << hexDigits(26) << KeyVerdict::Hex << WEPKEY_LEN_128;
        QTest::newRow("10 with a non-hex character") << hexWithOneBad(10) << KeyVerdict::BadHex << -1;
        QTest::newRow("26 with a non-hex character") << hexWithOneBad(26) << KeyVerdict::BadHex << -1;
        QTest::newRow("4 characters") << QStringLiteral("abcd") << KeyVerdict::BadLength << -1;
        QTest::newRow("14 characters") << QStringLiteral("abcdefghijklmn") << KeyVerdict::BadLength << -1;
        QTest::newRow("27 hex digits") << hexDigits(27) << KeyVerdict::BadLength << -1;
    }

    void wepKeyOfEitherLength()
    {
        QFETCH(QString, key);
        QFETCH(KeyVerdict, verdict);
        QFETCH(int, wepKeyLen);
        // Starts at -1 and stays there on BadHex or BadLength; on Text or Hex it is set to the
        // length constant the key's size matched.
        int found = -1;
        QCOMPARE(CheckWepKeyAnyLength(key, found), verdict);
        QCOMPARE(found, wepKeyLen);
    }

    // From 8 to 63 characters of any kind is a pass phrase (Text), even when every character is a
    // hex digit. Exactly 64 must be all hex digits (Hex, else BadHex), and shorter or longer keys
    // are BadLength.
    void pskKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<KeyVerdict>("verdict");
        QTest::newRow("empty") << QString() << KeyVerdict::BadLength;
        QTest::newRow("7 characters") << QStringLiteral("1234567") << KeyVerdict::BadLength;
        QTest::newRow("8 characters of any kind") << QStringLiteral("pass wd!") << KeyVerdict::Text;
        QTest::newRow("63 characters") << QString(63, QLatin1Char('z')) << KeyVerdict::Text;
        QTest::newRow("63 hex digits are a pass phrase") << hexDigits(63) << KeyVerdict::Text;
        QTest::newRow("64 hex digits") << hexDigits(64) << KeyVerdict::Hex;
        QTest::newRow("64 with a non-hex character") << hexWithOneBad(64) << KeyVerdict::BadHex;
        QTest::newRow("64 characters, none hex") << QString(64, QLatin1Char('z')) << KeyVerdict::BadHex;
        QTest::newRow("65 hex digits") << hexDigits(65) << KeyVerdict::BadLength;
    }

    void pskKey()
    {
        QFETCH(QString, key);
        QFETCH(KeyVerdict, verdict);
        QCOMPARE(CheckPskKey(key), verdict);
    }

    // The key box's limit is the hex digit count of the chosen length. Any value other than
    // 128-bit, such as 2, gets the 64-bit limit of 10.
    void keyBoxLength()
    {
        QCOMPARE(WepKeyMaxLength(WEPKEY_LEN_64), 10);
        QCOMPARE(WepKeyMaxLength(WEPKEY_LEN_128), 26);
        QCOMPARE(WepKeyMaxLength(2), 10);
    }
};

QTEST_APPLESS_MAIN(TestKeyRules)
#include "tst_keyrules.moc"
