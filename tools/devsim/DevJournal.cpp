/*
 * Writes the simulator's JSON-lines journal and turns TLV payloads into readable JSON. TLV_INFO
 * maps each known record type to a printable name and a decoding form. decodeTlvs walks a payload
 * with CTlvReader and, for each record, names it through tlvName and converts it through
 * decodeValue, which falls back to lowercase hex whenever the length does not fit the form.
 * DevJournal::open truncates the file and fixes the start time that write subtracts for each
 * entry's "t" field, so open must come first; entries written before a successful open are
 * dropped.
 */
#include "tools/devsim/DevJournal.h"

#include "app/core/Uutility.h"
#include "protocol/Upacket.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>

namespace {

// One row of the decoding table: the wire type, the name printed without its prefix, and the form
// that decides how decodeValue renders the bytes.
struct TlvInfo
{
    quint8 type;
    const char* name;
    enum Form { Byte, Address, Text, Mac, List, Empty, Port, Status, Pin, Raw } form;
};

// Searched linearly by infoOf, and if a type appeared twice the first row would win. A type
// missing here is printed as hex under a 0x.. name.
const TlvInfo TLV_INFO[] = {
    {TLVTYPE_DEV_NAME, "DEV_NAME", TlvInfo::Text},
    {TLVTYPE_DEV_MAC, "DEV_MAC", TlvInfo::Mac},
    {TLVTYPE_IP_MODE, "IP_MODE", TlvInfo::Byte},
    {TLVTYPE_LAN_IP, "LAN_IP", TlvInfo::Address},
    {TLVTYPE_LAN_NETMASK, "LAN_NETMASK", TlvInfo::Address},
    {TLVTYPE_LAN_GATEWAY, "LAN_GATEWAY", TlvInfo::Address},
    {TLVTYPE_WL_SSID, "WL_SSID", TlvInfo::Text},
    {TLVTYPE_WL_CH_LIST, "WL_CH_LIST", TlvInfo::List},
    {TLVTYPE_WL_EXT_CH, "WL_EXT_CH", TlvInfo::Byte},
    {TLVTYPE_WL_STD_CH, "WL_STD_CH", TlvInfo::Byte},
    {TLVTYPE_WL_SECURITY_MODE, "WL_SECURITY_MODE", TlvInfo::Byte},
    {TLVTYPE_WL_AUTH_MODE, "WL_AUTH_MODE", TlvInfo::Byte},
    {TLVTYPE_WL_WEPKEY_LEN, "WL_WEPKEY_LEN", TlvInfo::Byte},
    {TLVTYPE_WL_WEPKEY, "WL_WEPKEY", TlvInfo::Text},
    {TLVTYPE_WL_WEPKEY_INDEX, "WL_WEPKEY_INDEX", TlvInfo::Byte},
    {TLVTYPE_WL_WPA_MODE, "WL_WPA_MODE", TlvInfo::Byte},
    {TLVTYPE_WL_WPA_CIPHER, "WL_WPA_CIPHER", TlvInfo::Byte},
    {TLVTYPE_WL_WPA_PSK, "WL_WPA_PSK", TlvInfo::Text},
    {TLVTYPE_WL_WPS_PBC, "WL_WPS_PBC", TlvInfo::Empty},
    {TLVTYPE_WL_WPS_PIN, "WL_WPS_PIN", TlvInfo::Pin},
    {TLVTYPE_OTHER_AUTH, "OTHER_AUTH", TlvInfo::Text},
    {TLVTYPE_OTHER_RESULT, "OTHER_RESULT", TlvInfo::Byte},
    {TLVTYPE_OTHER_PORT, "OTHER_PORT", TlvInfo::Port},
    {TLVTYPE_OTHER_GETCONFIG, "OTHER_GETCONFIG", TlvInfo::Byte},
    {TLVTYPE_OTHER_CONNECTTIMEOUT, "OTHER_CONNECTTIMEOUT", TlvInfo::Raw},
    {TLVTYPE_OTHER_WPS_STATUS, "OTHER_WPS_STATUS", TlvInfo::Status},
};

// Returns the first row with this type, or nullptr; decodeValue and tlvName both take nullptr as
// an unknown type.
const TlvInfo* infoOf(quint8 type)
{
    for (const TlvInfo& i : TLV_INFO) {
        if (i.type == type)
            return &i;
    }
    return nullptr;
}

QJsonValue decodeValue(const TlvInfo* info, const CTlvReader& r)
{
    const QByteArray raw = r.bytes();
    const QJsonValue hex = QString::fromLatin1(raw.toHex());
    if (!info)
        return hex;
    quint8 b = 0;
    quint16 w = 0;
    quint32 d = 0;
    switch (info->form) {
    case TlvInfo::Byte:
        return r.length() == 1 && r.byteValue(b) ? QJsonValue(int(b)) : hex;
    case TlvInfo::Address:
        return r.length() == 4 && r.be32Value(d) ? QJsonValue(QHostAddress(d).toString()) : hex;
    case TlvInfo::Text:
        return QString::fromLatin1(raw);
    case TlvInfo::Mac:
        if (r.length() != 6)
            return hex;
        return MacToText(reinterpret_cast<const quint8*>(raw.constData()));
    case TlvInfo::List: {
        QJsonArray list;
        for (char c : raw)
            list.append(int(quint8(c)));
        return list;
    }
    case TlvInfo::Empty:
        // A push-button record must be empty and then shows as null; any payload shows as hex
        // instead.
        return r.length() == 0 ? QJsonValue(QJsonValue::Null) : hex;
    case TlvInfo::Port:
        return r.length() == 2 && r.be16Value(w) ? QJsonValue(int(w)) : hex;
    case TlvInfo::Status:
        // qint64 keeps status values above 0x7FFFFFFF positive in the JSON output.
        return r.length() == 4 && r.be32Value(d) ? QJsonValue(qint64(d)) : hex;
    case TlvInfo::Pin:
        // The device's own PIN travels as a number, the client's as eight digits.
        if (r.length() == 4 && r.be32Value(d))
            return qint64(d);
        return QString::fromLatin1(raw);
    case TlvInfo::Raw:
        return hex;
    }
    return hex;
}

} // namespace

