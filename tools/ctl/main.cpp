// qlmctl: the setup wizard's device exchanges from the command line, through the same protocol
// engine and with the same waits. The password comes from QLM_PASSWORD or a prompt on the
// terminal, never from the command line; only apply, whose plan holds passwords anyway, also takes
// them as options.

#include "tools/ctl/CtlSession.h"
#include "tools/ctl/CtlSupportBundle.h"

#include "app/core/Udebug.h"
#include "protocol/Uformudp.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Ukeyrules.h"
#include "app/core/Umessages.h"
#include "app/core/Umsgbox.h"
#include "app/core/Uplatform.h"
#include "app/core/Utiming.h"
#include "app/core/Uutility.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTime>

#include <cstdio>
#include <memory>


namespace {

// Shown in --help as part of the application description, ahead of the option list that
// QCommandLineParser builds. It is the only place where the command forms and the exit statuses
// are spelled out for the user.
const char USAGE_DETAILS[] =
    "Commands:\n"
    "  discover                         find the devices on every adapter\n"
    "  get     --mac M                  log in and show the device's settings\n"
    "  set-lan --mac M (--dhcp | --ip A --mask M --gateway G)\n"
    "  set-wl  --mac M --ssid S --security none|wep|wpa-psk\n"
    "          [--wep-key K --auth open|shared|auto] [--psk P --wpa-mode wpa|wpa2|auto --cipher tkip|aes|auto]\n"
    "  wps-pbc --mac M                  start WPS by push button and follow it\n"
    "  wps-pin --mac M --pin NNNNNNNN   start WPS with the client's PIN and follow it\n"
    "  apply   --plan FILE [--jobs N] [--password P]...   configure every device of a CSV or JSON plan\n"
    "  support-bundle [--out FILE] [--log TRACE] [--settings INI]\n"
    "                                   zip the trace, settings, adapter table and version, secrets masked\n"
    "\n"
    "The password is taken from QLM_PASSWORD, else asked for on the terminal.\n"
    "Exit status: 0 success, 1 refused or failed, 2 bad arguments, 3 no answer in time,\n"
    "4 no such device, 5 no adapter.\n";

// Every argument error goes through here: the message goes to stderr in the local encoding,
// followed by a pointer to --help, and EXIT_USAGE is returned so that main can write return
// usageError(...).
int usageError(const QString& message)
{
    std::fprintf(stderr, "qlmctl: %s\nTry 'qlmctl --help'.\n", message.toLocal8Bit().constData());
    return EXIT_USAGE;
}

// Converts through TextToMac into a 6-byte array. On failure mac is left untouched and main
// reports the usage error.
bool parseMacArg(const QString& text, QByteArray& mac)
{
    quint8 bytes[6];
    if (!TextToMac(text, bytes))
        return false;
    mac = QByteArray(reinterpret_cast<const char*>(bytes), 6);
    return true;
}

bool parseAddressArg(const QString& text, quint32& out)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    out = QHostAddress(text).toIPv4Address(&ok);
    return ok;
}

// Case-insensitive lookup in which the position in names becomes the value: with
// {"none","wep","wpa-psk"} the text WEP gives 1. When nothing matches, out is left unchanged.
bool choice(const QString& text, const QStringList& names, qint32& out)
{
    const int i = names.indexOf(text.toLower());
    if (i < 0)
        return false;
    out = i;
    return true;
}

// The password without echo from the terminal; false when there is no terminal to ask on.
bool readPassword(const QString& prompt, QString& password)
{
    // The environment variable wins over the terminal, and it is used even when it is set to an
    // empty string.
    if (qEnvironmentVariableIsSet("QLM_PASSWORD")) {
        password = qEnvironmentVariable("QLM_PASSWORD");
        return true;
    }
    return Platform::readSecretFromTerminal(prompt, password);
}

