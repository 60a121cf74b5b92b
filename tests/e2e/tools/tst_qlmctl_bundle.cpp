// qlmctl support-bundle as a technician runs it: the trace of an earlier run with a pass phrase in
// its packet dumps, a settings file with a preset password, the password in QLM_PASSWORD. The
// archive holds every part and no secret; the adapter table says which socket opened and, with
// the port held by another program, why it did not. qlmctl runs in a network namespace of its own
// with only loopback, so nothing else on the machine holds or hears its port.

#include "tests/common/BundleReader.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString QLMCTL = QStringLiteral(QLM_BIN_DIR "/qlmctl");
const QByteArray kPassword = "tech-pw-77";
const QByteArray kPsk = "trace pass;phrase";

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// In a fresh network namespace with loopback up; with portHeld, a socket bound to 127.0.0.1:5433
// without sharing is handed down to qlmctl, as another program on the PC would hold the port.
Run run(const QStringList& args, const QString& dir, bool portHeld = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QLM_ADAPTERS"), QStringLiteral("lo"));
    env.insert(QStringLiteral("QLM_PASSWORD"), QString::fromLatin1(kPassword));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    const QString hold = QStringLiteral(
        "import os, socket, sys\n"
        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
        "s.bind(('127.0.0.1', 5433))\n"
        "s.set_inheritable(True)\n"
        "os.execv(sys.argv[1], sys.argv[1:])\n");
    const QString start = portHeld ? QStringLiteral("ip link set lo up && exec python3 -c \"$0\" \"$@\"")
                                   : QStringLiteral("ip link set lo up && exec \"$@\"");
    p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"), start, hold, QLMCTL} + args);
    Run r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A set-wl request as qlmctl's --log writes it: its header line, then 16 bytes a line.
QByteArray traceOfSetWl()
{
    QByteArray packet = QByteArray("SWP12345\x02\x02\x00\x00\x00\x00\x01\x04", 16);
    const QByteArray payload = QByteArray("\x50\x03Lab\x60\x01\x02\x6A", 9) + char(kPsk.size()) + kPsk;
    packet += char(payload.size() >> 8);
    packet += char(payload.size() & 0xFF);
    packet += payload;
    QByteArray out = "08:00:00.000 TFormUDP::SendWlSetting()\n08:00:00.000 [Tx] size=" + QByteArray::number(packet.size()) + "\n";
    for (qsizetype i = 0; i < packet.size(); i += 16)
        out += "08:00:00.000 " + packet.mid(i, 16).toHex(' ').toUpper() + " \n";
    return out;
}

} // namespace

class TestQlmctlBundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs root and unshare for a network namespace of its own");
    }

    void bundle_data()
    {
        QTest::addColumn<bool>("portHeld");
        QTest::addColumn<QString>("socket");
        QTest::newRow("port free") << false << "UDP 5433: opened";
        QTest::newRow("port held by another program") << true << "UDP 5433: not opened: ";
    }
    void bundle()
    {
        QFETCH(bool, portHeld);
        QFETCH(QString, socket);
        QTemporaryDir dir;
        QFile trace(dir.filePath(QStringLiteral("trace.txt")));
        QVERIFY(trace.open(QIODevice::WriteOnly));
        trace.write(traceOfSetWl());
        trace.close();
        QFile ini(dir.filePath(QStringLiteral("site.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Setting]\r\nSSID=wireless\r\n[FormMain_FramePassword1]\r\nEdtPassword=" + kPassword + "\r\n");
        ini.close();

        const Run r = run({QStringLiteral("support-bundle"), QStringLiteral("--log"), trace.fileName(), QStringLiteral("--settings"),
                           ini.fileName(), QStringLiteral("--out"), QStringLiteral("out.zip")},
                          dir.path(), portHeld);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("out.zip"));
        QString error;
        const QMap<QString, QByteArray> entries = ReadBundle(dir.filePath(QStringLiteral("out.zip")), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries.keys(), (QStringList{"adapters.txt", "contents.txt", "log/trace.txt", "settings/site.ini", "version.txt"}));
        const QString adapters = QString::fromUtf8(entries["adapters.txt"]);
        QVERIFY2(adapters.contains(QStringLiteral("Iface=lo ")) && adapters.contains(QStringLiteral("IP=127.0.0.1 Mask=255.0.0.0")), qPrintable(adapters));
        QVERIFY2(adapters.contains(socket), qPrintable(adapters));
        QVERIFY(entries["version.txt"].startsWith("Program: qlmctl "));
        QVERIFY(entries["log/trace.txt"].contains("[Tx] size="));
        QVERIFY(entries["settings/site.ini"].contains("SSID=wireless"));
        const QStringList found = SecretsFound(entries, {kPassword, kPsk});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void badArguments()
    {
        QTemporaryDir dir;
        const Run r = run({QStringLiteral("support-bundle"), QStringLiteral("--mac"), QStringLiteral("02:51:4C:00:00:0A")}, dir.path());
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("mac")), qPrintable(r.err));
        // An archive that cannot be written is a failure, not a success.
        const Run w = run({QStringLiteral("support-bundle"), QStringLiteral("--out"), dir.filePath(QStringLiteral("none/out.zip"))}, dir.path());
        QCOMPARE(w.code, 1);
        QVERIFY2(w.err.contains(QStringLiteral("cannot write")), qPrintable(w.err));
    }
};

QTEST_GUILESS_MAIN(TestQlmctlBundle)
#include "tst_qlmctl_bundle.moc"
