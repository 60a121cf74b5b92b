/*
 * Builds the device simulator's SimSettings from a JSON settings file and from command-line
 * options, and maps request kinds to and from their names. loadSettingsFile reads and parses the
 * file and passes the object to applySettingsJson. That function first applies the top-level
 * device keys as defaults for every device, then the simulator keys, and finally replaces the
 * device list. addCommandLineOptions registers the options that applyCommandLine reads; these
 * override or extend the settings in place and need at least one device already listed. Both paths
 * end in expandDevices when a count or name pattern is given, which clones the first device under
 * consecutive MACs.
 */
#include "tools/devsim/DevSimConfig.h"

#include "app/core/Uutility.h"

#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

struct KindName
{
    RequestKind kind;
    const char* name;
};

// The single table that kindName and kindFromName both search. A kind missing here cannot be named
// in any setting and prints as unknown.
const KindName KIND_NAMES[] = {
    {RequestKind::Discover, "discover"}, {RequestKind::Login, "login"},   {RequestKind::Logout, "logout"},
    {RequestKind::GetConfig, "get-config"}, {RequestKind::SetLan, "set-lan"}, {RequestKind::SetWl, "set-wl"},
    {RequestKind::WpsPbc, "wps-pbc"},     {RequestKind::WpsPin, "wps-pin"},
};

// No dotted-quad pattern is applied here: any string that QHostAddress converts to IPv4 passes,
// and a non-string value fails.
bool parseAddress(const QJsonValue& v, quint32& out)
{
    if (!v.isString())
        return false;
    bool ok = false;
    const QHostAddress a(v.toString());
    out = a.toIPv4Address(&ok);
    return ok;
}

// A JSON number that is a whole number in [lo, hi].
bool wholeNumber(const QJsonValue& v, qint64 lo, qint64 hi, qint64& out)
{
    // JSON numbers arrive as doubles. 3.5 fails because qint64(3.5) is 3, and 70000 fails a 0 to
    // 65535 range.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (d != double(qint64(d)) || d < double(lo) || d > double(hi))
        return false;
    out = qint64(d);
    return true;
}

// An enumeration given by name or by its wire value.
bool enumValue(const QJsonValue& v, const QStringList& names, quint8& out)
{
    // Names are matched case-insensitively and their list position is the value, so with
    // {"64","128"} the string "128" stores 1. A number is stored unchanged, so 128 given as a
    // number stores 128, not 1.
    if (v.isString()) {
        const int i = names.indexOf(v.toString().toLower());
        if (i < 0)
            return false;
        out = quint8(i);
        return true;
    }
    qint64 n = 0;
    if (!wholeNumber(v, 0, 255, n))
        return false;
    out = quint8(n);
    return true;
}

// A string is split on commas with empty parts dropped, so "login,,logout" gives two items. An
// array's non-string items become empty strings, and any other value gives an empty list. Nothing
// is trimmed here.
QStringList stringList(const QJsonValue& v)
{
    QStringList out;
    if (v.isString())
        return v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QJsonValue& item : v.toArray())
        out.append(item.toString());
    return out;
}

// Adds to out without clearing it, so each caller decides whether a list replaces or extends the
// set. Names are trimmed, so "login, logout" works. The first unknown name stops with an error,
// and the names before it stay inserted.
bool kindSet(const QStringList& names, QSet<RequestKind>& out, QString& error)
{
    for (const QString& raw : names) {
        RequestKind k;
        if (!kindFromName(raw.trimmed(), k)) {
            error = QStringLiteral("unknown request kind \"%1\" (discover, login, logout, get-config, set-lan, set-wl, wps-pbc, wps-pin)").arg(raw);
            return false;
        }
        out.insert(k);
    }
    return true;
}

