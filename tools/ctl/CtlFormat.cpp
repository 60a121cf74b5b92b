/*
 * Renders what discovery and a configuration read returned, either as JSON objects for scripts or
 * as column-aligned text for people. deviceJson and deviceText show one DEV_INFO. configJson and
 * configText show an IP_CONFIG and WL_CONFIG pair. discoveryJson and discoveryText combine the
 * device list with the ProbeCopy list: they group probe copies by local address and match each
 * device to a group by its AdapterIP. Enumerated settings use fixed lowercase names in JSON and
 * the wizard's GlobalVar texts in plain text, and both fall back to the bare number for a value
 * outside the list.
 */
#include "tools/ctl/CtlFormat.h"

#include "protocol/Uiphelp.h"
#include "app/core/Uutility.h"

#include <QJsonArray>
#include <QStringList>

namespace {

// Maps a setting to its name by index, so each list must be in value order. With SECURITY_NAMES, 1
// gives "wep", while 7 gives "7" and -1 gives "-1".
QString enumName(qint32 value, const QStringList& names)
{
    return value >= 0 && value < names.size() ? names[value] : QString::number(value);
}

// JSON names indexed by the setting's value; these are the same lowercase words the plan reader
// accepts for these settings.
const QStringList SECURITY_NAMES{QStringLiteral("none"), QStringLiteral("wep"), QStringLiteral("wpa-psk")};
const QStringList AUTH_NAMES{QStringLiteral("open"), QStringLiteral("shared"), QStringLiteral("auto")};
const QStringList WPA_MODE_NAMES{QStringLiteral("wpa"), QStringLiteral("wpa2"), QStringLiteral("auto")};
const QStringList CIPHER_NAMES{QStringLiteral("tkip"), QStringLiteral("aes"), QStringLiteral("auto")};

// The display texts the wizard uses for the same values.
QString displayName(qint32 value, const QStringList& texts)
{
    return value >= 0 && value < texts.size() ? texts[value] : QString::number(value);
}

QList<int> channelList(const WL_CONFIG& wl)
{
    QList<int> out;
    // WL_CH_LIST is read as zero-terminated: {1, 6, 11, 0, 3} gives [1, 6, 11], and a list with no
    // 0 is taken whole.
    for (quint8 c : wl.WL_CH_LIST) {
        if (c == 0)
            break;
        out.append(c);
    }
    return out;
}

QString wpsPinText(quint32 pin)
{
    // Zero-padded to eight digits, so a PIN of 1234567 prints as 01234567 rather than losing its
    // leading zero.
    return QString::asprintf("%08u", pin);
}

} // namespace

QJsonObject deviceJson(const DEV_INFO& dev)
{
    return QJsonObject{
        {QStringLiteral("name"), AnsiToText(RecordText(dev.DevName))},
        {QStringLiteral("mac"), MacToText(dev.DevMAC)},
        {QStringLiteral("ip"), AddrToText(dev.DevIP)},
        {QStringLiteral("adapter"), AddrToText(dev.AdapterIP)},
        {QStringLiteral("adapter_mask"), AddrToText(dev.AdapterMask)},
    };
}

