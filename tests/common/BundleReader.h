#pragma once
// Opens a support bundle with the zip library's reader and looks for secrets in it, in every form
// a person or a tool might recognise: raw (8-bit and UTF-8, any case), hex with or without
// separators, hex bytes of the log's packet dumps joined across their lines, base64, URL escapes
// and UTF-16.

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <zip.h>

// Every entry's name and bytes; empty, with the reason, when the file is no readable archive.
inline QMap<QString, QByteArray> ReadBundle(const QString& path, QString& error)
{
    QMap<QString, QByteArray> entries;
    int code = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        error = QStringLiteral("not a zip archive (libzip error %1)").arg(code);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) {
            error = QStringLiteral("entry %1 unreadable").arg(i);
            break;
        }
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray bytes(qsizetype(st.size), '\0');
        const zip_int64_t n = file ? zip_fread(file, bytes.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        if (n != zip_int64_t(st.size)) {
            error = QStringLiteral("entry %1 short").arg(QString::fromUtf8(st.name));
            break;
        }
        entries.insert(QString::fromUtf8(st.name), bytes);
    }
    zip_close(archive);
    return entries;
}

// The bytes of every packet dump line ("... XX XX XX ") of a log, one after the other, so a
// secret whose bytes a dump spread over two lines shows whole.
inline QByteArray DumpedBytes(const QByteArray& log)
{
    static const QRegularExpression dump(QStringLiteral("((?: [0-9A-F]{2}){1,16}) ?\\r?$"));
    QByteArray out;
    for (const QByteArray& line : log.split('\n')) {
        const QRegularExpressionMatch m = dump.match(QString::fromLatin1(line));
        if (m.hasMatch())
            out += QByteArray::fromHex(m.captured(1).toLatin1());
    }
    return out;
}

// Where a secret still shows: "entry: form" for each find.
inline QStringList SecretsFound(const QMap<QString, QByteArray>& entries, const QList<QByteArray>& secrets)
{
    QStringList found;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QByteArray lower = it.value().toLower();
        const QByteArray dumped = DumpedBytes(it.value()).toLower();
        for (const QByteArray& secret : secrets) {
            const QString text = QString::fromLatin1(secret);
            const QList<QPair<const char*, QByteArray>> forms{
                {"raw", secret.toLower()},
                {"utf-8", text.toUtf8().toLower()},
                {"hex", secret.toHex()},
                {"spaced hex", secret.toHex(' ')},
                {"base64", secret.toBase64()},
                {"base64 unpadded", secret.toBase64(QByteArray::OmitTrailingEquals)},
                {"url", QUrl::toPercentEncoding(text).toLower()},
                {"utf-16", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2).toLower()},
            };
            for (const auto& [name, form] : forms) {
                const bool caseMatters = QByteArray(name).startsWith("base64");
                if ((caseMatters ? it.value() : lower).contains(form))
                    found.append(QStringLiteral("%1: %2 of %3").arg(it.key(), QLatin1String(name), text));
            }
            if (dumped.contains(secret.toLower()))
                found.append(QStringLiteral("%1: packet dump of %2").arg(it.key(), text));
        }
    }
    return found;
}
