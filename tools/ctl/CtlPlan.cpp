/*
 * Reads a bulk-configuration plan and turns each row into a PlanRow that holds LAN and wireless
 * SetRequests or an error. ParsePlan strips a UTF-8 byte order mark and decodes UTF-8, falling
 * back to 8-bit text. It sends text starting with [ or { to the JSON reader and anything else to
 * the CSV reader. Both readers map normalized column names to values and pass that map to addRow,
 * which numbers the row and has judgeRow validate it. A bad row only marks that row, a malformed
 * file fails the whole plan, and at the end every row sharing a MAC with another row is marked
 * too.
 */
#include "tools/ctl/CtlPlan.h"

#include "app/core/Ukeyrules.h"
#include "app/core/Uutility.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <utility>

namespace {

// Every column or field name a plan may use, after columnName normalizes it; any other name is
// rejected.
const QStringList COLUMNS{QStringLiteral("mac"),  QStringLiteral("password"), QStringLiteral("lan"),      QStringLiteral("ip"),
                          QStringLiteral("mask"), QStringLiteral("gateway"),  QStringLiteral("ssid"),     QStringLiteral("security"),
                          QStringLiteral("key"),  QStringLiteral("wep_key"),  QStringLiteral("psk"),      QStringLiteral("auth"),
                          QStringLiteral("wpa_mode"), QStringLiteral("cipher"), QStringLiteral("comment")};

// Values that are names or addresses may carry blanks around them; passwords, network names and
// keys are taken exactly as written.
const QStringList EXACT_COLUMNS{QStringLiteral("password"), QStringLiteral("ssid"), QStringLiteral("key"), QStringLiteral("wep_key"),
                                QStringLiteral("psk"), QStringLiteral("comment")};

using Fields = QHash<QString, QString>;

// Normalizes a header or JSON key, so " Wep-Key " and "wep key" both become wep_key.
QString columnName(const QString& text)
{
    QString name = text.trimmed().toLower();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

// A value as it may appear in a message: hostile rows can hold megabytes or control characters.
QString shown(const QString& value)
{
    // Keeps at most 40 characters, turns unprintable ones into ?, and adds ... when something was
    // cut.
    QString out;
    for (const QChar c : value.left(40))
        out += c.isPrint() ? c : QChar(QLatin1Char('?'));
    if (value.size() > 40)
        out += QStringLiteral("...");
    return out;
}

bool parseAddress(const QString& text, quint32& out)
{
    // The pattern admits only four dot-separated groups of one to three digits, so other notations
    // QHostAddress understands never reach it; the conversion then decides whether the groups form
    // an address.
    static const QRegularExpression re(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!re.match(text).hasMatch())
        return false;
    bool ok = false;
    out = QHostAddress(text).toIPv4Address(&ok);
    return ok;
}

bool choice(const QString& text, const QStringList& names, qint32& out)
{
    // Lowercases before the lookup, and the list index becomes the stored value, so names must be
    // listed in value order: "WPA2" in {wpa, wpa2, auto} gives 1.
    const int i = int(names.indexOf(text.toLower()));
    if (i < 0)
        return false;
    out = i;
    return true;
}

// The device keeps 8-bit text: a character it cannot hold would be sent as something else.
bool fitsAnsi(const QString& text)
{
    // Round-trips through the 8-bit conversion; text fails if any character does not come back
    // unchanged.
    return AnsiToText(TextToAnsi(text)) == text;
}

// Judges one row's fields; the first fault found is the row's error.
QString judgeRow(const Fields& f, PlanRow& row)
{
    // Length is checked on every field first, so no later step or message handles an oversized
    // value.
    for (auto it = f.cbegin(); it != f.cend(); ++it) {
        if (it.value().size() > PLAN_MAX_FIELD)
            return QStringLiteral("%1 is %2 characters long; at most %3 are taken").arg(it.key()).arg(it.value().size()).arg(PLAN_MAX_FIELD);
    }
    const QString macText = f.value(QStringLiteral("mac"));
    // Set before validation so a row with a bad MAC still reports what was written, cut down by
    // shown.
    row.macText = shown(macText);
    if (macText.isEmpty())
        return QStringLiteral("no MAC");
    quint8 mac[6];
    if (!TextToMac(macText, mac))
        return QStringLiteral("mac \"%1\" is not XX:XX:XX:XX:XX:XX").arg(shown(macText));
    row.mac = QByteArray(reinterpret_cast<const char*>(mac), 6);
    // Once the MAC parses, its text is replaced by the form MacToText gives, so messages show
    // every MAC the same way.
    row.macText = MacToText(mac);

    // A missing password is taken as empty; only its characters are checked here.
    row.password = f.value(QStringLiteral("password"));
    if (!fitsAnsi(row.password))
        return QStringLiteral("the password has characters the device cannot hold");

    // LAN: dhcp, or a static address with its mask and gateway, or nothing.
    const QString lanMode = f.value(QStringLiteral("lan")).toLower();
    const QString ip = f.value(QStringLiteral("ip"));
    const QString mask = f.value(QStringLiteral("mask"));
    const QString gateway = f.value(QStringLiteral("gateway"));
    // Any address column implies static mode, so a row with only an ip is judged as static and
    // then fails on its missing mask.
    const bool anyAddress = !ip.isEmpty() || !mask.isEmpty() || !gateway.isEmpty();
    if (!lanMode.isEmpty() && lanMode != QLatin1String("dhcp") && lanMode != QLatin1String("static"))
        return QStringLiteral("lan \"%1\" is neither dhcp nor static").arg(shown(lanMode));
    if (lanMode == QLatin1String("dhcp") && anyAddress)
        return QStringLiteral("lan dhcp takes no ip, mask or gateway");
    if (lanMode == QLatin1String("dhcp")) {
        row.setLan = true;
        row.lan.kind = SetRequest::Lan;
        row.lan.dhcp = true;
    } else if (lanMode == QLatin1String("static") || anyAddress) {
        row.setLan = true;
        row.lan.kind = SetRequest::Lan;
        if (!parseAddress(ip, row.lan.ip.LAN_IP) || row.lan.ip.LAN_IP == 0)
            return QStringLiteral("ip \"%1\" is not an IPv4 address").arg(shown(ip));
        quint32& netmask = row.lan.ip.LAN_NETMASK;
        if (!parseAddress(mask, netmask) || netmask == 0 || ((~netmask + 1) & ~netmask) != 0)
            return QStringLiteral("mask \"%1\" is not a subnet mask such as 255.255.255.0").arg(shown(mask));
        if (!parseAddress(gateway, row.lan.ip.LAN_GATEWAY))
            return QStringLiteral("gateway \"%1\" is not an IPv4 address (0.0.0.0 for none)").arg(shown(gateway));
    }

    // Wireless: a network name with its security, or nothing.
    const QString ssid = f.value(QStringLiteral("ssid"));
    const QString security = f.value(QStringLiteral("security"));
    QString key = f.value(QStringLiteral("key"));
    const QString wepKey = f.value(QStringLiteral("wep_key"));
    const QString psk = f.value(QStringLiteral("psk"));
    const QString auth = f.value(QStringLiteral("auth"));
    const QString wpaMode = f.value(QStringLiteral("wpa_mode"));
    const QString cipher = f.value(QStringLiteral("cipher"));
    // How many of the three key columns are filled; more than one is refused below.
    const int keysGiven = int(!key.isEmpty()) + int(!wepKey.isEmpty()) + int(!psk.isEmpty());
    // Any wireless column, even auth or cipher alone, makes the row set wireless and so demands an
    // ssid and a security.
    const bool anyWireless = !ssid.isEmpty() || !security.isEmpty() || keysGiven > 0 || !auth.isEmpty() || !wpaMode.isEmpty() || !cipher.isEmpty();
    if (anyWireless) {
        row.setWireless = true;
        SetRequest& wl = row.wireless;
        wl.kind = SetRequest::Wireless;
        if (ssid.isEmpty())
            return QStringLiteral("wireless settings without an ssid");
        if (!fitsAnsi(ssid))
            return QStringLiteral("ssid \"%1\" has characters the device cannot hold").arg(shown(ssid));
        wl.ssid = TextToAnsi(ssid);
        // The 32 limit is checked on the converted 8-bit bytes that are sent.
        if (wl.ssid.size() > 32)
            return QStringLiteral("ssid \"%1\" is longer than 32 characters").arg(shown(ssid));
        if (!choice(security, {QStringLiteral("none"), QStringLiteral("wep"), QStringLiteral("wpa-psk")}, wl.security))
            return security.isEmpty() ? QStringLiteral("an ssid needs its security: none, wep or wpa-psk")
                                      : QStringLiteral("security \"%1\" is not none, wep or wpa-psk").arg(shown(security));
        if (keysGiven > 1)
            return QStringLiteral("give the key in one column only (key, wep_key or psk)");
        // At most one key column is filled by now, so whichever was given becomes the key.
        if (!wepKey.isEmpty())
            key = wepKey;
        if (!psk.isEmpty())
            key = psk;
        // wep_key and auth fit only WEP, psk, wpa_mode and cipher only WPA-PSK, and security none
        // takes no key; a mismatch fails the row rather than ignoring the extra columns.
        const bool wepOptions = !wepKey.isEmpty() || !auth.isEmpty();
        const bool wpaOptions = !psk.isEmpty() || !wpaMode.isEmpty() || !cipher.isEmpty();
        if ((wepOptions && wl.security != SECURITY_WEP) || (wpaOptions && wl.security != SECURITY_WPAPSK)
            || (!key.isEmpty() && wl.security == SECURITY_NONE))
            return QStringLiteral("key settings do not match security %1").arg(security.toLower());
        if (!fitsAnsi(key))
            return QStringLiteral("the key has characters the device cannot hold");
        if (wl.security == SECURITY_WEP) {
            // The WEP page stores a text key as typed and a hexadecimal key in upper case.
            int keyLength = WEPKEY_LEN_64;
            // keyLength starts at WEPKEY_LEN_64, is passed to the check, and is then stored as
            // wepKeyLength.
            const KeyVerdict verdict = CheckWepKeyAnyLength(key, keyLength);
            if (verdict == KeyVerdict::BadHex)
                return QStringLiteral("the WEP key has the length of a hexadecimal key but characters that are not hex digits");
            if (!KeyAccepted(verdict))
                return QStringLiteral("the WEP key is %1 characters long; it takes 5 or 13 characters, or 10 or 26 hex digits").arg(key.size());
            wl.wepKey = verdict == KeyVerdict::Hex ? key.toUpper().toLatin1() : TextToAnsi(key);
            wl.wepKeyLength = keyLength;
            // An empty auth column leaves wl.auth unchanged; the same holds for wpa_mode and
            // cipher below.
            if (!auth.isEmpty() && !choice(auth, {QStringLiteral("open"), QStringLiteral("shared"), QStringLiteral("auto")}, wl.auth))
                return QStringLiteral("auth \"%1\" is not open, shared or auto").arg(shown(auth));
        } else if (wl.security == SECURITY_WPAPSK) {
            const KeyVerdict verdict = CheckPskKey(key);
            if (verdict == KeyVerdict::BadHex)
                return QStringLiteral("a 64-character pass phrase must be hex digits only");
            if (!KeyAccepted(verdict))
                return QStringLiteral("the pass phrase is %1 characters long; it takes 8 to 63 characters, or 64 hex digits").arg(key.size());
            wl.psk = TextToAnsi(key);
            if (!wpaMode.isEmpty() && !choice(wpaMode, {QStringLiteral("wpa"), QStringLiteral("wpa2"), QStringLiteral("auto")}, wl.wpaMode))
                return QStringLiteral("wpa_mode \"%1\" is not wpa, wpa2 or auto").arg(shown(wpaMode));
            if (!cipher.isEmpty() && !choice(cipher, {QStringLiteral("tkip"), QStringLiteral("aes"), QStringLiteral("auto")}, wl.wpaCipher))
                return QStringLiteral("cipher \"%1\" is not tkip, aes or auto").arg(shown(cipher));
        }
    }
    // A row with only a MAC, or only a MAC and password, is refused here.
    if (!row.setLan && !row.setWireless)
        return QStringLiteral("the row sets neither LAN nor wireless settings");
    // An empty string means the row is valid.
    return QString();
}

void addRow(Plan& plan, int line, const Fields& fields, const QString& fault = QString())
{
    // number is the 1-based position in the plan and line is the place in the source text.
    // judgeRow runs even when the reader passes a fault, so the row still carries its MAC for the
    // report, but the reader's fault takes precedence.
    PlanRow row;
    row.line = line;
    row.number = int(plan.rows.size()) + 1;
    const QString error = judgeRow(fields, row);
    row.error = fault.isEmpty() ? error : fault;
    plan.rows.append(row);
}

int lineOf(const QString& text, qsizetype offset)
{
    // Counts the newlines before offset, so any offset on the first line gives 1.
    return int(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
}

// ---- CSV ---------------------------------------------------------------------------------------

struct CsvRecord
{
    int line = 0;
    QStringList fields;
};

// Splits the text into records: quoted fields may hold the separator, doubled quotes and line breaks.
bool splitCsv(const QString& text, QChar separator, QList<CsvRecord>& records, QString& error)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        // Blank lines and comment lines between records.
        qsizetype end = text.indexOf(QLatin1Char('\n'), i);
        if (end < 0)
            end = n;
        const QStringView whole = QStringView(text).mid(i, end - i);
        // Checked only at the start of a record: a blank line or one starting with # after blanks
        // is skipped, while the same text inside a quoted field stays data.
        if (whole.trimmed().isEmpty() || whole.trimmed().startsWith(QLatin1Char('#'))) {
            i = end + 1;
            ++line;
            continue;
        }
        CsvRecord record;
        record.line = line;
        QString field;
        bool quoted = false;
        bool inQuotes = false;
        // quoted marks a field whose quotes were already used, inQuotes a quote still open;
        // quoteLine is kept for the message if the text ends inside quotes.
        int quoteLine = line;
        for (;;) {
            if (i >= n) {
                if (inQuotes) {
                    error = QStringLiteral("the quote opened on line %1 is never closed").arg(quoteLine);
                    return false;
                }
                record.fields.append(field);
                break;
            }
            const QChar c = text[i++];
            if (inQuotes) {
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote character: "a""b" reads
                    // as a"b.
                    if (i < n && text[i] == QLatin1Char('"')) {
                        field += c;
                        ++i;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    // Line breaks inside quotes are data but still advance the count, so later
                    // records report their true line.
                    if (c == QLatin1Char('\n'))
                        ++line;
                    field += c;
                }
                continue;
            }
            // A quote opens quoting only at the start of a field, and any blanks before it are
            // dropped. A quote later in the field, or after the closing quote, is an ordinary
            // character, so "ab"cd reads as abcd.
            if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !quoted) {
                field.clear();
                quoted = true;
                inQuotes = true;
                quoteLine = line;
            } else if (c == separator) {
                record.fields.append(field);
                field.clear();
                quoted = false;
            } else if (c == QLatin1Char('\n')) {
                ++line;
                record.fields.append(field);
                break;
            } else if (c != QLatin1Char('\r') || (i < n && text[i] != QLatin1Char('\n'))) {
                field += c;
            }
        }
        records.append(record);
        // The header is also a record, hence the limit plus one; checking while splitting stops a
        // huge file early.
        if (records.size() > PLAN_MAX_ROWS + 1) {
            error = QStringLiteral("more than %1 devices in one plan").arg(PLAN_MAX_ROWS);
            return false;
        }
    }
    return true;
}

