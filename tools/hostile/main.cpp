// qlm-hostile: a hostile access point. Sends malformed datagrams to the wizard's client port, by
// unicast to an address and/or by broadcast out of an adapter, to show that the wizard survives
// them: short datagrams, wrong magic words and versions, lying lengths, records running past the
// end, zero-width records, over-long names and SSIDs, the largest datagrams, discover replies from
// thousands of distinct MACs and a flood of random bytes.

#include "app/core/Uplatform.h"
#include "app/core/Uutility.h"
#include "protocol/Upacket.h"
#include "tools/hostile/HostileAttacks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUdpSocket>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Target
{
    std::unique_ptr<QUdpSocket> socket;
    QHostAddress to;
};

class Sender
{
public:
    std::vector<Target> targets;
    quint16 port = UDP_CLIENT_PORT;
    int rate = 0; // datagrams a second; 0: as fast as the system takes them
    qint64 sent = 0;
    qint64 bytes = 0;
    qint64 failures = 0;

    void start() { m_clock.start(); }

    void send(const QByteArray& datagram)
    {
        pace();
        for (Target& t : targets) {
            if (t.socket->writeDatagram(datagram, t.to, port) == datagram.size())
                bytes += datagram.size();
            else
                ++failures;
        }
        ++sent;
        ++m_paced;
    }

    double seconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }

private:
    // Keeps to the rate over the whole run: sleeps while ahead of it, catches up in bursts when
    // behind.
    void pace()
    {
        if (rate <= 0)
            return;
        for (;;) {
            const qint64 due = m_clock.nsecsElapsed() * rate / 1000000000;
            if (m_paced < due + 1)
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    QElapsedTimer m_clock;
    qint64 m_paced = 0;
};

bool parseMac(const QString& text, quint8* mac)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:-]")));
    if (parts.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok, 16);
        if (!ok || v > 255 || parts[i].size() > 2)
            return false;
        mac[i] = quint8(v);
    }
    return true;
}

// The interface's first IPv4 address: a socket bound to it broadcasts out of that interface.
QHostAddress interfaceAddress(const QString& name)
{
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
    for (const QNetworkAddressEntry& e : iface.addressEntries()) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return e.ip();
    }
    return QHostAddress();
}

