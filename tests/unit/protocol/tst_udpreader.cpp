// The engine's reader thread: datagrams wait in one queue in the order they were read, the owner
// is woken once until it has emptied the queue, and a flood nobody takes holds a bounded amount of
// memory, the rest counted as dropped.

#include "protocol/Uudpreader.h"

#include <QTest>

#include <atomic>

#include <sys/socket.h>
#include <unistd.h>

class TestUDPReader : public QObject
{
    Q_OBJECT

private slots:
    void keepsOrderWakesOnceAndStaysBounded()
    {
        int pair[2];
        QVERIFY(::socketpair(AF_UNIX, SOCK_DGRAM, 0, pair) == 0);
        const auto closePair = qScopeGuard([&] {
            ::close(pair[0]);
            ::close(pair[1]);
        });
        std::atomic<int> wakes{0};
        CUDPReader reader([&] { ++wakes; });
        int tag = 0;
        QVERIFY(reader.start({{pair[0], &tag}}));

        // Large datagrams, far more bytes than the queue holds; each send waits for the reader.
        constexpr int size = 60000;
        constexpr int count = 300;
        QByteArray datagram(size, '\0');
        for (int i = 0; i < count; ++i) {
            std::memcpy(datagram.data(), &i, sizeof i);
            QCOMPARE(::send(pair[1], datagram.constData(), size_t(size), 0), ssize_t(size));
        }
        int dropped = 0;
        QTRY_VERIFY_WITH_TIMEOUT((dropped += reader.takeDropped()) > 0 && dropped + int(UDP_QUEUE_BYTES / size) == count, 10000);
        QCOMPARE(wakes.load(), 1);

        std::deque<UDP_DATAGRAM> taken;
        while (reader.take(taken, 7) > 0) {
        }
        QCOMPARE(int(taken.size()), int(UDP_QUEUE_BYTES / size));
        for (int i = 0; i < int(taken.size()); ++i) {
            int n = -1;
            std::memcpy(&n, taken[size_t(i)].Data.constData(), sizeof n);
            QCOMPARE(n, i);
            QCOMPARE(taken[size_t(i)].Tag, static_cast<void*>(&tag));
            QCOMPARE(taken[size_t(i)].Data.size(), qsizetype(size));
        }
        // Emptied: the next datagram wakes the owner again.
        QCOMPARE(::send(pair[1], "x", 1, 0), ssize_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(wakes.load(), 2, 5000);
        reader.stop();
        QVERIFY(reader.empty());
    }
};

QTEST_GUILESS_MAIN(TestUDPReader)

#include "tst_udpreader.moc"