bool parseCsv(const QString& text, Plan& plan, QString& error)
{
    plan.format = QStringLiteral("csv");
    // The separator is the header's: a comma, or a semicolon where spreadsheets write those.
    const qsizetype headerEnd = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(headerEnd < 0 ? text.size() : headerEnd);
    // A semicolon is chosen only when the header line has semicolons and no comma, as in
    // mac;password;ssid; a header with both uses the comma.
    const QChar separator = !firstLine.contains(QLatin1Char(',')) && firstLine.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QList<CsvRecord> records;
    if (!splitCsv(text, separator, records, error))
        return false;
    if (records.isEmpty()) {
        error = QStringLiteral("the plan is empty; its first row names the columns (mac, password, lan, ip, mask, gateway, ssid, security, key, ...)");
        return false;
    }
    // The first record that is neither blank nor a comment is the header.
    const CsvRecord header = records.takeFirst();
    QStringList columns;
    for (const QString& name : header.fields) {
        const QString column = columnName(name);
        if (column.isEmpty()) {
            error = QStringLiteral("line %1: a column without a name").arg(header.line);
            return false;
        }
        if (!COLUMNS.contains(column)) {
            error = QStringLiteral("line %1: unknown column \"%2\" (known: %3)").arg(header.line).arg(shown(name), COLUMNS.join(QStringLiteral(", ")));
            return false;
        }
        if (columns.contains(column)) {
            error = QStringLiteral("line %1: column \"%2\" appears twice").arg(header.line).arg(column);
            return false;
        }
        columns.append(column);
    }
    if (!columns.contains(QLatin1String("mac"))) {
        error = QStringLiteral("line %1: no \"mac\" column").arg(header.line);
        return false;
    }
    for (const CsvRecord& record : records) {
        Fields fields;
        // Fields past the header's count are dropped and missing ones stay absent, which judgeRow
        // reads as empty; the count mismatch still becomes the row's fault.
        const int count = int(std::min(record.fields.size(), columns.size()));
        for (int c = 0; c < count; ++c) {
            const QString& value = record.fields[c];
            fields.insert(columns[c], EXACT_COLUMNS.contains(columns[c]) ? value : value.trimmed());
        }
        QString fault;
        // A row with more or fewer fields than the header has its values under the wrong names.
        if (record.fields.size() != columns.size())
            fault = QStringLiteral("%1 fields where the header names %2").arg(record.fields.size()).arg(columns.size());
        addRow(plan, record.line, fields, fault);
    }
    return true;
}

