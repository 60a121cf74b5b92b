// Lines a peer can make repeat without limit (a dropped datagram, a socket notification) are
// written a few times per window, then counted and summed up in one line when the window ends.

#include "app/core/Udebug.h"
#include "app/core/Utiming.h"
#include "protocol/Ulogrepeat.h"

#include <QtTest>

class TestLogRepeat : public QObject
{
    Q_OBJECT

private:
    QByteArrayList m_log;

private slots:
    void init()
    {
        m_log.clear();
        DebugLog().setObserver([this](const QByteArray& line) { m_log.append(line); });
    }
    void cleanup()
    {
        LogRepeatedFlush();
        DebugLog().setObserver(nullptr);
        Timing::setScale(1.0);
    }

    // A flood of one text: the first lines in full, the rest counted, one summary when the window
    // has passed, without another line having to come; other texts are not held back by it.
    void floodIsSummedUp()
    {
        Timing::setScale(0.5); // the window lasts 500 ms
        for (int i = 0; i < 5000; ++i)
            LogRepeated("TFormUDP::ProcRecvData() FAIL %s", "magic word");
        LogRepeated("TFormUDP::ProcRecvData() FAIL %s", "version");
        QCOMPARE(m_log.count("TFormUDP::ProcRecvData() FAIL magic word"), qsizetype(LOG_REPEAT_LINES));
        QCOMPARE(m_log.count("TFormUDP::ProcRecvData() FAIL version"), qsizetype(1));
        QTRY_COMPARE(m_log.count("TFormUDP::ProcRecvData() FAIL magic word (repeated 4990 times)"), qsizetype(1));
        QCOMPARE(m_log.size(), LOG_REPEAT_LINES + 2);
        // A new window writes in full again.
        LogRepeated("TFormUDP::ProcRecvData() FAIL %s", "magic word");
        QCOMPARE(m_log.last(), QByteArray("TFormUDP::ProcRecvData() FAIL magic word"));
    }

    // Lines that stay below the limit are written as they come, in order, with nothing added.
    void fewLinesPassUnchanged()
    {
        for (int i = 0; i < LOG_REPEAT_LINES; ++i)
            LogRepeated("CUDPSocket::OnUMSocket(%s) %x %x", "02:10:00:00:00:01", 7u, 1u);
        LogRepeatedFlush();
        QCOMPARE(m_log, QByteArrayList(LOG_REPEAT_LINES, "CUDPSocket::OnUMSocket(02:10:00:00:00:01) 7 1"));
    }

    // The engine's closing writes what is still counted.
    void flushWritesTheCount()
    {
        for (int i = 0; i < LOG_REPEAT_LINES + 3; ++i)
            LogRepeated("TFormUDP::UDPSocketRead() %d", 0);
        LogRepeatedFlush();
        QCOMPARE(m_log.last(), QByteArray("TFormUDP::UDPSocketRead() 0 (repeated 3 times)"));
    }
};

QTEST_GUILESS_MAIN(TestLogRepeat)
#include "tst_logrepeat.moc"
