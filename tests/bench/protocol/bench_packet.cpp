// The packet path per datagram: building a reply, enciphering its payload and the engine's parse
// of it, each against a memory copy of the same bytes timed in the same run. Two replies: the
// discovery reply (plain, name and MAC records; the engine records the device) and the
// configuration reply (enciphered, every settings record; the engine fills the current settings).
//
//   bench_packet [--check]
// --check: a few rounds, fails when the engine does not take the replies built here (CTest).

#include "app/core/Uglobalvar.h"
#include "app/core/Umessages.h"
#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"
#include "protocol/Uformudp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// kDeviceMac goes into the header and the MAC record of the replies built here; kPcMac becomes the
// engine's own MAC.
const quint8 kDeviceMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const quint8 kPcMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};

// Nanoseconds per call of `step`, the best of several batches (the least disturbed by the other
// work on the machine).
double nsPerCall(int calls, const std::function<void()>& step)
{
    // Each batch's time is divided by `calls`, and the smallest result is kept: 200,000 calls in
    // 40 ms give 200 ns.
    double best = 1e18;
    for (int batch = 0; batch < 7; ++batch) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < calls; ++i)
            step();
        best = std::min(best, double(clock.nsecsElapsed()) / calls);
    }
    return best;
}

// Returns the writer's total size, which is used as the packet's length everywhere below.
int buildDiscoverReply(quint8* packet, int capacity)
{
    PacketBuildHeader(packet, kDeviceMac, OPCODE_DISCOVER);
    CTlvWriter writer(packet, capacity);
    writer.addText(TLVTYPE_DEV_NAME, QByteArrayLiteral("QLM-205WX Office"));
    writer.add(TLVTYPE_DEV_MAC, kDeviceMac, 6);
    return writer.totalSize();
}