// ---- JSON --------------------------------------------------------------------------------------

// Where each element of the top-level array begins: the parser gives no positions, and the report
// names rows by their line.
QList<qsizetype> arrayElementOffsets(const QString& text)
{
    QList<qsizetype> out;
    // JSON has no comments, so for text that parsed as an array the first [ is the top-level one.
    qsizetype i = text.indexOf(QLatin1Char('['));
    if (i < 0)
        return out;
    ++i;
    int depth = 0;
    bool inString = false;
    bool expectValue = true;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c.isSpace())
            continue;
        // The first non-blank character after [ or after a top-level comma starts an element; a ]
        // there is not recorded, as in an empty array.
        if (depth == 0 && expectValue && c != QLatin1Char(']')) {
            out.append(i);
            expectValue = false;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            // The top-level closing bracket ends the scan.
            if (depth == 0)
                break;
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            expectValue = true;
        }
    }
    return out;
}

bool parseJson(const QString& text, Plan& plan, QString& error)
{
    plan.format = QStringLiteral("json");
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The offset counts bytes of the UTF-8 text.
        const QString before = QString::fromUtf8(text.toUtf8().left(parseError.offset));
        // before is decoded back from those bytes, so counting its newlines gives the line of the
        // error.
        error = QStringLiteral("line %1: not valid JSON (%2)").arg(lineOf(before, before.size())).arg(parseError.errorString());
        return false;
    }
    if (!doc.isArray()) {
        error = QStringLiteral("a JSON plan is an array of objects, one per device");
        return false;
    }
    const QJsonArray array = doc.array();
    // The row limit is checked on the whole array before any row is judged.
    if (array.size() > PLAN_MAX_ROWS) {
        error = QStringLiteral("more than %1 devices in one plan").arg(PLAN_MAX_ROWS);
        return false;
    }
    const QList<qsizetype> offsets = arrayElementOffsets(text);
    // Counted on from one element to the next: a plan of a thousand rows is read once, not a
    // thousand times.
    int line = 1;
    qsizetype counted = 0;
    for (qsizetype n = 0; n < array.size(); ++n) {
        // If the scan found fewer starts than the parser found elements, the remaining rows keep
        // the last line reached.
        if (n < offsets.size()) {
            line += int(QStringView(text).mid(counted, offsets[n] - counted).count(QLatin1Char('\n')));
            counted = offsets[n];
        }
        // A non-object element still becomes a numbered row, so row numbers stay in step with
        // array positions.
        if (!array[n].isObject()) {
            addRow(plan, line, Fields(), QStringLiteral("not an object"));
            continue;
        }
        const QJsonObject object = array[n].toObject();
        Fields fields;
        QString fault;
        // A fault does not stop the loop, so every valid field is still read; if several faults
        // occur, the last one found is the row's.
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString column = columnName(it.key());
            if (!COLUMNS.contains(column)) {
                fault = QStringLiteral("unknown field \"%1\"").arg(shown(it.key()));
                continue;
            }
            // QJsonObject keys are unique, so a repeat arises only after normalizing, as with
            // wep-key and wep_key in one object.
            if (fields.contains(column)) {
                fault = QStringLiteral("field \"%1\" appears twice").arg(column);
                continue;
            }
            // null counts as an empty value, the same as leaving the field out.
            if (it.value().isNull()) {
                fields.insert(column, QString());
            } else if (it.value().isString()) {
                const QString value = it.value().toString();
                fields.insert(column, EXACT_COLUMNS.contains(column) ? value : value.trimmed());
            } else {
                fault = QStringLiteral("field \"%1\" must be text").arg(column);
            }
        }
        addRow(plan, line, fields, fault);
    }
    return true;
}

} // namespace

