// Edge behaviour of the shared helpers that callers rely on.

#include "app/core/Umessages.h"
#include "app/core/Utiming.h"
#include "app/core/Uutility.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {
// Counter accepts and counts only the events that CAppMessage::from recognises, and passes every
// other event to QObject.
class Counter : public QObject
{
public:
    int messages = 0;
    bool event(QEvent* e) override
    {
        if (CAppMessage::from(e)) {
            ++messages;
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    // cleanup runs after every slot, so the 0.001 scale set in waitPumpingFollowsTheTimingScale
    // cannot shorten the waits of later slots.
    void cleanup() { Timing::setScale(1.0); }

    void macToText()
    {
        // MacToText writes two upper-case hex digits per byte, joined by colons, so 0x0a becomes
        // "0A" and 0 becomes "00".
        const quint8 mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        QCOMPARE(MacToText(mac), QStringLiteral("00:1A:2B:3C:4D:5E"));
        const quint8 high[6] = {0xFF, 0xfe, 0x0a, 0, 1, 0xab};
        QCOMPARE(MacToText(high), QStringLiteral("FF:FE:0A:00:01:AB"));
    }

    void textToMac_data()
    {
        QTest::addColumn<QString>("text");
        // An empty mac means TextToMac must refuse the text.
        QTest::addColumn<QByteArray>("mac"); // empty: refused
        const QByteArray mac = QByteArray::fromHex("001a2b3c4d5e");
        QTest::newRow("as MacToText writes it") << QStringLiteral("00:1A:2B:3C:4D:5E") << mac;
        QTest::newRow("lower case") << QStringLiteral("00:1a:2b:3c:4d:5e") << mac;
        QTest::newRow("hyphens") << QStringLiteral("00-1A-2B-3C-4D-5E") << mac;
        QTest::newRow("blanks around") << QStringLiteral("  00:1A:2B:3C:4D:5E\n") << mac;
        QTest::newRow("all ones") << QStringLiteral("FF:FF:FF:FF:FF:FF") << QByteArray(6, char(0xFF));
        QTest::newRow("five bytes") << QStringLiteral("00:1A:2B:3C:4D") << QByteArray();
        QTest::newRow("seven bytes") << QStringLiteral("00:1A:2B:3C:4D:5E:6F") << QByteArray();
        // This text has twelve digits and six groups, but one group has a single digit. Every
        // group needs exactly two digits.
        QTest::newRow("one digit in a group") << QStringLiteral("0:1A:2B:3C:4D:5E:") << QByteArray();
        QTest::newRow("three digits in a group") << QStringLiteral("000:1A:2B:3C:4D:5") << QByteArray();
        QTest::newRow("not hexadecimal") << QStringLiteral("00:1A:2B:3C:4D:5G") << QByteArray();
        // A sign is refused even though the group still has two characters.
        QTest::newRow("sign") << QStringLiteral("+0:1A:2B:3C:4D:5E") << QByteArray();
        QTest::newRow("other separator") << QStringLiteral("00.1A.2B.3C.4D.5E") << QByteArray();
        QTest::newRow("no separators") << QStringLiteral("001A2B3C4D5E") << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void textToMac()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, mac);
        // The buffer is prefilled with 1 to 6 so that a refused text can be shown to leave it
        // untouched.
        quint8 out[6] = {1, 2, 3, 4, 5, 6};
        QCOMPARE(TextToMac(text, out), !mac.isEmpty());
        const QByteArray expected = mac.isEmpty() ? QByteArray::fromHex("010203040506") : mac;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 6), expected);
        if (!mac.isEmpty())
            QCOMPARE(MacToText(out), text.trimmed().toUpper().replace(QLatin1Char('-'), QLatin1Char(':')));
    }

    void isHexText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        // The empty string counts as hex text.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("all digits") << "0123456789abcdefABCDEF" << true;
        QTest::newRow("G") << "12G4" << false;
        QTest::newRow("blank") << "12 4" << false;
        QTest::newRow("0x prefix") << "0x12" << false;
    }
    void isHexText()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QCOMPARE(IsHexText(text), hex);
    }

    void textToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");

        QTest::newRow("smallest decimal") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("largest decimal") << "2147483647" << true << 2147483647;
        QTest::newRow("decimal past the smallest") << "-2147483649" << false << 0;
        QTest::newRow("decimal past the largest") << "2147483648" << false << 0;
        // A hex value is taken as a 32-bit pattern and then negated. So 0x80000000 is INT_MIN and
        // stays INT_MIN when negated; 0xFFFFFFFF is -1 and negates to 1; 0x80000001 is -2147483647
        // and negates to 2147483647.
        QTest::newRow("negated smallest hex") << "-0x80000000" << true << int(-2147483647 - 1);
        // "$" is accepted as a hex prefix, just like "0x".
        QTest::newRow("negated smallest dollar hex") << "-$80000000" << true << int(-2147483647 - 1);
        QTest::newRow("hex covers all 32 bits") << "0xFFFFFFFF" << true << -1;
        QTest::newRow("negated all-ones hex") << "-0xFFFFFFFF" << true << 1;
        QTest::newRow("negated high hex") << "-0x80000001" << true << 2147483647;
        QTest::newRow("hex past 32 bits") << "0x100000000" << false << 0;
    }
    void textToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // result starts at 12345, and its value is only checked when the parse succeeds.
        qint32 result = 12345;
        QCOMPARE(TextToInt(text, result), ok);
        if (ok)
            QCOMPARE(result, value);
        // The layout lists read their numbers the same way.
        qint32 listed[2] = {0, 0};
        // With ",7" appended, a valid number gives two items. An invalid one is skipped, leaving
        // only the 7.
        QCOMPARE(ParseIntList(text + QStringLiteral(",7"), listed, 2), ok ? 2 : 1);
        if (ok)
            QCOMPARE(listed[0], value);
    }

    void parseIntList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("stored");

        // The return value counts every number found, even past the capacity: here it finds four
        // and stores three. "abc" is skipped, and the blank separates 30 from 40.
        QTest::newRow("skips words, counts past capacity") << "10, 20,abc, 30 40" << 3 << 4 << QList<int>{10, 20, 30};
        QTest::newRow("letter among numbers") << "10,a,20" << 4 << 2 << QList<int>{10, 20};
        QTest::newRow("blanks only separate") << "  1 2\t3  " << 4 << 3 << QList<int>{1, 2, 3};
        QTest::newRow("hex and sign") << "$10,0x20,-5,+6" << 4 << 4 << QList<int>{16, 32, -5, 6};
        // A quoted item is one item, and "1 2" is no number, so it is skipped. A quoted "7", by
        // contrast, still parses.
        QTest::newRow("quoted item with blank is one item") << "\"1 2\",3" << 4 << 1 << QList<int>{3};
        QTest::newRow("quoted number") << "\"7\",8" << 4 << 2 << QList<int>{7, 8};
        QTest::newRow("empty items") << "1,,2" << 4 << 2 << QList<int>{1, 2};
        QTest::newRow("empty text") << "" << 4 << 0 << QList<int>{};
        QTest::newRow("capacity zero") << "1,2" << 0 << 2 << QList<int>{};
        QTest::newRow("unterminated quote") << "1,\"2" << 4 << 2 << QList<int>{1, 2};
    }
    void parseIntList()
    {
        QFETCH(QString, text);
        QFETCH(int, capacity);
        QFETCH(int, count);
        QFETCH(QList<int>, stored);
        // The sentinel -99 reveals any write beyond the capacity.
        qint32 values[8] = {-99, -99, -99, -99, -99, -99, -99, -99};
        QCOMPARE(ParseIntList(text, values, capacity), count);
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(values[i], stored[i]);
        // Nothing is written past the capacity.
        for (int i = capacity; i < 8; ++i)
            QCOMPARE(values[i], -99);
    }

    void padWithSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("padded");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("word") << "Setup" << " Setup ";
        // A single blank already serves as both the leading and the trailing blank.
        QTest::newRow("single blank") << " " << " ";
        QTest::newRow("already padded") << " a " << " a ";
        QTest::newRow("leading only") << " a" << " a ";
        QTest::newRow("trailing only") << "a " << " a ";
    }
    void padWithSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, padded);
        QCOMPARE(PadWithSpaces(text), padded);
        // PadWithSpaces changes its argument in place as well as returning the padded text.
        QCOMPARE(text, padded);
    }

    void ansiRoundTrip()
    {
        QByteArray all;
        // Byte zero is left out. Bytes 1 to 255 must survive the round trip, 0x80 must map to €,
        // and a character outside the code page must become "?".
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(TextToAnsi(AnsiToText(all)), all);
        QCOMPARE(AnsiToText("\x80"), QString(QChar(0x20AC)));
        QCOMPARE(TextToAnsi(QString(QChar(0x4E2D))), QByteArray("?"));
    }

    void waitPumpingZeroDispatchesNothing()
    {
        Counter receiver;
        PostAppMessage(&receiver, UM_UDP_RESULT, 2, 1);
        // A zero wait returns at once without dispatching anything, so the posted message stays
        // queued until sendPostedEvents delivers it.
        QVERIFY(WaitPumping(0));
        QCOMPARE(receiver.messages, 0);
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.messages, 1);
    }

    void waitPumpingKeepsMessagesAndTimersRunning()
    {
        Counter receiver;
        bool timerFired = false;
        QTimer::singleShot(5, [&] { timerFired = true; });
        PostAppMessage(&receiver, UM_UDP_EVENT, 150, 3);
        // A handler that starts another wait while one runs: both return.
        bool nestedReturned = false;
        // The nested 10 ms wait starts at about 1 ms inside the 60 ms wait. The lower bound of 55
        // ms shows that the outer wait did not end along with the inner one.
        QTimer::singleShot(1, [&] { nestedReturned = WaitPumping(10); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(WaitPumping(60));
        QVERIFY(clock.elapsed() >= 55);
        QCOMPARE(receiver.messages, 1);
        QVERIFY(timerFired);
        QVERIFY(nestedReturned);
    }

    // The pause counts on the tick count: it never ends before the time asked, even where the
    // event loop's timer wakes it a little early.
    void waitPumpingNeverReturnsEarly()
    {
        // Three runs give an early wake-up more chances to show. The 2000 ms bound only catches a
        // hang.
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(WaitPumping(300));
            const qint64 took = clock.elapsed();
            QVERIFY2(took >= 300, qPrintable(QStringLiteral("run %1 returned after %2 ms").arg(run).arg(took)));
            QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        }
    }

    // Timers of the program keep their stated length: armed through the timing seam they are
    // precise, and so is the one-shot helper.
    void timersArmedThroughTheSeamArePrecise()
    {
        QTimer timer;
        // The seam sets both the interval and the PreciseTimer type.
        Timing::setInterval(timer, 2000);
        QCOMPARE(timer.timerType(), Qt::PreciseTimer);
        QCOMPARE(timer.interval(), 2000);

        QObject context;
        QElapsedTimer clock;
        clock.start();
        qint64 firedAt = -1;
        Timing::startSingleShot(250, &context, [&] { firedAt = clock.elapsed(); });
        // The condition is re-polled, with the event loop running, for up to 5 s until the shot
        // fires.
        QTRY_VERIFY_WITH_TIMEOUT(firedAt >= 0, 5000);
        QVERIFY2(firedAt >= 250, qPrintable(QString::number(firedAt)));
    }

    void waitPumpingFollowsTheTimingScale()
    {
        // At scale 0.001, 25000 ms becomes 25 ms and 300000 becomes 300. The lower bound of 24
        // leaves 1 ms for timer rounding.
        Timing::setScale(0.001);
        QElapsedTimer clock;
        clock.start();
        WaitPumping(25000); // the pause after new settings, shrunk to 25 ms
        QVERIFY2(clock.elapsed() < 2000, "a scaled 25 s pause took seconds");
        QVERIFY(clock.elapsed() >= 24);
        QCOMPARE(Timing::ms(300000), 300);
        // 1 × 0.001 would round down to zero, so ms keeps it at 1.
        QCOMPARE(Timing::ms(1), 1); // never rounds a running timer down to zero
        QCOMPARE(Timing::ms(0), 0);
    }
};

// QTEST_GUILESS_MAIN provides the QCoreApplication whose event loop the posted-message and timer
// slots rely on.
QTEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