// The engine's trace into a file of the user's choice (the program's own log rule does not apply).
void traceTo(const QString& path)
{
    // The observer lambda captures the shared_ptr, so the file stays open for as long as DebugLog
    // keeps that observer. Append keeps the traces of earlier runs, and Unbuffered sends each line
    // straight to the file.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "qlmctl: cannot write the log %s\n", path.toLocal8Bit().constData());
        // A log that cannot be opened only produces a warning; the command still runs, without a
        // trace.
        return;
    }
    DebugLog().setObserver([file](const QByteArray& text) {
        // Each trace line gets a wall-clock prefix such as 14:03:07.250 before the engine's text.
        file->write(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")).toLatin1() + text + '\n');
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qlmctl"));
    // Its own options: dispatched before the device commands' parser sees them.
    if (argc > 1 && qstrcmp(argv[1], "support-bundle") == 0)
        return RunSupportBundle(QCoreApplication::arguments());

    // The parser accepts any registered option with any command, so the code below checks by hand
    // which options each command may use.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Command-line companion of the QLM-205WX setup wizard.\n\n") + QString::fromLatin1(USAGE_DETAILS));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("discover, get, set-lan, set-wl, wps-pbc, wps-pin or apply"));
    parser.addOptions({
        {QStringLiteral("json"), QStringLiteral("Print the outcome as JSON.")},
        {QStringLiteral("mac"), QStringLiteral("MAC of the device, XX:XX:XX:XX:XX:XX."), QStringLiteral("mac")},
        {QStringLiteral("dhcp"), QStringLiteral("set-lan: obtain the address automatically.")},
        {QStringLiteral("ip"), QStringLiteral("set-lan: static address."), QStringLiteral("address")},
        {QStringLiteral("mask"), QStringLiteral("set-lan: subnet mask."), QStringLiteral("mask")},
        {QStringLiteral("gateway"), QStringLiteral("set-lan: default gateway."), QStringLiteral("address")},
        {QStringLiteral("ssid"), QStringLiteral("set-wl: network name, 1 to 32 characters."), QStringLiteral("ssid")},
        {QStringLiteral("security"), QStringLiteral("set-wl: none, wep or wpa-psk."), QStringLiteral("mode")},
        {QStringLiteral("wep-key"), QStringLiteral("set-wl: WEP key, 5 or 13 characters or 10 or 26 hex digits."), QStringLiteral("key")},
        {QStringLiteral("auth"), QStringLiteral("set-wl: WEP authentication open, shared or auto (default auto)."), QStringLiteral("auth")},
        {QStringLiteral("psk"), QStringLiteral("set-wl: WPA pass phrase, 8 to 63 characters or 64 hex digits."), QStringLiteral("phrase")},
        {QStringLiteral("wpa-mode"), QStringLiteral("set-wl: wpa, wpa2 or auto (default auto)."), QStringLiteral("mode")},
        {QStringLiteral("cipher"), QStringLiteral("set-wl: tkip, aes or auto (default auto)."), QStringLiteral("cipher")},
        {QStringLiteral("pin"), QStringLiteral("wps-pin: the wireless client's PIN, up to 8 digits."), QStringLiteral("pin")},
        {QStringLiteral("discover-wait"), QStringLiteral("How long to collect discovery answers (default 4000)."), QStringLiteral("ms")},
        {QStringLiteral("settle"), QStringLiteral("Pause before reading the settings back after a change (default: the wizard's 25 s, 10 s after WPS)."),
         QStringLiteral("ms")},
        {QStringLiteral("log"), QStringLiteral("Append the protocol trace (every packet in hex) to this file."), QStringLiteral("file")},
        {QStringLiteral("plan"), QStringLiteral("apply: the plan, CSV with a header row or a JSON array, one device per row."), QStringLiteral("file")},
        {QStringLiteral("jobs"), QStringLiteral("apply: devices worked on at once, 1 to 64 (default 8)."), QStringLiteral("n")},
        {QStringLiteral("password"), QStringLiteral("apply: a password for rows that give none; repeat to try several in turn."), QStringLiteral("password")},
    });
    // Unknown options and options missing their value end here, with the parser's own message.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", parser.helpText().toLocal8Bit().constData());
        return EXIT_OK;
    }
    const QStringList positional = parser.positionalArguments();
    // Zero positional words are refused, and so are several, as in qlmctl get discover.
    if (positional.size() != 1)
        return usageError(QStringLiteral("give exactly one command"));
    const QString command = positional.first();
    static const QStringList commands{QStringLiteral("discover"), QStringLiteral("get"), QStringLiteral("set-lan"),
                                      QStringLiteral("set-wl"),   QStringLiteral("wps-pbc"), QStringLiteral("wps-pin"),
                                      QStringLiteral("apply")};
    if (!commands.contains(command))
        return usageError(QStringLiteral("unknown command \"%1\"").arg(command));

    CtlOptions options;
    options.json = parser.isSet(QStringLiteral("json"));
    bool ok = true;
    // Each timing option is checked only when it is given, so an absent option keeps the value
    // CtlOptions already holds.
    if (parser.isSet(QStringLiteral("discover-wait"))) {
        options.discoverWait = parser.value(QStringLiteral("discover-wait")).toInt(&ok);
        if (!ok || options.discoverWait < 1 || options.discoverWait > 600000)
            return usageError(QStringLiteral("--discover-wait takes 1 to 600000 ms"));
    }
    if (parser.isSet(QStringLiteral("settle"))) {
        options.settleMs = parser.value(QStringLiteral("settle")).toInt(&ok);
        if (!ok || options.settleMs < 0 || options.settleMs > 600000)
            return usageError(QStringLiteral("--settle takes 0 to 600000 ms"));
    }

    ApplyOptions apply;
    if (command == QLatin1String("apply")) {
        apply.planPath = parser.value(QStringLiteral("plan"));
        if (apply.planPath.isEmpty())
            return usageError(QStringLiteral("apply needs --plan FILE"));
        if (parser.isSet(QStringLiteral("jobs"))) {
            apply.jobs = parser.value(QStringLiteral("jobs")).toInt(&ok);
            if (!ok || apply.jobs < 1 || apply.jobs > 64)
                return usageError(QStringLiteral("--jobs takes 1 to 64"));
        }
        // values keeps the order in which the option was repeated: --password a --password b gives
        // [a, b]. apply gets no terminal prompt below.
        apply.passwords = parser.values(QStringLiteral("password"));
    } else if (parser.isSet(QStringLiteral("plan")) || parser.isSet(QStringLiteral("jobs")) || parser.isSet(QStringLiteral("password"))) {
        return usageError(QStringLiteral("--plan, --jobs and --password are for apply only"));
    }

    QByteArray mac;
    // Every command except discover and apply addresses one device and so needs a valid MAC.
    if (command != QLatin1String("discover") && command != QLatin1String("apply")) {
        if (!parser.isSet(QStringLiteral("mac")))
            return usageError(QStringLiteral("%1 needs --mac").arg(command));
        if (!parseMacArg(parser.value(QStringLiteral("mac")), mac))
            return usageError(QStringLiteral("--mac takes XX:XX:XX:XX:XX:XX"));
    }

    SetRequest req;
    if (command == QLatin1String("set-lan")) {
        req.kind = SetRequest::Lan;
        const bool anyStatic = parser.isSet(QStringLiteral("ip")) || parser.isSet(QStringLiteral("mask")) || parser.isSet(QStringLiteral("gateway"));
        req.dhcp = parser.isSet(QStringLiteral("dhcp"));
        // One comparison catches both mistakes: --dhcp together with any static option, and
        // neither --dhcp nor any static option.
        if (req.dhcp == anyStatic)
            return usageError(QStringLiteral("set-lan takes either --dhcp or --ip, --mask and --gateway"));
        if (!req.dhcp) {
            if (!parseAddressArg(parser.value(QStringLiteral("ip")), req.ip.LAN_IP) || req.ip.LAN_IP == 0)
                return usageError(QStringLiteral("--ip takes an IPv4 address"));
            if (!parseAddressArg(parser.value(QStringLiteral("mask")), req.ip.LAN_NETMASK) || req.ip.LAN_NETMASK == 0
                || ((~req.ip.LAN_NETMASK + 1) & ~req.ip.LAN_NETMASK) != 0)
                return usageError(QStringLiteral("--mask takes a subnet mask such as 255.255.255.0"));
            if (!parseAddressArg(parser.value(QStringLiteral("gateway")), req.ip.LAN_GATEWAY))
                return usageError(QStringLiteral("--gateway takes an IPv4 address (0.0.0.0 for none)"));
        }
    } else if (command == QLatin1String("set-wl")) {
        req.kind = SetRequest::Wireless;
        // The 32 limit applies to the converted bytes, not to the QString's character count.
        req.ssid = TextToAnsi(parser.value(QStringLiteral("ssid")));
        if (req.ssid.isEmpty() || req.ssid.size() > 32)
            return usageError(QStringLiteral("set-wl needs --ssid of 1 to 32 characters"));
        if (!choice(parser.value(QStringLiteral("security")), {QStringLiteral("none"), QStringLiteral("wep"), QStringLiteral("wpa-psk")}, req.security))
            return usageError(QStringLiteral("set-wl needs --security none, wep or wpa-psk"));
        const bool wepOptions = parser.isSet(QStringLiteral("wep-key")) || parser.isSet(QStringLiteral("auth"));
        const bool wpaOptions = parser.isSet(QStringLiteral("psk")) || parser.isSet(QStringLiteral("wpa-mode")) || parser.isSet(QStringLiteral("cipher"));
        // Options of the other security family are refused instead of ignored, for example --psk
        // with --security wep.
        if ((wepOptions && req.security != SECURITY_WEP) || (wpaOptions && req.security != SECURITY_WPAPSK))
            return usageError(QStringLiteral("key options do not match --security %1").arg(parser.value(QStringLiteral("security"))));
        if (req.security == SECURITY_WEP) {
            // The WEP page stores a text key as typed and a hexadecimal key in upper case.
            const QString key = parser.value(QStringLiteral("wep-key"));
            // keyLength goes to CheckWepKeyAnyLength by reference, and whatever it holds
            // afterwards becomes req.wepKeyLength.
            int keyLength = WEPKEY_LEN_64;
            const KeyVerdict verdict = CheckWepKeyAnyLength(key, keyLength);
            if (!KeyAccepted(verdict))
                return usageError(QStringLiteral("--wep-key takes 5 or 13 characters, or 10 or 26 hex digits"));
            req.wepKey = verdict == KeyVerdict::Hex ? key.toUpper().toLatin1() : TextToAnsi(key);
            req.wepKeyLength = keyLength;
            // Without --auth, and likewise without --wpa-mode or --cipher below, the request keeps
            // the value SetRequest already holds.
            if (parser.isSet(QStringLiteral("auth"))
                && !choice(parser.value(QStringLiteral("auth")), {QStringLiteral("open"), QStringLiteral("shared"), QStringLiteral("auto")}, req.auth))
                return usageError(QStringLiteral("--auth takes open, shared or auto"));
        } else if (req.security == SECURITY_WPAPSK) {
            const QString psk = parser.value(QStringLiteral("psk"));
            if (!KeyAccepted(CheckPskKey(psk)))
                return usageError(QStringLiteral("--psk takes 8 to 63 characters, or 64 hex digits"));
            req.psk = TextToAnsi(psk);
            if (parser.isSet(QStringLiteral("wpa-mode"))
                && !choice(parser.value(QStringLiteral("wpa-mode")), {QStringLiteral("wpa"), QStringLiteral("wpa2"), QStringLiteral("auto")}, req.wpaMode))
                return usageError(QStringLiteral("--wpa-mode takes wpa, wpa2 or auto"));
            if (parser.isSet(QStringLiteral("cipher"))
                && !choice(parser.value(QStringLiteral("cipher")), {QStringLiteral("tkip"), QStringLiteral("aes"), QStringLiteral("auto")}, req.wpaCipher))
                return usageError(QStringLiteral("--cipher takes tkip, aes or auto"));
        }
    } else if (command == QLatin1String("wps-pbc")) {
        req.kind = SetRequest::WpsPbc;
    } else if (command == QLatin1String("wps-pin")) {
        req.kind = SetRequest::WpsPin;
        // Eight digits always fit in an int, but leading zeros are lost in the conversion:
        // 01234567 is stored as 1234567.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
        const QString pin = parser.value(QStringLiteral("pin"));
        if (!digits.match(pin).hasMatch())
            return usageError(QStringLiteral("wps-pin needs --pin of 1 to 8 digits"));
        req.pin = pin.toInt();
    }

    if (command != QLatin1String("discover") && command != QLatin1String("apply")) {
        QString password;
        // Only single-device commands ask for a password, and the prompt shows the MAC as it was
        // typed.
        if (!readPassword(QStringLiteral("Password for %1: ").arg(parser.value(QStringLiteral("mac"))), password))
            return usageError(QStringLiteral("no password: set QLM_PASSWORD or run on a terminal"));
        GlobalVar.Password = password;
    }

    // A test seam only: shrinks every wait and pause of the program by a common factor.
    bool scaled = false;
    // A value that is not a number, or is zero or negative, leaves timing unscaled. The scale is
    // set before the engine is created below.
    const double scale = qEnvironmentVariable("QLM_TIME_SCALE").toDouble(&scaled);
    if (scaled && scale > 0)
        Timing::setScale(scale);
    // The observer is installed before the engine is constructed, so the trace covers the engine's
    // whole life.
    if (parser.isSet(QStringLiteral("log")))
        traceTo(parser.value(QStringLiteral("log")));

    // Without a window system the engine's message boxes go to the standard error stream, under
    // this program's name.
    SetMessageBoxHandler(nullptr);
    GlobalVar.AppTitle = QStringLiteral("qlmctl");
    GlobalVar.MsgTitle = GlobalVar.AppTitle;
    // The receiver acts as the engine's main window for the whole exchange and is unregistered
    // only after the engine block has ended.
    CtlReceiver receiver;
    SetMainWindow(&receiver);
    int rc = EXIT_OK;
    QJsonObject result;
    {
        // The engine and the session live in this block so that both are destroyed while the
        // receiver is still registered as the main window.
        TFormUDP engine;
        CtlSession session(engine, receiver, options);
        if (command == QLatin1String("discover"))
            rc = session.discover();
        else if (command == QLatin1String("get"))
            rc = session.get(mac);
        else if (command == QLatin1String("apply"))
            rc = session.apply(apply);
        else
            rc = session.set(mac, req);
        // Copied out before the session is destroyed at the end of the block.
        result = session.result();
        // With --json nothing is printed here; the JSON object printed after the block is the only
        // output.
        if (rc != EXIT_OK && !options.json)
            std::fprintf(stderr, "qlmctl: %s\n", session.error().toLocal8Bit().constData());
        // The engine logs out of an open session as it goes.
    }
    SetMainWindow(nullptr);
    if (options.json) {
        // Inserted after the session's result, so it replaces any command key that result already
        // held.
        result.insert(QStringLiteral("command"), command);
        std::printf("%s", QJsonDocument(result).toJson(QJsonDocument::Indented).constData());
    }
    // Flushed explicitly so that output piped to another program is complete before the exit
    // status is returned.
    std::fflush(stdout);
    return rc;
}