// The first unknown key or bad value stops with an error; keys applied before it stay changed, and
// fields not named keep their earlier values.
bool applyLan(const QJsonObject& o, LanSettings& lan, QString& error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        bool ok = true;
        if (key == QLatin1String("mode"))
            ok = enumValue(it.value(), {QStringLiteral("static"), QStringLiteral("dhcp")}, lan.mode);
        else if (key == QLatin1String("ip"))
            ok = parseAddress(it.value(), lan.ip);
        else if (key == QLatin1String("mask"))
            ok = parseAddress(it.value(), lan.mask);
        else if (key == QLatin1String("gateway"))
            ok = parseAddress(it.value(), lan.gateway);
        else {
            error = QStringLiteral("unknown key lan.%1").arg(key);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("bad value for lan.%1").arg(key);
            return false;
        }
    }
    return true;
}

// Fields not named in the object keep their earlier values, whether those are defaults or the
// top-level values copied into a device. The first unknown key or bad value stops the loop.
bool applyWireless(const QJsonObject& o, WirelessSettings& wl, QString& error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        bool ok = true;
        qint64 n = 0;
        if (key == QLatin1String("ssid")) {
            // The 32-byte limit is counted on the Latin-1 bytes.
            ok = v.isString() && v.toString().toLatin1().size() <= 32;
            wl.ssid = v.toString().toLatin1();
        } else if (key == QLatin1String("std_channel")) {
            ok = wholeNumber(v, 0, 255, n);
            wl.stdChannel = quint8(n);
        } else if (key == QLatin1String("ext_channel")) {
            ok = wholeNumber(v, 0, 255, n);
            wl.extChannel = quint8(n);
        } else if (key == QLatin1String("channels")) {
            // The list is rebuilt from scratch. It may hold at most 255 entries, and each channel
            // must be 1 to 255.
            wl.channels.clear();
            ok = v.isArray() && v.toArray().size() <= 255;
            for (const QJsonValue& c : v.toArray()) {
                if (!wholeNumber(c, 1, 255, n))
                    ok = false;
                wl.channels.append(char(n));
            }
        } else if (key == QLatin1String("security")) {
            ok = enumValue(v, {QStringLiteral("none"), QStringLiteral("wep"), QStringLiteral("wpa-psk")}, wl.security);
        } else if (key == QLatin1String("auth")) {
            ok = enumValue(v, {QStringLiteral("open"), QStringLiteral("shared"), QStringLiteral("auto")}, wl.auth);
        } else if (key == QLatin1String("wep_key_length")) {
            ok = enumValue(v, {QStringLiteral("64"), QStringLiteral("128")}, wl.wepKeyLength);
        } else if (key == QLatin1String("wep_key_index")) {
            ok = wholeNumber(v, 0, 255, n);
            wl.wepKeyIndex = quint8(n);
        } else if (key == QLatin1String("wep_key")) {
            ok = v.isString();
            wl.wepKey = v.toString().toLatin1();
        } else if (key == QLatin1String("wpa_mode")) {
            ok = enumValue(v, {QStringLiteral("wpa"), QStringLiteral("wpa2"), QStringLiteral("auto")}, wl.wpaMode);
        } else if (key == QLatin1String("wpa_cipher")) {
            ok = enumValue(v, {QStringLiteral("tkip"), QStringLiteral("aes"), QStringLiteral("auto")}, wl.wpaCipher);
        } else if (key == QLatin1String("psk")) {
            ok = v.isString();
            wl.psk = v.toString().toLatin1();
        } else if (key == QLatin1String("wps_pin")) {
            // The full unsigned 32-bit range is allowed, and a double holds every value in it
            // exactly.
            ok = wholeNumber(v, 0, 0xFFFFFFFFLL, n);
            wl.wpsPin = quint32(n);
        } else {
            error = QStringLiteral("unknown key wireless.%1").arg(key);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("bad value for wireless.%1").arg(key);
            return false;
        }
    }
    return true;
}

// Only these exact lowercase words are accepted; on failure mode is left untouched.
bool parseReply(const QString& text, ReplyMode& mode)
{
    if (text == QLatin1String("broadcast"))
        mode = ReplyMode::Broadcast;
    else if (text == QLatin1String("unicast"))
        mode = ReplyMode::Unicast;
    else
        return false;
    return true;
}

