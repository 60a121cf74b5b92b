// qlm-devsim: a simulated QLM-205WX access point (or several) for trying the setup wizard and
// qlmctl without hardware and for the network tests.
//
// Commands on standard input, one per line: "connect-timeout" ends every open session with a
// connect-timeout event; "wps STATUS" sends a WPS status event to each device's last client;
// "quit" stops.

#include "app/core/Uplatform.h"
#include "tools/devsim/DevSimConfig.h"
#include "tools/devsim/DevSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

namespace {

void runCommand(DevSimulator& sim, const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray cmd = words.value(0);
    if (cmd.isEmpty())
        return;
    bool ok = false;
    if (cmd == "connect-timeout") {
        sim.sendConnectTimeout();
    } else if (cmd == "wps" && words.size() == 2 && (words[1].toUInt(&ok), ok)) {
        sim.sendWpsStatus(words[1].toUInt());
    } else if (cmd == "quit") {
        QCoreApplication::quit();
    } else {
        std::fprintf(stderr, "qlm-devsim: unknown command \"%s\" (connect-timeout, wps STATUS, quit)\n", line.trimmed().constData());
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qlm-devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated QLM-205WX access point: answers discover, login, logout, get-configuration and\n"
        "set-configuration requests and sends WPS status and connect-timeout events.\n"
        "Request kinds: discover, login, logout, get-config, set-lan, set-wl, wps-pbc, wps-pin.\n"
        "Standard input takes the commands: connect-timeout | wps STATUS | quit."));
    parser.addHelpOption();
    addCommandLineOptions(parser);
    parser.process(app);

    SimSettings settings;
    QString error;
    if (parser.isSet(QStringLiteral("config")) && !loadSettingsFile(parser.value(QStringLiteral("config")), settings, error)) {
        std::fprintf(stderr, "qlm-devsim: %s\n", qPrintable(error));
        return 2;
    }
    if (!applyCommandLine(parser, settings, error)) {
        std::fprintf(stderr, "qlm-devsim: %s\n", qPrintable(error));
        return 2;
    }
    if (settings.exitWithParent)
        Platform::endWithParent();

    DevSimulator sim(settings);
    if (!sim.start(error)) {
        std::fprintf(stderr, "qlm-devsim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.startMessage()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &sim, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // End of input (started in the background): commands simply stop coming.
            input.setEnabled(false);
            return;
        }
        pending.append(buf, qsizetype(n));
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            runCommand(sim, pending.left(nl));
            pending.remove(0, nl + 1);
        }
        if (pending.size() > 4096)
            pending.clear();
    });
    return app.exec();
}