QJsonObject configJson(const IP_CONFIG& ip, const WL_CONFIG& wl)
{
    QJsonArray channels;
    for (int c : channelList(wl))
        channels.append(c);
    // Any nonzero IP_MODE reads as dhcp; wep_key_length is 128 only for WL_WEPKEY_LEN 1 and 64 for
    // every other value.
    return QJsonObject{
        {QStringLiteral("lan"),
         QJsonObject{
             {QStringLiteral("mode"), ip.IP_MODE ? QStringLiteral("dhcp") : QStringLiteral("static")},
             {QStringLiteral("ip"), AddrToText(ip.LAN_IP)},
             {QStringLiteral("mask"), AddrToText(ip.LAN_NETMASK)},
             {QStringLiteral("gateway"), AddrToText(ip.LAN_GATEWAY)},
         }},
        {QStringLiteral("wireless"),
         QJsonObject{
             {QStringLiteral("ssid"), AnsiToText(RecordText(wl.WL_SSID))},
             {QStringLiteral("std_channel"), int(wl.WL_STD_CH)},
             {QStringLiteral("ext_channel"), int(wl.WL_EXT_CH)},
             {QStringLiteral("channels"), channels},
             {QStringLiteral("security"), enumName(wl.WL_SECURITY_MODE, SECURITY_NAMES)},
             {QStringLiteral("auth"), enumName(wl.WL_AUTH_MODE, AUTH_NAMES)},
             {QStringLiteral("wep_key_length"), wl.WL_WEPKEY_LEN == 1 ? 128 : 64},
             {QStringLiteral("wpa_mode"), enumName(wl.WL_WPA_MODE, WPA_MODE_NAMES)},
             {QStringLiteral("wpa_cipher"), enumName(wl.WL_WPA_CIPHER, CIPHER_NAMES)},
             {QStringLiteral("wps_pin"), wpsPinText(wl.WL_WPS_PIN)},
         }},
    };
}

QJsonObject discoveryJson(const QList<DEV_INFO>& devices, const QList<ProbeCopy>& probes)
{
    QJsonArray devs;
    for (const DEV_INFO& d : devices)
        devs.append(deviceJson(d));
    QJsonArray adapters;
    QStringList seen;
    // One adapter entry per distinct address, in the order first seen; mask, mac and interface
    // come from the first copy with that address.
    for (const ProbeCopy& p : probes) {
        if (seen.contains(p.address))
            continue;
        seen.append(p.address);
        int copies = 0;
        for (const ProbeCopy& q : probes)
            copies += q.address == p.address ? 1 : 0;
        QJsonArray answered;
        // A device belongs to this adapter when its AdapterIP, as text, equals the probe address;
        // a device whose adapter sent no recorded probe appears only under devices.
        for (const DEV_INFO& d : devices) {
            if (AddrToText(d.AdapterIP) == p.address)
                answered.append(MacToText(d.DevMAC));
        }
        adapters.append(QJsonObject{
            {QStringLiteral("address"), p.address},
            {QStringLiteral("mask"), p.mask},
            {QStringLiteral("mac"), p.mac},
            {QStringLiteral("interface"), p.interfaceName},
            {QStringLiteral("probes"), copies},
            {QStringLiteral("answered"), answered},
        });
    }
    return QJsonObject{{QStringLiteral("devices"), devs}, {QStringLiteral("adapters"), adapters}};
}

QString deviceText(const DEV_INFO& dev)
{
    return QStringLiteral("%1  %2  %3 (via %4)")
        .arg(AnsiToText(RecordText(dev.DevName)), MacToText(dev.DevMAC), AddrToText(dev.DevIP), AddrToText(dev.AdapterIP));
}

QString discoveryText(const QList<DEV_INFO>& devices, const QList<ProbeCopy>& probes)
{
    QString out;
    if (devices.isEmpty()) {
        out += QStringLiteral("No device answered.\n");
    } else {
        // The name column starts at 4, the width of NAME, and widens to the longest recorded name;
        // 17 fits a colon-separated MAC and 15 fits 255.255.255.255.
        int nameWidth = 4;
        for (const DEV_INFO& d : devices)
            nameWidth = std::max(nameWidth, int(RecordText(d.DevName).size()));
        out += QStringLiteral("%1  %2  %3  %4\n")
                   .arg(QStringLiteral("NAME").leftJustified(nameWidth), QStringLiteral("MAC").leftJustified(17),
                        QStringLiteral("DEVICE IP").leftJustified(15), QStringLiteral("ADAPTER"));
        for (const DEV_INFO& d : devices) {
            out += QStringLiteral("%1  %2  %3  %4/%5\n")
                       .arg(AnsiToText(RecordText(d.DevName)).leftJustified(nameWidth), MacToText(d.DevMAC),
                            AddrToText(d.DevIP).leftJustified(15), AddrToText(d.AdapterIP), AddrToText(d.AdapterMask));
        }
    }
    out += QStringLiteral("Probes:\n");
    QStringList seen;
    // Same grouping by address as discoveryJson, but listing name and MAC of each answering device
    // instead of a copy count.
    for (const ProbeCopy& p : probes) {
        if (seen.contains(p.address))
            continue;
        seen.append(p.address);
        QStringList answered;
        for (const DEV_INFO& d : devices) {
            if (AddrToText(d.AdapterIP) == p.address)
                answered.append(QStringLiteral("%1 (%2)").arg(AnsiToText(RecordText(d.DevName)), MacToText(d.DevMAC)));
        }
        // An empty interface name prints as ? so the line keeps its shape.
        out += QStringLiteral("  from %1/%2 on %3 (%4): %5\n")
                   .arg(p.address, p.mask, p.interfaceName.isEmpty() ? QStringLiteral("?") : p.interfaceName, p.mac,
                        answered.isEmpty() ? QStringLiteral("no device recorded") : answered.join(QStringLiteral(", ")));
    }
    if (probes.isEmpty())
        out += QStringLiteral("  none sent\n");
    return out;
}