// The keys one device may carry (at the top level they give the defaults of every device).
bool applyDevice(const QJsonObject& o, DeviceSettings& dev, QString& error, bool topLevel)
{
    // At the top level, keys other than the six device keys are skipped here and handled by
    // applySettingsJson; inside devices[] they are errors.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == QLatin1String("name")) {
            if (!v.isString() || v.toString().toLatin1().size() > 255) {
                error = QStringLiteral("bad value for name");
                return false;
            }
            dev.name = v.toString();
        } else if (key == QLatin1String("mac")) {
            if (!TextToMac(v.toString(), dev.mac.data())) {
                error = QStringLiteral("bad value for mac (XX:XX:XX:XX:XX:XX)");
                return false;
            }
        } else if (key == QLatin1String("password")) {
            if (!v.isString()) {
                error = QStringLiteral("bad value for password");
                return false;
            }
            dev.password = v.toString().toLatin1();
        } else if (key == QLatin1String("reply")) {
            if (!parseReply(v.toString(), dev.reply)) {
                error = QStringLiteral("bad value for reply (broadcast or unicast)");
                return false;
            }
        } else if (key == QLatin1String("lan")) {
            // Two failures share this line. A non-object value leaves error as it was, empty in
            // the normal case, and gets the must-be-an-object message; a failure inside applyLan
            // keeps applyLan's own, more precise message.
            if (!v.isObject() || !applyLan(v.toObject(), dev.lan, error))
                return error.isEmpty() ? (error = QStringLiteral("lan must be an object"), false) : false;
        } else if (key == QLatin1String("wireless")) {
            if (!v.isObject() || !applyWireless(v.toObject(), dev.wireless, error))
                return error.isEmpty() ? (error = QStringLiteral("wireless must be an object"), false) : false;
        } else if (!topLevel) {
            error = QStringLiteral("unknown key devices[].%1").arg(key);
            return false;
        }
    }
    return true;
}

// "500:1, 1500:3" gives two steps: 500 ms then status 1, and 1500 ms then status 3. An item
// without exactly one colon, a negative delay, or a status that is not an unsigned number is
// refused. The script is cleared first, so even an empty text replaces the script set by the file.
bool parseScript(const QString& text, QList<WpsStep>& script, QString& error)
{
    script.clear();
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        bool ok1 = false, ok2 = false;
        WpsStep step;
        if (parts.size() == 2) {
            step.delayMs = parts[0].toInt(&ok1);
            step.status = parts[1].toUInt(&ok2);
        }
        if (!ok1 || !ok2 || step.delayMs < 0) {
            error = QStringLiteral("bad WPS script item \"%1\" (DELAY_MS:STATUS)").arg(item);
            return false;
        }
        script.append(step);
    }
    return true;
}

bool parseSilentAfter(const QString& text, SimSettings& settings, QString& error)
{
    const int eq = text.indexOf(QLatin1Char('='));
    RequestKind kind;
    bool ok = false;
    // With no '=', toInt is skipped and count stays -1, so the same error path reports it.
    // Example: login=2 answers two logins and then keeps silent on that kind.
    const int count = eq < 0 ? -1 : text.mid(eq + 1).toInt(&ok);
    if (eq < 0 || !kindFromName(text.left(eq), kind) || !ok || count < 0) {
        error = QStringLiteral("bad value \"%1\" for --silent-after (KIND=N)").arg(text);
        return false;
    }
    // A later entry for the same kind replaces the earlier count.
    settings.silentAfter.insert(kind, count);
    return true;
}

