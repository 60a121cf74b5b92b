// The support log: when it is written, where, and in which form.

#include "app/core/Udebug.h"
#include "tests/common/Guards.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns an empty array when the file cannot be opened, so a missing log and an empty one compare
// the same.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Creates the file empty, or truncates it if it exists. The tests below show that CDebug writes
// only to a log file that already exists, so each test creates it first.
void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}
} // namespace

class TestDebug : public QObject
{
    Q_OBJECT

private slots:
    // mainLogName drops a trailing ".exe" and appends ".Log". overflowLogName keeps the earlier
    // dots ("a.b") and appends an index padded to three digits, so 7 becomes "_007".
    void names()
    {
        QCOMPARE(CDebug::mainLogName(QStringLiteral("/opt/w/QLMSetup.exe")), QStringLiteral("/opt/w/QLMSetup.Log"));
        QCOMPARE(CDebug::mainLogName(QStringLiteral("/opt/w/QLMSetup")), QStringLiteral("/opt/w/QLMSetup.Log"));
        QCOMPARE(CDebug::overflowLogName(QStringLiteral("/opt/w/a.b.exe"), 7), QStringLiteral("/opt/w/a.b_007.Log"));
    }

    // With no QLMSetup.Log beside the program, CDebug stays closed and WriteLine drops its text.
    void noLogFileMeansNoLogging()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QLMSetup"));
        {
            CDebug log(program);
            QVERIFY(!log.isOpen());
            log.WriteLine("nothing");
        }
        // Checked after the scope, so that destroying the closed log has not created a file
        // either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // An existing empty log is opened, and each run begins with a bare line end and a stamped "==
    // START LOG ==" line.
    void emptyLogFileGetsStartLineAndStampedLines()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QLMSetup"));
        touch(dir.filePath(QStringLiteral("QLMSetup.Log")));
        {
            CDebug log(program);
            QVERIFY(log.isOpen());
            log.WriteLine("TFormUDP::SendLogin()");
        }
        const QList<QByteArray> lines = readAll(dir.filePath(QStringLiteral("QLMSetup.Log"))).split('\n');
        QCOMPARE(lines.size(), 4); // empty line, start, one line, and nothing after the last line end
        QCOMPARE(lines[0], QByteArray("\r"));
        // A stamped line is "(" then hours, minutes, seconds and milliseconds joined by colons, a
        // space, "0x" with upper-case hex digits, ") ", the text and a closing "\r".
        const QRegularExpression stamped(QStringLiteral("^\\(\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d 0x[0-9A-F]+\\) (.*)\r$"));
        // Gives the captured text, or a marker that holds the raw line, so a failed compare shows
        // what was actually written.
        auto text = [&](const QByteArray& line) {
            const auto m = stamped.match(QString::fromLatin1(line));
            return m.hasMatch() ? m.captured(1) : QStringLiteral("<not stamped: %1>").arg(QString::fromLatin1(line));
        };
        QCOMPARE(text(lines[1]), QStringLiteral("== START LOG =="));
        QCOMPARE(text(lines[2]), QStringLiteral("TFormUDP::SendLogin()"));
        QCOMPARE(lines[3], QByteArray());
    }

    // Opening the log appends rather than truncates: two runs leave two start lines in one file.
    void eachRunAppends()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QLMSetup"));
        const QString logName = dir.filePath(QStringLiteral("QLMSetup.Log"));
        touch(logName);
        { CDebug log(program); }
        { CDebug log(program); }
        QCOMPARE(readAll(logName).count("== START LOG =="), 2);
    }

    // While first holds the main log, second looks for an overflow name. _000 already exists, so
    // second skips it and takes _001, which it creates: an existing overflow file is not reused.
    void aSecondWriterGoesToTheFirstFreeOverflowFile()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QLMSetup"));
        touch(dir.filePath(QStringLiteral("QLMSetup.Log")));
        touch(dir.filePath(QStringLiteral("QLMSetup_000.Log"))); // left by an earlier run
        CDebug first(program);
        CDebug second(program);
        QCOMPARE(first.fileName(), dir.filePath(QStringLiteral("QLMSetup.Log")));
        QCOMPARE(second.fileName(), dir.filePath(QStringLiteral("QLMSetup_001.Log")));
        second.WriteLine("FAIL another instance is running");
        // Overflow lines end with "\r\n" like those of the main log.
        QVERIFY(readAll(second.fileName()).endsWith("FAIL another instance is running\r\n"));
        QVERIFY(!readAll(first.fileName()).contains("another instance"));
        // Readers are not locked out.
        QVERIFY(!readAll(first.fileName()).isEmpty());
    }

    // Indices 0 to 99 all exist, so second finds no overflow name and stays closed, while first
    // still opens the main log.
    void allOverflowNamesTakenMeansNoLogging()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QLMSetup"));
        touch(dir.filePath(QStringLiteral("QLMSetup.Log")));
        for (int i = 0; i < 100; ++i)
            touch(CDebug::overflowLogName(program, i));
        CDebug first(program);
        CDebug second(program);
        QVERIFY(first.isOpen());
        QVERIFY(!second.isOpen());
    }

    void aLineTornAtAFullDiskIsEndedBeforeTheNext_data()
    {
        // How much of each line's write the disk takes, in order (-1 a failed write); later writes
        // go whole. The lines written are "first" to "fourth".
        QTest::addColumn<QList<qint64>>("accepted");
        QTest::addColumn<QStringList>("lines"); // the file's lines after the start line
        const QString torn = QStringLiteral("<torn>");
        // Trace: the write for "first" gets only 10 bytes, which cannot hold the stamp, so that
        // line reads as <torn>. Every later write goes whole, and each of the other three lines
        // appears on a line of its own.
        QTest::newRow("short write, then space again")
            << QList<qint64>{10} << QStringList{torn, QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("fourth")};
        QTest::newRow("short write, nothing, failure, then space") << QList<qint64>{10, 0, -1} << QStringList{torn, QStringLiteral("fourth")};
        QTest::newRow("short write, then only the line end fits")
            << QList<qint64>{10, 2} << QStringList{torn, QString(), QStringLiteral("third"), QStringLiteral("fourth")};
        QTest::newRow("short write, then part of the next line")
            << QList<qint64>{10, 7} << QStringList{torn, torn, QStringLiteral("third"), QStringLiteral("fourth")};
        // "first" gets nothing and "second" fails, so no bytes of either reach the disk and no
        // torn marker is expected.
        QTest::newRow("nothing written leaves no torn line")
            << QList<qint64>{0, -1} << QStringList{QStringLiteral("third"), QStringLiteral("fourth")};
    }
    void aLineTornAtAFullDiskIsEndedBeforeTheNext()
    {
        QFETCH(QList<qint64>, accepted);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("QLMSetup.Log")));
        // The disk as the log sees it: it takes what the list allows of each write after the start.
        QByteArray disk;
        // False while the constructor writes the start line, so the start line always goes through
        // whole and consumes no entry of the list.
        bool started = false;
        // Stands in for the platform write for the guard's lifetime: it records what the disk
        // "took" and returns that count, or -1, as the write's result.
        FileWriterGuard writer([&](Platform::FileHandle, const char* data, qint64 length) -> qint64 {
            // Defaults to the full length. Once started, each write call consumes one list entry,
            // and when the list is empty, writes go whole.
            qint64 take = length;
            if (started && !accepted.isEmpty())
                take = accepted.takeFirst();
            if (take < 0)
                return -1;
            // Never more than was offered, so an entry larger than the write just takes it all.
            disk.append(data, qMin(take, length));
            return qMin(take, length);
        });
        CDebug log(dir.filePath(QStringLiteral("QLMSetup")));
        QVERIFY(log.isOpen());
        started = true;
        for (const char* text : {"first", "second", "third", "fourth"})
            log.WriteLine(text);

        // The blank first line followed by the start line's stamp; the closing "\r\n" shows the
        // last line is ended even after torn writes.
        QVERIFY(disk.startsWith("\r\n("));
        QVERIFY(disk.endsWith("\r\n"));
        // Splitting on '\n' leaves the "\r" of the blank line first and an empty piece after the
        // final line end.
        const QList<QByteArray> raw = disk.split('\n');
        const QRegularExpression stamped(QStringLiteral("^\\(\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d 0x[0-9A-F]+\\) (.*)\r$"));
        QStringList seen;
        for (int i = 2; i < raw.size() - 1; ++i) { // after the empty line and the start line
            const auto m = stamped.match(QString::fromLatin1(raw[i]));
            // Stamped lines give their text, a bare "\r" gives an empty string, and anything else
            // counts as torn.
            seen << (m.hasMatch() ? m.captured(1) : raw[i] == "\r" ? QString() : QStringLiteral("<torn>"));
        }
        QCOMPARE(seen, lines);
    }

    // The observer receives each formatted line without stamp or line end, as the exact compares
    // of seen[0] and seen[1] show.
    void logPrintfFormatsAndSurvivesBadFormats()
    {
        QList<QByteArray> seen;
        DebugLog().setObserver([&](const QByteArray& line) { seen << line; });
        LogPrintf("  Result=%d", 1);
        LogPrintf("  WL_WPS_PIN=0x%08X", 0x1234u);
        // A 5000-character argument must come through whole, as checked by the size compare below.
        LogPrintf("%s", QByteArray(5000, 'z').constData());
        // A null format still produces one observer call, with an empty line.
        LogPrintf(nullptr);
        // Cleared before the function returns, since the observer captures the local list seen.
        DebugLog().setObserver(nullptr);
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0], QByteArray("  Result=1"));
        QCOMPARE(seen[1], QByteArray("  WL_WPS_PIN=0x00001234"));
        QCOMPARE(seen[2].size(), 5000);
        QCOMPARE(seen[3], QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestDebug)
#include "tst_debug.moc"
