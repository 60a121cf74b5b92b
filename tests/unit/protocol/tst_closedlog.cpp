// With no log file open and no observer, the datagrams a flood or a large discovery brings cost
// no log text: no line is formatted, no dump built, no repeated line counted. Counted here as heap
// allocations, which every such text needs.

#include "tests/unit/protocol/EngineFixture.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Allocations made while `work` runs.
template <typename Work>
long allocationsOf(Work work)
{
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations;
}

} // namespace

class TestClosedLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (DebugLog().isOpen())
            QSKIP("a log file lies beside the test program");
    }

    void datagramsCostNoLogText_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QByteArray>("line"); // what an observer would have seen
        QTest::newRow("a listed device answers again")
            << devicePacket(OPCODE_DISCOVER, QByteArray::fromHex("0109") + "QLM-205WX") << QByteArray("  already exist");
        QTest::newRow("not this protocol (repeat-limited line)")
            << QByteArray("XWP12345").append(QByteArray(10, '\0')) << QByteArray("TFormUDP::ProcRecvData() FAIL magic word");
        QTest::newRow("length that does not add up (repeat-limited line)")
            << devicePacket(OPCODE_DISCOVER, QByteArray::fromHex("0109") + "QLM-205WX", DEV_MAC, 40)
            << QByteArray("TFormUDP::ProcRecvData() FAIL total length");
        QTest::newRow("a large datagram (hex dump)")
            << devicePacket(OPCODE_DISCOVER, QByteArray::fromHex("0109") + "QLM-205WX" + (QByteArray::fromHex("44ff") + QByteArray(255, 'x')).repeated(20))
            << QByteArray("  already exist");
    }

    void datagramsCostNoLogText()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QByteArray, line);
        EngineFixture f;
        QVERIFY(f.engine->SendDiscover(4000, false));
        std::vector<quint8> buffer(size_t(datagram.size()));
        const QString from = QStringLiteral("192.168.0.20");
        auto deliver = [&] {
            std::memcpy(buffer.data(), datagram.constData(), buffer.size());
            f.engine->ProcRecvData(buffer.data(), int(buffer.size()), f.socket, 5432, from);
        };
        // The device is listed first, while the log is observed: the same datagram then takes
        // the path that writes the line.
        deliver();
        deliver();
        QVERIFY2(f.log.contains(line), qPrintable(f.log.join('\n').left(2000)));
        const qsizetype listed = f.engine->DevList.size();

        DebugLog().setObserver(nullptr);
        QVERIFY(!DebugLog().wanted());
        deliver(); // first-use caches of the run-time library
        const long allocations = allocationsOf([&] {
            for (int i = 0; i < 1000; ++i)
                deliver();
        });
        QCOMPARE(allocations, 0L);
        QCOMPARE(f.engine->DevList.size(), listed);
    }

    // Lines of an open log still carry their text, and the formatted line costs what it did.
    void observedLogStillGetsEveryLine()
    {
        QByteArrayList seen;
        DebugLog().setObserver([&](const QByteArray& l) { seen.append(l); });
        QVERIFY(DebugLog().wanted());
        LogPrintf("TFormUDP::SendDiscover() %d %s", 7, "x");
        DebugLog().setObserver(nullptr);
        LogPrintf("nobody reads this");
        QCOMPARE(seen, QByteArrayList{"TFormUDP::SendDiscover() 7 x"});
    }
};

QTEST_GUILESS_MAIN(TestClosedLog)

#include "tst_closedlog.moc"