// Twelve records, the count the table row names.
int buildConfigReply(quint8* packet, int capacity)
{
    PacketBuildHeader(packet, kDeviceMac, OPCODE_GET_CONFIG);
    CTlvWriter writer(packet, capacity);
    writer.addByte(TLVTYPE_IP_MODE, 0);
    writer.addBE32(TLVTYPE_LAN_IP, 0xC0A80101);
    writer.addBE32(TLVTYPE_LAN_NETMASK, 0xFFFFFF00);
    writer.addBE32(TLVTYPE_LAN_GATEWAY, 0xC0A801FE);
    writer.addText(TLVTYPE_WL_SSID, QByteArrayLiteral("wireless-office"));
    static const quint8 channels[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    writer.add(TLVTYPE_WL_CH_LIST, channels, sizeof channels);
    writer.addByte(TLVTYPE_WL_STD_CH, 6);
    writer.addByte(TLVTYPE_WL_SECURITY_MODE, 2);
    writer.addByte(TLVTYPE_WL_AUTH_MODE, 0);
    writer.addByte(TLVTYPE_WL_WPA_MODE, 1);
    writer.addByte(TLVTYPE_WL_WPA_CIPHER, 1);
    writer.addText(TLVTYPE_WL_WPA_PSK, QByteArrayLiteral("a passphrase of some length"));
    return writer.totalSize();
}

void encipher(quint8* packet, int size)
{
    // Must equal GlobalVar.Password, set in main, for the engine's decipher to return the records.
    // Only the payload after the header is enciphered; the key schedule runs again on every call.
    static const QByteArray key = QByteArrayLiteral("admin");
    RC4Encrypt(reinterpret_cast<const quint8*>(key.constData()), int(key.size()), packet + PACKET_HEADER_LEN, size - PACKET_HEADER_LEN);
}

struct Row
{
    const char* figure;
    double ns;
    double copyNs;
    const char* command;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool check = app.arguments().contains(QStringLiteral("--check"));
    // A thousand calls per batch under --check, only to confirm the engine takes the replies.
    const int calls = check ? 1000 : 200000;

    GlobalVar.Password = QStringLiteral("admin");
    TFormUDP engine;
    std::memcpy(engine.OwnMAC, kPcMac, 6);
    std::memset(engine.DevMACFilter, 0xFF, 6);

    // packet is built into twice: the discovery reply is saved to wire, then the configuration
    // reply overwrites it and, once enciphered, is saved to configWire.
    alignas(16) quint8 packet[1024];
    alignas(16) quint8 wire[1024];
    alignas(16) quint8 copy[1024];
    // Every timed step adds a byte it produced to this volatile, so the work it times cannot be
    // left out.
    volatile quint8 sink = 0;

    const int discoverSize = buildDiscoverReply(packet, sizeof packet);
    std::memcpy(wire, packet, size_t(discoverSize));
    const int configSize = buildConfigReply(packet, sizeof packet);
    encipher(packet, configSize);
    std::vector<quint8> configWire(packet, packet + configSize);

    // The engine takes both replies built here, or the figures would time a refusal.
    engine.ClearDevices();
    // Each reply is handed to the engine with PendingReq set to the request it answers.
    engine.PendingReq = REQ_DISCOVER;
    // ProcRecvData is given copy, never wire or configWire, so every call starts from the same
    // bytes.
    std::memcpy(copy, wire, size_t(discoverSize));
    engine.ProcRecvData(copy, discoverSize, nullptr, UDP_DEVICE_PORT, QStringLiteral("192.168.1.1"));
    QList<DEV_INFO> found;
    engine.GetDevices(found);
    const bool discoverTaken = found.size() == 1 && std::strcmp(found[0].DevName, "QLM-205WX Office") == 0;
    engine.PendingReq = REQ_GET_CONFIG;
    std::memcpy(copy, configWire.data(), configWire.size());
    engine.ProcRecvData(copy, configSize, nullptr, UDP_DEVICE_PORT, QStringLiteral("192.168.1.1"));
    // Taken means at least 8 settings records were read and the LAN address arrived in the global
    // settings.
    const bool configTaken = engine.configRecordsRead() >= 8 && GlobalVar.CurIPConfig.LAN_IP == 0xC0A80101;

    // Only the size matters for the reference: both copies read from wire, even the
    // configuration-sized one.
    const auto copyOf = [&](int size) {
        return nsPerCall(calls, [&] {
            std::memcpy(copy, wire, size_t(size));
            sink = sink + copy[size - 1];
        });
    };
    const double discoverCopy = copyOf(discoverSize);
    const double configCopy = copyOf(configSize);

    std::vector<Row> rows;
    rows.push_back({"build a discovery reply", nsPerCall(calls, [&] { sink = sink + packet[buildDiscoverReply(packet, sizeof packet) - 1]; }),
                    discoverCopy, "header and records written with `PacketBuildHeader`, `CTlvWriter`"});
    rows.push_back({"parse a discovery reply (engine, device recorded)", nsPerCall(calls, [&] {
                        // The table is cleared on every call, so each parse records the device
                        // into an empty table.
                        engine.ClearDevices();
                        engine.PendingReq = REQ_DISCOVER;
                        std::memcpy(copy, wire, size_t(discoverSize));
                        engine.ProcRecvData(copy, discoverSize, nullptr, UDP_DEVICE_PORT, QStringLiteral("192.168.1.1"));
                    }),
                    discoverCopy, "`TFormUDP::ProcRecvData` into an empty table (the copy it needs included)"});
    rows.push_back({"build a configuration reply", nsPerCall(calls, [&] { sink = sink + packet[buildConfigReply(packet, sizeof packet) - 1]; }),
                    configCopy, "12 records with `CTlvWriter`"});
    rows.push_back({"encipher a configuration reply", nsPerCall(calls, [&] {
                        encipher(packet, configSize);
                        sink = sink + packet[configSize - 1];
                    }),
                    configCopy, "`RC4Encrypt` of the payload, keyed afresh as for every packet"});
    rows.push_back({"parse a configuration reply (engine: decipher, read records)", nsPerCall(calls, [&] {
                        engine.PendingReq = REQ_GET_CONFIG;
                        std::memcpy(copy, configWire.data(), configWire.size());
                        engine.ProcRecvData(copy, configSize, nullptr, UDP_DEVICE_PORT, QStringLiteral("192.168.1.1"));
                    }),
                    configCopy, "`TFormUDP::ProcRecvData` (the copy it needs included)"});

    std::printf("## Packet path\n\n");
    std::printf("Per datagram, the best of 7 batches of %d calls, each against `memcpy` of the same number of bytes "
                "(discovery reply %d bytes, configuration reply %d bytes) timed in the same run. No goal: the figures "
                "show where a datagram's time goes; no log file is open.\n\n",
                calls, discoverSize, configSize);
    std::printf("| figure | goal | measured | reference | ratio | command |\n|---|---|---|---|---|---|\n");
    // Ratios below 10 get one decimal and the others none: 3.46 prints "3.5x", 42.3 prints "42x".
    for (const Row& row : rows)
        std::printf("| %s | none | %.0f ns | %.1f ns (memcpy) | %.*fx | %s |\n", row.figure, row.ns, row.copyNs,
                    row.ns / row.copyNs < 10 ? 1 : 0, row.ns / row.copyNs,
                    row.command);
    std::printf("\n");
    // The table is still printed, then exit 1 reports which reply was refused.
    if (!discoverTaken || !configTaken) {
        std::printf("(%d settings records read) ", engine.configRecordsRead());
        std::printf("The engine refused a reply built here (discovery %s, configuration %s): the figures above time a refusal.\n\n",
                    discoverTaken ? "taken" : "refused", configTaken ? "taken" : "refused");
        return 1;
    }
    return 0;
}