// Truncate discards any earlier journal, and Unbuffered together with write's flush puts each line
// in the file at once. On failure the error names the path and the reason, and the file stays
// closed, so later writes do nothing.
bool DevJournal::open(const QString& path, QString& error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = QStringLiteral("cannot write the journal %1: %2").arg(path, m_file.errorString());
        return false;
    }
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    return true;
}

// The entry is taken by value so that "t" can be added without touching the caller's object; a "t"
// key already in the entry is overwritten.
void DevJournal::write(QJsonObject entry)
{
    if (!m_file.isOpen())
        return;
    entry.insert(QStringLiteral("t"), QDateTime::currentMSecsSinceEpoch() - m_startMs);
    QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    line.append('\n');
    m_file.write(line);
    m_file.flush();
}

// A type value with no row prints as zero-padded lowercase hex, so 10 would print as "0x0a".
QString tlvName(quint8 type)
{
    if (const TlvInfo* info = infoOf(type))
        return QString::fromLatin1(info->name);
    return QStringLiteral("0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

QJsonArray decodeTlvs(const QByteArray& payload)
{
    QJsonArray out;
    CTlvReader r(reinterpret_cast<const quint8*>(payload.constData()), int(payload.size()));
    while (r.next()) {
        QJsonObject o;
        o.insert(QStringLiteral("type"), int(r.type()));
        o.insert(QStringLiteral("name"), tlvName(r.type()));
        o.insert(QStringLiteral("value"), decodeValue(infoOf(r.type()), r));
        out.append(o);
    }
    // The marker comes after whatever records were decoded before the cut, so a reader sees every
    // complete record first.
    if (r.truncated())
        out.append(QJsonObject{{QStringLiteral("truncated"), true}});
    return out;
}
