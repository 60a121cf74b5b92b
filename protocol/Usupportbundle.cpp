/*
 * Builds a support bundle: version text, adapter table, settings file and debug logs, each with
 * the session's secrets masked, plus a contents.txt manifest naming what went in or why it did
 * not. ForThisRun gathers the Contents from the running program, and Write reads the files, masks
 * them and zips everything in memory. Logs and settings are masked line by line first (named
 * fields, settings keys, the secret records of dumped packets). MaskKnownSecrets then searches the
 * whole text for every written form of each secret. The archive is saved through QSaveFile.
 */
#include "protocol/Usupportbundle.h"
#include "protocol/Uziplib.h"

#include "app/core/Udebug.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Uthreadini.h"
#include "app/core/Uutility.h"
#include "app/core/Uwifipayload.h"
#include "protocol/Uadaptertable.h"
#include "protocol/Upacket.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>


#include <algorithm>
#include <memory>

namespace SupportBundle {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

struct Form
{
    QByteArray text;
    bool anyCase; // hex digits and letters of a typed key may come in either case
};

// Every way the logs, files and tools around the program write a secret down.
QList<Form> formsOf(const QByteArray& secret)
{
    // The raw bytes, plus their UTF-8 after AnsiToText when that differs; each encoding gets the
    // same set of forms.
    QList<QByteArray> encodings{secret};
    const QString text = AnsiToText(secret);
    if (text.toUtf8() != secret)
        encodings.append(text.toUtf8());
    QList<Form> forms;
    for (const QByteArray& bytes : encodings) {
        forms.append({bytes, true});
        forms.append({bytes.toHex(), true});
        for (char separator : {' ', ':', '-'})
            forms.append({bytes.toHex(separator), true});
        QByteArray cEscaped;
        for (char c : bytes)
            cEscaped += "\\x" + QByteArray(1, c).toHex();
        forms.append({cEscaped, true});
        const QByteArray percent = QUrl::toPercentEncoding(QString::fromUtf8(bytes));
        forms.append({percent, true});
        forms.append({QByteArray(percent).replace("%20", "+"), true});
        for (auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding})
            forms.append({bytes.toBase64(options | QByteArray::OmitTrailingEquals), false});
        // The UTF-16 code units as they lie in memory, two bytes per character.
        forms.append({QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), true});
        forms.append({WifiQrEscape(text).toUtf8(), true});
    }
    // Longest first: a shorter form inside a longer one must not leave the rest of it behind.
    std::sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) { return a.text.size() > b.text.size(); });
    return forms;
}

// Replaces every occurrence of needle in text. The lower-case copy is kept in step, so a long log
// is lowered once per form, not once per find.
void replaceEvery(QByteArray& text, const QByteArray& needle, bool anyCase, const QByteArray& replacement)
{
    // An empty needle would be found at every position.
    if (needle.isEmpty())
        return;
    const QByteArray wanted = anyCase ? needle.toLower() : needle;
    QByteArray lower = anyCase ? text.toLower() : QByteArray();
    const QByteArray& haystack = anyCase ? lower : text;
    // The search resumes past the inserted replacement, so a replacement containing the needle is
    // not found again. For example, needle "ab" replaced by five bytes at 1 makes the next search
    // start at 6; lower is edited the same way, so its positions stay aligned with text.
    for (qsizetype at = haystack.indexOf(wanted); at >= 0; at = haystack.indexOf(wanted, at + replacement.size())) {
        text.replace(at, needle.size(), replacement);
        if (anyCase)
            lower.replace(at, needle.size(), replacement.toLower());
    }
}

QList<QByteArray> searchable(const QList<QByteArray>& secrets)
{
    // Secrets shorter than kMinSearchLength are not searched for, and each distinct secret is kept
    // only once.
    QList<QByteArray> out;
    for (const QByteArray& s : secrets) {
        if (s.size() >= kMinSearchLength && !out.contains(s))
            out.append(s);
    }
    return out;
}

// The records of a packet that carry a secret.
bool isSecretRecord(quint8 type)
{
    return type == TLVTYPE_WL_WEPKEY || type == TLVTYPE_WL_WPA_PSK || type == TLVTYPE_WL_WPS_PIN;
}