bool ParsePlan(const QByteArray& data, Plan& plan, QString& error)
{
    // Reset first, so no rows from an earlier call survive into this result.
    plan = Plan();
    if (data.size() > PLAN_MAX_BYTES) {
        error = QStringLiteral("the plan is larger than %1 bytes").arg(PLAN_MAX_BYTES);
        return false;
    }
    QByteArray bytes = data;
    // A UTF-8 byte order mark is removed so it does not become part of the first column name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // UTF-8 as most editors write it; a spreadsheet's 8-bit export otherwise.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // If any byte sequence is not valid UTF-8, the decoder reports it through hasError, and the
    // whole file is then read as 8-bit text.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = AnsiToText(bytes);
    if (text.contains(QChar(0))) {
        error = QStringLiteral("the plan holds NUL characters; it is not a text file");
        return false;
    }
    const QString trimmed = text.trimmed();
    bool ok;
    // Only the first non-blank character chooses the reader: [ or { goes to JSON, where a
    // top-level object is then refused, and anything else is read as CSV.
    if (trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char('{')))
        ok = parseJson(text, plan, error);
    else
        ok = parseCsv(text, plan, error);
    if (!ok) {
        // Rows from a reader that failed partway are dropped, so callers get either a full plan or
        // none.
        plan.rows.clear();
        return false;
    }
    if (plan.rows.isEmpty()) {
        error = QStringLiteral("the plan names no device");
        return false;
    }
    // A device on several rows is left alone: which row was meant cannot be told.
    QMap<QByteArray, QList<int>> lines;
    // Only rows whose MAC parsed into six bytes take part, so rows without a valid MAC are never
    // counted as duplicates.
    for (const PlanRow& row : std::as_const(plan.rows)) {
        if (row.mac.size() == 6)
            lines[row.mac].append(row.line);
    }
    for (PlanRow& row : plan.rows) {
        const QList<int> same = lines.value(row.mac);
        if (row.mac.size() != 6 || same.size() < 2)
            continue;
        QStringList others;
        for (int line : same) {
            if (line != row.line)
                others.append(QString::number(line));
        }
        row.error = QStringLiteral("MAC %1 is also on line %2; none of its rows is applied").arg(row.macText, others.join(QStringLiteral(", ")));
    }
    return true;
}

bool LoadPlan(const QString& path, Plan& plan, QString& error)
{
    QFile file(path);
    const QFileInfo info(path);
    // A folder is refused with its own message rather than whatever the open call reports.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the plan %1: %2").arg(path, info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return false;
    }
    // One byte more than allowed tells a file that is too large without reading all of it.
    const QByteArray data = file.read(PLAN_MAX_BYTES + 1);
    if (!ParsePlan(data, plan, error)) {
        // The path is prefixed so the message names the file.
        error = QStringLiteral("%1: %2").arg(path, error);
        return false;
    }
    return true;
}