QString configText(const IP_CONFIG& ip, const WL_CONFIG& wl)
{
    // Display texts in value order, so displayName can index them the way enumName indexes the
    // JSON names.
    const QStringList security{GlobalVar.SecurityNone, GlobalVar.SecurityWEP, GlobalVar.SecurityWPAPSK};
    const QStringList auth{GlobalVar.AuthenOpen, GlobalVar.AuthenShared, GlobalVar.AuthenAuto};
    const QStringList wpaMode{GlobalVar.WPA_WPA, GlobalVar.WPA_WPA2, GlobalVar.WPA_WPAAuto};
    const QStringList cipher{GlobalVar.CipherTKIP, GlobalVar.CipherAES, GlobalVar.CipherAuto};
    QString out;
    // In DHCP mode the stored address, mask and gateway are still printed, labelled as the last
    // address.
    if (ip.IP_MODE)
        out += QStringLiteral("LAN       obtained automatically (last address %1, mask %2, gateway %3)\n")
                   .arg(AddrToText(ip.LAN_IP), AddrToText(ip.LAN_NETMASK), AddrToText(ip.LAN_GATEWAY));
    else
        out += QStringLiteral("LAN       static %1, mask %2, gateway %3\n")
                   .arg(AddrToText(ip.LAN_IP), AddrToText(ip.LAN_NETMASK), AddrToText(ip.LAN_GATEWAY));
    QStringList channels;
    for (int c : channelList(wl))
        channels.append(QString::number(c));
    out += QStringLiteral("SSID      %1\n").arg(AnsiToText(RecordText(wl.WL_SSID)));
    // A standard channel of 0 prints as auto and an empty channel list as -.
    out += QStringLiteral("Channel   %1 (extension %2; available %3)\n")
               .arg(wl.WL_STD_CH ? QString::number(wl.WL_STD_CH) : QStringLiteral("auto"))
               .arg(wl.WL_EXT_CH)
               .arg(channels.isEmpty() ? QStringLiteral("-") : channels.join(QLatin1Char(' ')));
    out += QStringLiteral("Security  %1").arg(displayName(wl.WL_SECURITY_MODE, security));
    // Only WEP and WPA-PSK add details after the mode name: key length and authentication for WEP,
    // WPA mode and cipher for WPA-PSK.
    if (wl.WL_SECURITY_MODE == SECURITY_WEP)
        out += QStringLiteral(", %1, authentication %2").arg(wl.WL_WEPKEY_LEN == 1 ? GlobalVar.WEP128 : GlobalVar.WEP64,
                                                             displayName(wl.WL_AUTH_MODE, auth));
    else if (wl.WL_SECURITY_MODE == SECURITY_WPAPSK)
        out += QStringLiteral(", %1, cipher %2").arg(displayName(wl.WL_WPA_MODE, wpaMode), displayName(wl.WL_WPA_CIPHER, cipher));
    out += QLatin1Char('\n');
    out += QStringLiteral("WPS PIN   %1\n").arg(wpsPinText(wl.WL_WPS_PIN));
    return out;
}