// A dumped packet: each secret record's value and each known secret become '*' bytes, so the
// dump keeps its length and layout.
void maskPacket(QByteArray& packet, const QList<QByteArray>& secrets)
{
    // Taken writable first, so the writes below never move the bytes under it.
    const auto* data = reinterpret_cast<const quint8*>(packet.data());
    // Records are walked only when the header is whole and valid; end is clipped to the bytes
    // actually dumped.
    const int size = int(packet.size());
    if (PacketCheckHeader(data, size) == PacketFault::None) {
        const int end = std::min(size, PACKET_HEADER_LEN + PacketPayloadLength(data));
        int pos = PACKET_HEADER_LEN;
        while (pos + 2 <= end) {
            const quint8 type = data[pos];
            const int length = data[pos + 1];
            if (isSecretRecord(type)) {
                // A value running past end is starred only up to end.
                const int valueEnd = std::min(end, pos + 2 + length);
                for (int i = pos + 2; i < valueEnd; ++i)
                    packet[i] = '*';
            }
            // Advances by the record's stated length even past end; the check below catches that.
            pos += 2 + length;
        }
        // Records that do not end where the payload ends (a datagram that lies about its records,
        // or one deciphered with the wrong password) may hold a secret anywhere: all of it goes.
        if (pos != end || end != size) {
            for (int i = PACKET_HEADER_LEN; i < size; ++i)
                packet[i] = '*';
        }
    }
    // Byte for byte, with no other encodings: the dump holds raw bytes. Each hit becomes as many
    // '*' as the secret has bytes, so offsets stay put. The lower-case copy is made again for each
    // search because the packet changed.
    for (const QByteArray& secret : searchable(secrets)) {
        const QByteArray wanted = secret.toLower();
        for (qsizetype at = packet.toLower().indexOf(wanted); at >= 0; at = packet.toLower().indexOf(wanted, at + 1))
            packet.replace(at, secret.size(), QByteArray(secret.size(), '*'));
    }
}

// The last `count` bytes written as "XX XX ... XX" at the end of a line (a blank after the last
// is optional); the index where they start, or -1.
qsizetype dumpStart(const QByteArray& line, int count)
{
    // Trailing blanks and a carriage return are dropped before measuring.
    QByteArray t = line;
    while (t.endsWith(' ') || t.endsWith('\r'))
        t.chop(1);
    // Three characters per byte, less the last blank: count 3 needs "0A 1B 2C", 8 characters.
    // Every third character must be a blank, and the dump must start the line or follow a blank.
    const qsizetype width = qsizetype(count) * 3 - 1;
    if (count <= 0 || t.size() < width)
        return -1;
    const qsizetype start = t.size() - width;
    for (qsizetype i = 0; i < width; ++i) {
        const char c = t[start + i];
        if (i % 3 == 2 ? c != ' ' : !isHexDigit(c))
            return -1;
    }
    if (start > 0 && t[start - 1] != ' ')
        return -1;
    return start;
}