// 250 sets the delay for every reply; get-config=1000 sets one kind's delay and leaves the global
// one alone.
bool parseDelay(const QString& text, SimSettings& settings, QString& error)
{
    const int eq = text.indexOf(QLatin1Char('='));
    bool ok = false;
    if (eq < 0) {
        const int ms = text.toInt(&ok);
        if (!ok || ms < 0) {
            error = QStringLiteral("bad delay \"%1\"").arg(text);
            return false;
        }
        settings.delayMs = ms;
        return true;
    }
    RequestKind kind;
    const int ms = text.mid(eq + 1).toInt(&ok);
    if (!kindFromName(text.left(eq), kind) || !ok || ms < 0) {
        error = QStringLiteral("bad delay \"%1\" (MS or KIND=MS)").arg(text);
        return false;
    }
    settings.kindDelays.insert(kind, ms);
    return true;
}

} // namespace

QString kindName(RequestKind kind)
{
    for (const KindName& k : KIND_NAMES) {
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    }
    return QStringLiteral("unknown");
}

// The comparison is exact and case-sensitive, so Login is refused.
bool kindFromName(const QString& name, RequestKind& kind)
{
    for (const KindName& k : KIND_NAMES) {
        if (name == QLatin1String(k.name)) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}


// Every message carries the path as a prefix, as in sim.json: unknown key foo. Valid JSON whose
// root is an array or a scalar is refused, the same as malformed text.
bool loadSettingsFile(const QString& path, SimSettings& settings, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        error = QStringLiteral("%1: not a JSON object (%2 at offset %3)").arg(path, pe.errorString()).arg(pe.offset);
        return false;
    }
    if (!applySettingsJson(doc.object(), settings, error)) {
        error = path + QStringLiteral(": ") + error;
        return false;
    }
    return true;
}

