// The payload cipher against the published key streams, and its key rule.

#include "protocol/Urc4encry.h"

#include <QTest>

namespace {
QByteArray encrypt(const QByteArray& key, QByteArray data)
{
    // Takes data by value so the caller's array is left as it was, enciphers the copy in place
    // with the whole key, and returns the enciphered copy.
    RC4Encrypt(reinterpret_cast<const quint8*>(key.constData()), int(key.size()), reinterpret_cast<quint8*>(data.data()),
               int(data.size()));
    return data;
}
} // namespace

class TestRc4 : public QObject
{
    Q_OBJECT

private slots:
    // Key streams of the published test vectors: enciphering zero bytes yields the stream itself.
    void keyStream_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("stream");
        const QByteArray key40 = QByteArray::fromHex("0102030405");
        const QByteArray key128 = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
        QTest::newRow("40-bit key, offset 0") << key40 << 0 << QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8");
        QTest::newRow("40-bit key, offset 16") << key40 << 16 << QByteArray::fromHex("6982944f18fc82d589c403a47a0d0919");
        QTest::newRow("40-bit key, offset 4096") << key40 << 4096 << QByteArray::fromHex("ff25b58995996707e51fbdf08b34d875");
        QTest::newRow("128-bit key, offset 0") << key128 << 0 << QByteArray::fromHex("9ac7cc9a609d1ef7b2932899cde41b97");
        QTest::newRow("128-bit key, offset 16") << key128 << 16 << QByteArray::fromHex("5248c4959014126a6e8a84f11d1a9e1c");
    }
    void keyStream()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, offset);
        QFETCH(QByteArray, stream);
        // A buffer of offset plus stream length zero bytes; the bytes from offset on must come out
        // as the expected key stream.
        const QByteArray out = encrypt(key, QByteArray(offset + stream.size(), '\0'));
        // Spaced hex shows a mismatch byte by byte.
        QCOMPARE(out.mid(offset).toHex(' '), stream.toHex(' '));
    }

    void textVector()
    {
        QCOMPARE(encrypt("Key", "Plaintext").toHex(), QByteArray("bbf316e8d940af0ad3"));
    }

    void encipheringTwiceGivesThePlainTextBack()
    {
        // The explicit length 18 keeps the zero byte and everything after it, which the plain
        // constructor would cut off at that zero.
        const QByteArray plain("\x02\x06\x00\xaa\xbb\xcc\xdd\xee and more", 18);
        const QByteArray once = encrypt("qovex", plain);
        // Rules out a cipher that does nothing, which would also pass the round trip below.
        QVERIFY(once != plain);
        QCOMPARE(encrypt("qovex", once), plain);
    }

    void emptyKeyUsesTheFixedKey()
    {
        const QByteArray plain("authentication text");
        // An empty key must give exactly what RC4_FIXED_KEY gives.
        QCOMPARE(encrypt(QByteArray(), plain), encrypt(QByteArray(RC4_FIXED_KEY), plain));
        // It must also actually change the data.
        QVERIFY(encrypt(QByteArray(), plain) != plain);
    }

    void zeroLengthLeavesDataUntouched()
    {
        quint8 data[4] = {1, 2, 3, 4};
        // A length of 0 with a non-empty key must leave every byte of the buffer as it was.
        RC4Encrypt(reinterpret_cast<const quint8*>("k"), 1, data, 0);
        QCOMPARE(data[0], quint8(1));
        QCOMPARE(data[3], quint8(4));
    }

    // Every packet is keyed afresh: the same payload always gives the same cipher text.
    void noStateSurvivesBetweenPackets()
    {
        // Two separate calls with the same key; any state left over from the first call would make
        // the second differ.
        QCOMPARE(encrypt("pw", "payload"), encrypt("pw", "payload"));
    }
};

// No application object is created, as the cipher needs no event loop.
QTEST_APPLESS_MAIN(TestRc4)
#include "tst_rc4.moc"