QByteArray maskLine(const QByteArray& line)
{
    // A field that names a secret: everything after its "=" goes, blanks included.
    static const QRegularExpression field(QStringLiteral("\\b(WL_WEPKEY|WL_WPA_PSK|WL_WPS_PIN|Password|Pass ?Phrase|PSK|WEP ?Key|Key[1-4]?|PIN)(\\s*=).*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The carriage return is set aside so "$" in the pattern matches and Windows line ends
    // survive.
    const bool cr = line.endsWith('\r');
    // Latin-1 maps each byte to one character and back, so other bytes come through unchanged.
    QString text = QString::fromLatin1(cr ? line.chopped(1) : line);
    // Lines without "=" cannot hold a named field and are returned unchanged.
    if (!text.contains(QLatin1Char('=')))
        return line;
    // Keeps the name and "=", so "Password = abc" becomes "Password =" followed by kMask.
    text.replace(field, QStringLiteral("\\1\\2") + QLatin1String(kMask));
    QByteArray out = text.toLatin1();
    if (cr)
        out += '\r';
    return out;
}

QByteArray readFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

QList<QByteArray> SessionSecrets()
{
    // The program's password and the WEP key and WPA pass phrase of both the current and the new
    // wireless configuration; empty ones and duplicates are dropped below.
    QList<QByteArray> secrets{TextToAnsi(GlobalVar.Password)};
    for (const WL_CONFIG* wl : {&GlobalVar.CurWlConfig, &GlobalVar.NewWlConfig}) {
        secrets.append(RecordText(wl->WL_WEPKEY));
        secrets.append(RecordText(wl->WL_WPA_PSK));
    }
    QList<QByteArray> out;
    for (const QByteArray& s : secrets) {
        if (!s.isEmpty() && !out.contains(s))
            out.append(s);
    }
    return out;
}

QByteArray MaskKnownSecrets(const QByteArray& text, const QList<QByteArray>& secrets)
{
    QByteArray out = text;
    for (const QByteArray& secret : searchable(secrets)) {
        for (const Form& form : formsOf(secret))
            replaceEvery(out, form.text, form.anyCase, QByteArray(kMask));
    }
    return out;
}

QByteArray MaskLog(const QByteArray& log, const QList<QByteArray>& secrets)
{
    // A "[Tx]" or "[Rx]" line ending in "size=N" heads a hex dump of N bytes.
    static const QRegularExpression header(QStringLiteral("\\[(Tx|Rx)\\].* size=(\\d+)\\s*$"));
    QList<QByteArray> lines = log.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = header.match(QString::fromLatin1(lines[i]));
        if (!m.hasMatch()) {
            lines[i] = maskLine(lines[i]);
            continue;
        }
        // The dump lines that follow: 16 bytes each, the last one the rest.
        int remaining = m.captured(2).toInt();
        QByteArray packet;
        QList<QPair<int, qsizetype>> dumped; // line, where its bytes start
        // With size=40, up to three lines are read, for 16, 16 and 8 bytes. The walk stops at the
        // first line that does not end in such a dump.
        for (int j = i + 1; j < lines.size() && remaining > 0; ++j) {
            const int count = std::min(16, remaining);
            const qsizetype start = dumpStart(lines[j], count);
            if (start < 0)
                break;
            for (int k = 0; k < count; ++k)
                packet.append(char(QByteArray::fromHex(lines[j].mid(start + k * 3, 2)).at(0)));
            dumped.append({j, start});
            remaining -= count;
        }
        maskPacket(packet, secrets);
        int offset = 0;
        for (const auto& [j, start] : dumped) {
            // Masking keeps the packet's length, so each line gets back as many bytes as it gave.
            // These are written upper-case, with the same width and at the same place, and the
            // rest of the line is untouched.
            const int count = std::min<int>(16, int(packet.size()) - offset);
            const QByteArray hex = packet.mid(offset, count).toHex(' ').toUpper();
            lines[j].replace(start, hex.size(), hex);
            offset += count;
        }
        // The dump lines are skipped, so maskLine never sees them.
        i += int(dumped.size());
    }
    // The search for known secrets runs last, over the whole text, after the line-based masking.
    return MaskKnownSecrets(lines.join('\n'), secrets);
}

QByteArray MaskSettings(const QByteArray& ini, const QList<QByteArray>& secrets)
{
    // A preset for a password, key or PIN box, or a key that holds one outright.
    static const QRegularExpression entry(QStringLiteral("^(\\s*)([^;\\[=\\s][^=]*?)(\\s*=).*$"));
    // Anchored at both ends, so "Key2" and "EdtWpaKey" match but "Keyboard" does not.
    static const QRegularExpression secretKey(
        QStringLiteral("^(?:Edt\\w*(?:Pass|Key|PSK|PIN)\\w*|Password|Pass ?Phrase|PSK|WPA_?PSK|WEP_?Key|Key[1-4]?|PIN)$"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QByteArray> lines = ini.split('\n');
    for (QByteArray& line : lines) {
        const bool cr = line.endsWith('\r');
        const QString text = QString::fromLatin1(cr ? line.chopped(1) : line);
        const QRegularExpressionMatch m = entry.match(text);
        if (!m.hasMatch() || !secretKey.match(m.captured(2)).hasMatch())
            continue;
        // Indent, key and "=" are kept, the value becomes kMask, and the carriage return is
        // restored.
        line = (m.captured(1) + m.captured(2) + m.captured(3)).toLatin1() + kMask + (cr ? "\r" : "");
    }
    return MaskKnownSecrets(lines.join('\n'), secrets);
}

QString VersionText(const QString& program)
{
    return QStringLiteral("Program: %1 %2\r\nQt: %3\r\nSystem: %4 (%5, %6)\r\nCreated: %7\r\n")
        .arg(program, QStringLiteral(QLM_VERSION), QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
             QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(),
             QDateTime::currentDateTime().toString(Qt::ISODate));
}

QStringList AdapterTableText()
{
    const QStringList table = AdapterTable::lines();
    if (!table.isEmpty())
        return table;
    return {QStringLiteral("The sockets were not opened in this run.")};
}

Contents ForThisRun(const QString& program)
{
    Contents contents;
    contents.program = program;
    // A log file is listed only while the debug log is open.
    if (DebugLog().isOpen())
        contents.logFiles.append({QFileInfo(DebugLog().fileName()).fileName(), DebugLog().fileName()});
    if (GlobalVar.Ini)
        contents.settingsFile = GlobalVar.Ini->FileName();
    contents.adapterTable = AdapterTableText();
    // The secrets are taken now, from the configuration as it stands when the bundle is asked for.
    contents.secrets = SessionSecrets();
    return contents;
}

bool Write(const QString& path, const Contents& contents, QString& error)
{
    const QList<QByteArray> secrets = contents.secrets;
    QList<QPair<QByteArray, QByteArray>> entries; // name, bytes
    QStringList manifest{QStringLiteral("Support bundle of %1. Passwords, pass phrases and WEP keys are replaced by %2.")
                             .arg(contents.program, QLatin1String(kMask)),
                         QString()};
    // Every entry, the manifest included, goes through the search for known secrets.
    entries.append({"version.txt", MaskKnownSecrets(VersionText(contents.program).toUtf8(), secrets)});
    manifest.append(QStringLiteral("version.txt: program, Qt and system"));
    entries.append({"adapters.txt", MaskKnownSecrets((contents.adapterTable.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), secrets)});
    manifest.append(QStringLiteral("adapters.txt: the adapters and sockets the engine saw"));
    if (contents.settingsFile.isEmpty()) {
        manifest.append(QStringLiteral("settings: none"));
    } else {
        QString why;
        const QByteArray ini = readFile(contents.settingsFile, why);
        const QString name = QStringLiteral("settings/") + QFileInfo(contents.settingsFile).fileName();
        // A file that cannot be read is noted in the manifest; the bundle is still written without
        // it.
        if (why.isEmpty()) {
            entries.append({name.toUtf8(), MaskSettings(ini, secrets)});
            manifest.append(QStringLiteral("%1: the settings file %2").arg(name, contents.settingsFile));
        } else {
            manifest.append(QStringLiteral("settings: %1 not read: %2").arg(contents.settingsFile, why));
        }
    }
    if (contents.logFiles.isEmpty())
        manifest.append(QStringLiteral("log: off (no log file)"));
    for (const auto& [name, file] : contents.logFiles) {
        QString why;
        const QByteArray log = readFile(file, why);
        if (why.isEmpty()) {
            entries.append({(QStringLiteral("log/") + name).toUtf8(), MaskLog(log, secrets)});
            manifest.append(QStringLiteral("log/%1: the debug log %2").arg(name, file));
        } else {
            manifest.append(QStringLiteral("log: %1 not read: %2").arg(file, why));
        }
    }
    // Prepended, so the manifest is the archive's first entry.
    entries.prepend({"contents.txt", MaskKnownSecrets((manifest.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), secrets)});

    // The archive is built in memory and saved like any other file, so its name may be anything
    // the system takes.
    const ZipLib* z = LoadZipLib(error);
    if (!z)
        return false;
    zip_error_t zipError;
    z->error_init(&zipError);
    // Fills error from zipError and releases it; each failure path returns through this lambda.
    auto fail = [&error, &zipError, z](const char* what) {
        error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(z->error_strerror(&zipError)));
        z->error_fini(&zipError);
        return false;
    };
    zip_source_t* buffer = z->source_buffer_create(nullptr, 0, 0, &zipError);
    if (!buffer)
        return fail("cannot make the archive");
    // This reference belongs to the function. source_keep adds the one open_from_source takes
    // over, so the buffer outlives close and can still be read back afterwards.
    std::unique_ptr<zip_source_t, decltype(z->source_free)> bufferOwner(buffer, z->source_free);
    z->source_keep(buffer);
    zip_t* archive = z->open_from_source(buffer, ZIP_TRUNCATE, &zipError);
    if (!archive)
        return fail("cannot make the archive");
    for (const auto& [name, bytes] : entries) {
        // The buffer is not copied, so each entry's bytes must live until close; entries lasts to
        // the end of the function.
        zip_source_t* source = z->source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || z->file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            z->error_set(&zipError, z->error_code_zip(z->get_error(archive)), 0);
            // A source that file_add refused still belongs to the caller, so it is freed here.
            if (source)
                z->source_free(source);
            // Abandons the archive without writing it.
            z->discard(archive);
            return fail("cannot add to the archive");
        }
    }
    // Close writes the whole archive into the memory buffer.
    if (z->close(archive) < 0) {
        z->error_set(&zipError, z->error_code_zip(z->get_error(archive)), 0);
        z->discard(archive);
        return fail("cannot finish the archive");
    }
    QByteArray zipped;
    // Reads back the finished archive bytes.
    if (z->source_open(buffer) < 0)
        return fail("cannot read the archive");
    char chunk[65536];
    for (zip_int64_t n; (n = z->source_read(buffer, chunk, sizeof chunk)) > 0;)
        zipped.append(chunk, qsizetype(n));
    z->source_close(buffer);
    z->error_fini(&zipError);

    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit. A failure at any step
    // leaves an existing file at path as it was.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(zipped) == zipped.size() && file.flush() && file.commit();
    if (!saved) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace SupportBundle