bool applySettingsJson(const QJsonObject& json, SimSettings& settings, QString& error)
{
    // Keys the main loop skips because applyDevice has already consumed them; this list must match
    // the keys applyDevice recognises.
    static const QStringList deviceKeys = {QStringLiteral("name"), QStringLiteral("mac"), QStringLiteral("password"),
                                           QStringLiteral("reply"), QStringLiteral("lan"), QStringLiteral("wireless")};
    // value(0) gives a default DeviceSettings when the list is empty, so a file can describe the
    // first device from nothing.
    DeviceSettings base = settings.devices.value(0);
    if (!applyDevice(json, base, error, true))
        return false;
    int count = 1;
    QString pattern;
    // Without a devices key the result is this single base device.
    QList<DeviceSettings> devices{base};
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        qint64 n = 0;
        bool ok = true;
        if (deviceKeys.contains(key)) {
            continue;
        } else if (key == QLatin1String("port")) {
            ok = wholeNumber(v, 1, 65535, n);
            settings.port = quint16(n);
        } else if (key == QLatin1String("session_port")) {
            ok = wholeNumber(v, 0, 65535, n);
            settings.sessionPort = quint16(n);
        } else if (key == QLatin1String("interfaces")) {
            settings.interfaces = stringList(v);
        } else if (key == QLatin1String("journal")) {
            ok = v.isString();
            settings.journal = v.toString();
        } else if (key == QLatin1String("refuse")) {
            // refuse, silent and connect_timeout_on replace the earlier set, while silent_after
            // and delays add to their maps.
            settings.refuse.clear();
            if (!kindSet(stringList(v), settings.refuse, error))
                return false;
        } else if (key == QLatin1String("silent")) {
            settings.silent.clear();
            if (!kindSet(stringList(v), settings.silent, error))
                return false;
        } else if (key == QLatin1String("silent_after")) {
            ok = v.isObject();
            const QJsonObject d = v.toObject();
            // The loop stops at the first bad entry, and entries already inserted stay.
            for (auto di = d.begin(); ok && di != d.end(); ++di) {
                RequestKind k;
                ok = kindFromName(di.key(), k) && wholeNumber(di.value(), 0, 1000000, n);
                if (ok)
                    settings.silentAfter.insert(k, int(n));
            }
        } else if (key == QLatin1String("delay_ms")) {
            ok = wholeNumber(v, 0, 3600000, n);
            settings.delayMs = int(n);
        } else if (key == QLatin1String("delays")) {
            ok = v.isObject();
            const QJsonObject d = v.toObject();
            for (auto di = d.begin(); ok && di != d.end(); ++di) {
                RequestKind k;
                ok = kindFromName(di.key(), k) && wholeNumber(di.value(), 0, 3600000, n);
                if (ok)
                    settings.kindDelays.insert(k, int(n));
            }
        } else if (key == QLatin1String("wps_script")) {
            ok = v.isArray();
            settings.wpsScript.clear();
            for (const QJsonValue& s : v.toArray()) {
                // A non-object step becomes an empty object whose missing fields fail wholeNumber,
                // so it is reported as a bad wps_script.
                const QJsonObject step = s.toObject();
                qint64 d = 0, st = 0;
                if (!wholeNumber(step.value(QLatin1String("delay_ms")), 0, 3600000, d)
                    || !wholeNumber(step.value(QLatin1String("status")), 0, 0xFFFFFFFFLL, st)) {
                    ok = false;
                    break;
                }
                settings.wpsScript.append({int(d), quint32(st)});
            }
        } else if (key == QLatin1String("connect_timeout_after_ms")) {
            ok = wholeNumber(v, 0, 3600000, n);
            settings.connectTimeoutAfterMs = int(n);
        } else if (key == QLatin1String("connect_timeout_on")) {
            settings.connectTimeoutOn.clear();
            if (!kindSet(stringList(v), settings.connectTimeoutOn, error))
                return false;
        } else if (key == QLatin1String("session_check")) {
            ok = v.isBool();
            settings.sessionCheck = v.toBool();
        } else if (key == QLatin1String("empty_config")) {
            ok = v.isBool();
            settings.emptyConfig = v.toBool();
        } else if (key == QLatin1String("exit_with_parent")) {
            ok = v.isBool();
            settings.exitWithParent = v.toBool();
        } else if (key == QLatin1String("count")) {
            ok = wholeNumber(v, 1, 65535, n);
            count = int(n);
        } else if (key == QLatin1String("name_pattern")) {
            ok = v.isString();
            pattern = v.toString();
        } else if (key == QLatin1String("devices")) {
            // An empty array is refused. Each entry starts from the top-level base, so
            // {"password":"x","devices":[{"name":"a"},{"name":"b"}]} gives two devices, both with
            // password x.
            ok = v.isArray() && !v.toArray().isEmpty();
            devices.clear();
            for (const QJsonValue& d : v.toArray()) {
                DeviceSettings dev = base;
                if (!d.isObject()) {
                    ok = false;
                    break;
                }
                if (!applyDevice(d.toObject(), dev, error, false))
                    return false;
                devices.append(dev);
            }
        } else {
            error = QStringLiteral("unknown key %1").arg(key);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("bad value for %1").arg(key);
            return false;
        }
    }
    // When count or name_pattern is also given, expandDevices keeps only the first of these
    // devices and clones it.
    settings.devices = devices;
    if (count > 1 || !pattern.isEmpty())
        expandDevices(settings, count, pattern);
    return true;
}