int fail(const QString& text)
{
    std::fprintf(stderr, "qlm-hostile: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qlm-hostile"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A hostile access point: sends malformed datagrams to the wizard's client port.\n"
        "Attacks: %1, malformed (all of those), macs, random.")
                                         .arg(HostileMalformedAttacks().join(QStringLiteral(", "))));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("attack"), QStringLiteral("attacks to send, in order"), QStringLiteral("ATTACK..."));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("send by unicast to this IPv4 address"), QStringLiteral("address"));
    const QCommandLineOption broadcast(QStringLiteral("broadcast"), QStringLiteral("send to 255.255.255.255 out of this interface"),
                                       QStringLiteral("interface"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("destination port (5433)"), QStringLiteral("port"),
                                  QString::number(UDP_CLIENT_PORT));
    const QCommandLineOption mac(QStringLiteral("mac"), QStringLiteral("sender MAC of the faked replies (a real device's MAC passes a session's filter)"),
                                 QStringLiteral("mac"), QStringLiteral("02:48:4F:53:54:00"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("password that enciphers faked session replies"),
                                      QStringLiteral("text"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("datagrams a second (0: unpaced; default 10000)"), QStringLiteral("n"),
                                  QStringLiteral("10000"));
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("seconds of random flood (default 10)"), QStringLiteral("s"),
                                      QStringLiteral("10"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("distinct MACs of the macs attack (default 10000)"), QStringLiteral("n"),
                                   QStringLiteral("10000"));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("times each malformed attack is sent (default 1)"),
                                    QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("seed of the random bytes (default 1)"), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption exitWithParent(QStringLiteral("exit-with-parent"), QStringLiteral("end when the starting process ends"));
    parser.addOptions({to, broadcast, port, mac, password, rate, duration, count, repeat, seed, exitWithParent});
    parser.process(app);

    if (parser.isSet(exitWithParent))
        Platform::endWithParent();

    HostileContext context;
    if (!parseMac(parser.value(mac), context.mac))
        return fail(QStringLiteral("not a MAC: %1").arg(parser.value(mac)));
    context.password = TextToAnsi(parser.value(password));
    context.random.seed(parser.value(seed).toUInt());

    Sender sender;
    bool ok = false;
    sender.port = quint16(parser.value(port).toUInt(&ok));
    if (!ok || sender.port == 0)
        return fail(QStringLiteral("not a port: %1").arg(parser.value(port)));
    if (parser.isSet(to)) {
        Target t;
        t.to = QHostAddress(parser.value(to));
        if (t.to.protocol() != QAbstractSocket::IPv4Protocol)
            return fail(QStringLiteral("not an IPv4 address: %1").arg(parser.value(to)));
        t.socket = std::make_unique<QUdpSocket>();
        if (!t.socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            return fail(t.socket->errorString());
        sender.targets.push_back(std::move(t));
    }
    if (parser.isSet(broadcast)) {
        const QHostAddress local = interfaceAddress(parser.value(broadcast));
        if (local.isNull())
            return fail(QStringLiteral("no IPv4 address on %1").arg(parser.value(broadcast)));
        Target t;
        t.to = QHostAddress(QHostAddress::Broadcast);
        t.socket = std::make_unique<QUdpSocket>();
        if (!t.socket->bind(local, 0))
            return fail(t.socket->errorString());
        sender.targets.push_back(std::move(t));
    }
    if (sender.targets.empty())
        return fail(QStringLiteral("give --to and/or --broadcast"));
    for (Target& t : sender.targets)
        t.socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);

    QStringList attacks;
    for (const QString& a : parser.positionalArguments()) {
        if (a == QLatin1String("malformed"))
            attacks += HostileMalformedAttacks();
        else if (HostileAttackNames().contains(a))
            attacks += a;
        else
            return fail(QStringLiteral("unknown attack %1 (%2, malformed)").arg(a, HostileAttackNames().join(QStringLiteral(", "))));
    }
    if (attacks.isEmpty())
        return fail(QStringLiteral("name at least one attack (%1, malformed)").arg(HostileAttackNames().join(QStringLiteral(", "))));

    sender.rate = parser.value(rate).toInt();
    const double floodSeconds = parser.value(duration).toDouble();
    const int macCount = parser.value(count).toInt();
    const int repeats = std::max(1, parser.value(repeat).toInt());
    sender.start();
    for (const QString& attack : std::as_const(attacks)) {
        const qint64 before = sender.sent;
        if (attack == QLatin1String("macs")) {
            for (int n = 0; n < macCount; ++n)
                sender.send(HostileMacReply(quint32(n)));
        } else if (attack == QLatin1String("random")) {
            QElapsedTimer t;
            t.start();
            while (double(t.nsecsElapsed()) / 1e9 < floodSeconds)
                sender.send(HostileRandomDatagram(context));
        } else {
            const QList<QByteArray> datagrams = HostileAttack(attack, context);
            for (int r = 0; r < repeats; ++r) {
                for (const QByteArray& d : datagrams)
                    sender.send(d);
            }
        }
        std::printf("qlm-hostile: %s: %lld datagrams\n", qPrintable(attack), static_cast<long long>(sender.sent - before));
        std::fflush(stdout);
    }
    const double seconds = sender.seconds();
    std::printf("qlm-hostile: sent %lld datagrams (%lld bytes) in %.2f s, %.0f a second, %lld send failures\n",
                static_cast<long long>(sender.sent), static_cast<long long>(sender.bytes), seconds,
                seconds > 0 ? double(sender.sent) / seconds : 0.0, static_cast<long long>(sender.failures));
    std::fflush(stdout);
    return 0;
}