void addCommandLineOptions(QCommandLineParser& parser)
{
    parser.addOptions({
        {QStringLiteral("config"), QStringLiteral("JSON file with the settings; options given here override it."), QStringLiteral("file")},
        {QStringLiteral("journal"), QStringLiteral("Write a JSON-lines journal of every datagram received and sent."), QStringLiteral("path")},
        {QStringLiteral("port"), QStringLiteral("UDP port the devices listen on (5432)."), QStringLiteral("port")},
        {QStringLiteral("session-port"), QStringLiteral("Port named in login replies; listened on as well."), QStringLiteral("port")},
        {QStringLiteral("interface"), QStringLiteral("Only hear and answer on this interface (repeatable; default: all)."), QStringLiteral("name")},
        {QStringLiteral("reply"), QStringLiteral("Answer by 'broadcast' (255.255.255.255) or 'unicast' to the sender."), QStringLiteral("mode")},
        {QStringLiteral("name"), QStringLiteral("Device name (first device)."), QStringLiteral("text")},
        {QStringLiteral("mac"), QStringLiteral("Device MAC XX:XX:XX:XX:XX:XX (first device)."), QStringLiteral("mac")},
        {QStringLiteral("password"), QStringLiteral("Administrator password (first device)."), QStringLiteral("text")},
        {QStringLiteral("count"), QStringLiteral("Answer as N devices with consecutive MACs."), QStringLiteral("n")},
        {QStringLiteral("name-pattern"), QStringLiteral("Names of the N devices; %d is the number from 1."), QStringLiteral("pattern")},
        {QStringLiteral("refuse"), QStringLiteral("Answer these request kinds with result 0 (comma list, repeatable)."), QStringLiteral("kinds")},
        {QStringLiteral("silent"), QStringLiteral("Do not answer these request kinds (comma list, repeatable)."), QStringLiteral("kinds")},
        {QStringLiteral("silent-after"), QStringLiteral("Answer the first N requests of a kind, then keep silent: KIND=N (repeatable)."), QStringLiteral("kind=n")},
        {QStringLiteral("delay"), QStringLiteral("Delay every reply by MS, or one kind's replies with KIND=MS (repeatable)."), QStringLiteral("ms|kind=ms")},
        {QStringLiteral("wps-script"), QStringLiteral("WPS status events after an accepted WPS request: MS:STATUS,..."), QStringLiteral("script")},
        {QStringLiteral("connect-timeout-after"), QStringLiteral("End a session idle for MS with a connect-timeout event."), QStringLiteral("ms")},
        {QStringLiteral("connect-timeout-on"), QStringLiteral("End the session with a connect-timeout event after answering these kinds."), QStringLiteral("kinds")},
        {QStringLiteral("no-session-check"), QStringLiteral("Answer session requests without a login first.")},
        {QStringLiteral("empty-config"), QStringLiteral("Answer configuration reads with no records at all.")},
        {QStringLiteral("exit-with-parent"), QStringLiteral("Stop when the parent process ends.")},
    });
}

// Options change the current settings in place. Kind lists, --silent-after and --delay add to what
// the file set, while scalar options replace it. --name, --mac and --password touch only the first
// device, whereas --reply changes every device. settings.devices must not be empty, because
// first() is taken unconditionally.
bool applyCommandLine(const QCommandLineParser& parser, SimSettings& settings, QString& error)
{
    // A shared range check for the numeric options. It sets error and returns false so callers can
    // return at once; for example, --port 0 fails the 1 to 65535 range.
    auto number = [&](const QString& name, qint64 lo, qint64 hi, qint64& out) {
        bool ok = false;
        out = parser.value(name).toLongLong(&ok);
        if (!ok || out < lo || out > hi) {
            error = QStringLiteral("bad value for --%1").arg(name);
            return false;
        }
        return true;
    };
    qint64 n = 0;
    if (parser.isSet(QStringLiteral("journal")))
        settings.journal = parser.value(QStringLiteral("journal"));
    if (parser.isSet(QStringLiteral("port"))) {
        if (!number(QStringLiteral("port"), 1, 65535, n))
            return false;
        settings.port = quint16(n);
    }
    if (parser.isSet(QStringLiteral("session-port"))) {
        if (!number(QStringLiteral("session-port"), 0, 65535, n))
            return false;
        settings.sessionPort = quint16(n);
    }
    if (parser.isSet(QStringLiteral("interface")))
        settings.interfaces = parser.values(QStringLiteral("interface"));
    DeviceSettings& first = settings.devices.first();
    if (parser.isSet(QStringLiteral("reply"))) {
        ReplyMode mode;
        if (!parseReply(parser.value(QStringLiteral("reply")), mode)) {
            error = QStringLiteral("bad value for --reply (broadcast or unicast)");
            return false;
        }
        for (DeviceSettings& d : settings.devices)
            d.reply = mode;
    }
    if (parser.isSet(QStringLiteral("name")))
        first.name = parser.value(QStringLiteral("name"));
    if (parser.isSet(QStringLiteral("mac")) && !TextToMac(parser.value(QStringLiteral("mac")), first.mac.data())) {
        error = QStringLiteral("bad value for --mac (XX:XX:XX:XX:XX:XX)");
        return false;
    }
    if (parser.isSet(QStringLiteral("password")))
        first.password = parser.value(QStringLiteral("password")).toLatin1();
    for (const QString& v : parser.values(QStringLiteral("refuse"))) {
        if (!kindSet(v.split(QLatin1Char(','), Qt::SkipEmptyParts), settings.refuse, error))
            return false;
    }
    for (const QString& v : parser.values(QStringLiteral("silent"))) {
        if (!kindSet(v.split(QLatin1Char(','), Qt::SkipEmptyParts), settings.silent, error))
            return false;
    }
    for (const QString& v : parser.values(QStringLiteral("silent-after"))) {
        if (!parseSilentAfter(v, settings, error))
            return false;
    }
    for (const QString& v : parser.values(QStringLiteral("delay"))) {
        if (!parseDelay(v, settings, error))
            return false;
    }
    // --wps-script replaces the whole script that the file set.
    if (parser.isSet(QStringLiteral("wps-script")) && !parseScript(parser.value(QStringLiteral("wps-script")), settings.wpsScript, error))
        return false;
    if (parser.isSet(QStringLiteral("connect-timeout-after"))) {
        if (!number(QStringLiteral("connect-timeout-after"), 0, 3600000, n))
            return false;
        settings.connectTimeoutAfterMs = int(n);
    }
    for (const QString& v : parser.values(QStringLiteral("connect-timeout-on"))) {
        if (!kindSet(v.split(QLatin1Char(','), Qt::SkipEmptyParts), settings.connectTimeoutOn, error))
            return false;
    }
    if (parser.isSet(QStringLiteral("no-session-check")))
        settings.sessionCheck = false;
    if (parser.isSet(QStringLiteral("empty-config")))
        settings.emptyConfig = true;
    if (parser.isSet(QStringLiteral("exit-with-parent")))
        settings.exitWithParent = true;
    // --name-pattern given alone expands to a single device named by the pattern.
    if (parser.isSet(QStringLiteral("count")) || parser.isSet(QStringLiteral("name-pattern"))) {
        int count = 1;
        if (parser.isSet(QStringLiteral("count"))) {
            if (!number(QStringLiteral("count"), 1, 65535, n))
                return false;
            count = int(n);
        }
        // Devices listed in the file beyond the first are dropped before expanding.
        settings.devices = {settings.devices.first()};
        expandDevices(settings, count, parser.value(QStringLiteral("name-pattern")));
    }
    return true;
}

// Clones devices[0] count times; a count of 0 would leave the list empty. Without a pattern the
// names are the base name plus -%d, so base sim with count 3 gives sim-1, sim-2 and sim-3. Only
// the last three MAC bytes count up, as one 24-bit number that wraps. From ..:00:00:FE, count 3
// gives ..:00:00:FE, ..:00:00:FF and ..:00:01:00. After ..:FF:FF:FF comes ..:00:00:00, with the
// first three bytes unchanged.
void expandDevices(SimSettings& settings, int count, const QString& namePattern)
{
    const DeviceSettings base = settings.devices.value(0);
    const QString pattern = namePattern.isEmpty() ? base.name + QStringLiteral("-%d") : namePattern;
    settings.devices.clear();
    const quint32 low = (quint32(base.mac[3]) << 16) | (quint32(base.mac[4]) << 8) | base.mac[5];
    for (int i = 0; i < count; ++i) {
        DeviceSettings d = base;
        // Every %d in the pattern is replaced, not just the first.
        d.name = QString(pattern).replace(QStringLiteral("%d"), QString::number(i + 1));
        const quint32 v = (low + quint32(i)) & 0xFFFFFF;
        d.mac[3] = quint8(v >> 16);
        d.mac[4] = quint8(v >> 8);
        d.mac[5] = quint8(v);
        settings.devices.append(d);
    }
}
