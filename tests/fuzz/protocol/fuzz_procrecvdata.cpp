// Feeds malformed datagrams through the engine's receive path: a corpus of well-formed replies and
// events, each mutated many times with a seeded generator (so every run is the same), with the
// engine's state shuffled between datagrams. Each datagram sits at the very end of a readable
// region followed by an inaccessible page, so reading or writing one byte past it stops the
// program; built with the address sanitizer where the compiler has it, the record fields are
// watched too. Exit code 0 means every iteration passed.
//
//   fuzz_procrecvdata [iterations] [seed] [extra corpus files...]
//
// Built with clang and QLM_LIBFUZZER, the same body serves as a libFuzzer target instead.

#include "tests/common/GoldenPackets.h"
#include "app/core/Udebug.h"
#include "protocol/Uformudp.h"
#include "protocol/Uiphelp.h"
#include "app/core/Umessages.h"
#include "protocol/Upacket.h"
#include "protocol/Urc4encry.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int MAX_DATAGRAM = PACKET_HEADER_LEN + 0xFFFF;
const QByteArray DEV_MAC = QByteArray::fromHex("00aabbccddee");
const QByteArray PASSWORDS[] = {"qovex", "", "a much longer password than usual"};

class FakeAdapters : public IAdapterSource
{
public:
    bool adapters(QList<ADAPTER_INFO>& list) override
    {
        ADAPTER_INFO a;
        const quint8 mac[6] = {0x02, 0, 0, 0, 0, 1};
        std::memcpy(a.Address, mac, 6);
        a.Description = QStringLiteral("fuzz0");
        a.IpAddressList.append({0xC0A8000A, 0xFFFFFF00});
        list = {a};
        return true;
    }
};

// A readable and writable window whose last byte is followed by a page that cannot be touched.
class GuardedBuffer
{
public:
    GuardedBuffer()
    {
        m_page = size_t(::sysconf(_SC_PAGESIZE));
        m_data = (MAX_DATAGRAM + m_page - 1) / m_page * m_page;
        void* p = ::mmap(nullptr, m_data + m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            std::perror("mmap");
            std::exit(2);
        }
        m_base = static_cast<quint8*>(p);
        ::mprotect(m_base + m_data, m_page, PROT_NONE);
    }
    ~GuardedBuffer() { ::munmap(m_base, m_data + m_page); }

    // The datagram copied so that its last byte is the last accessible one.
    quint8* place(const QByteArray& datagram)
    {
        quint8* start = m_base + m_data - size_t(datagram.size());
        if (!datagram.isEmpty())
            std::memcpy(start, datagram.constData(), size_t(datagram.size()));
        return start;
    }

private:
    size_t m_page = 0;
    size_t m_data = 0;
    quint8* m_base = nullptr;
};

QByteArray tlv(quint8 type, const QByteArray& value)
{
    return QByteArray(1, char(type)) + QByteArray(1, char(value.size())) + value;
}

QByteArray packet(quint8 opcode, const QByteArray& payload, const QByteArray& mac = DEV_MAC)
{
    return Golden::plainPacket(opcode, mac, payload);
}

// Well-formed replies and events of every kind: the starting points of the mutations.
[[maybe_unused]] QList<QByteArray> corpus()
{
    const QByteArray b1 = QByteArray::fromHex("01");
    const QByteArray ip = QByteArray::fromHex("c0a80032");
    return {
        packet(OPCODE_DISCOVER, tlv(TLVTYPE_DEV_NAME, "QLM-205WX")),
        packet(OPCODE_DISCOVER, {}),
        packet(OPCODE_LOGIN, tlv(TLVTYPE_OTHER_RESULT, b1) + tlv(TLVTYPE_OTHER_PORT, QByteArray::fromHex("1770"))),
        packet(OPCODE_LOGOUT, tlv(TLVTYPE_OTHER_RESULT, b1)),
        packet(OPCODE_GET_CONFIG,
               tlv(TLVTYPE_IP_MODE, b1) + tlv(TLVTYPE_LAN_IP, ip) + tlv(TLVTYPE_LAN_NETMASK, ip) + tlv(TLVTYPE_LAN_GATEWAY, ip)
                   + tlv(TLVTYPE_WL_SSID, "wireless") + tlv(TLVTYPE_WL_CH_LIST, QByteArray::fromHex("0102030405060708090a0b"))
                   + tlv(TLVTYPE_WL_EXT_CH, b1) + tlv(TLVTYPE_WL_STD_CH, b1) + tlv(TLVTYPE_WL_SECURITY_MODE, b1)
                   + tlv(TLVTYPE_WL_AUTH_MODE, b1) + tlv(TLVTYPE_WL_WEPKEY_LEN, b1) + tlv(TLVTYPE_WL_WEPKEY_INDEX, b1)
                   + tlv(TLVTYPE_WL_WPA_MODE, b1) + tlv(TLVTYPE_WL_WPA_CIPHER, b1) + tlv(TLVTYPE_WL_WPS_PIN, ip)),
        packet(OPCODE_GET_CONFIG, tlv(TLVTYPE_WL_SSID, QByteArray(255, 'S')) + tlv(TLVTYPE_WL_CH_LIST, QByteArray(255, '\x0b'))),
        packet(OPCODE_SET_CONFIG, tlv(TLVTYPE_OTHER_RESULT, b1)),
        packet(OPCODE_EVENT, tlv(TLVTYPE_OTHER_WPS_STATUS, QByteArray::fromHex("00000003"))
                                 + tlv(TLVTYPE_OTHER_CONNECTTIMEOUT, {}) + tlv(0x42, "x")),
    };
}

class Mutator
{
public:
    explicit Mutator(quint32 seed)
        : m_rng(seed)
    {
    }

    int below(int n) { return n <= 1 ? 0 : int(m_rng() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }

    QByteArray mutate(QByteArray d)
    {
        const int rounds = 1 + below(6);
        for (int r = 0; r < rounds; ++r) {
            switch (below(9)) {
            case 0: // flip a bit
                if (!d.isEmpty())
                    d[below(int(d.size()))] ^= char(1 << below(8));
                break;
            case 1: // any byte, any value
                if (!d.isEmpty())
                    d[below(int(d.size()))] = char(below(256));
                break;
            case 2: // cut
                d.truncate(below(int(d.size()) + 1));
                break;
            case 3: // grow with noise
                for (int n = below(64); n > 0; --n)
                    d.append(char(below(256)));
                break;
            case 4: // a record of any type and length, claimed or real
                d.append(char(below(256))).append(char(below(256)));
                for (int n = below(300); n > 0; --n)
                    d.append(char(below(256)));
                break;
            case 5: // any operation code
                if (d.size() > PACKET_OFS_OPCODE)
                    d[PACKET_OFS_OPCODE] = char(chance(80) ? below(8) : below(256));
                break;
            case 6: // a record length byte at any place behind the header
                if (d.size() > PACKET_HEADER_LEN + 1)
                    d[PACKET_HEADER_LEN + 1 + below(int(d.size()) - PACKET_HEADER_LEN - 1)] = char(chance(50) ? 0xFF : below(8));
                break;
            case 7: // a huge datagram
                if (chance(1))
                    d.append(QByteArray(below(MAX_DATAGRAM - int(d.size()) + 1), char(below(256))));
                break;
            default: // a wrong payload length
                if (d.size() >= PACKET_HEADER_LEN)
                    PutBE16(reinterpret_cast<quint8*>(d.data()) + PACKET_OFS_LENGTH, quint16(m_rng()));
                break;
            }
        }
        if (d.size() > MAX_DATAGRAM)
            d.truncate(MAX_DATAGRAM);
        // Mostly let the datagram through the length checks so the record walk is exercised.
        if (d.size() >= PACKET_HEADER_LEN && chance(85))
            PutBE16(reinterpret_cast<quint8*>(d.data()) + PACKET_OFS_LENGTH, quint16(d.size() - PACKET_HEADER_LEN));
        if (d.size() >= PACKET_HEADER_LEN && chance(90)) {
            std::memcpy(d.data(), PACKET_MAGIC, PACKET_MAGIC_LEN);
            d[PACKET_OFS_VERSION] = char(PACKET_VERSION);
        }
        return d;
    }

    std::mt19937 m_rng;
};

template <size_t N>
bool terminated(const char (&field)[N])
{
    return std::memchr(field, 0, N) != nullptr;
}

void fail(const char* what, long iteration)
{
    std::fprintf(stderr, "FAIL at iteration %ld: %s\n", iteration, what);
    std::exit(1);
}

// The engine's state must stay within its meaning whatever arrives.
void checkInvariants(const TFormUDP& engine, long iteration)
{
    if (engine.PendingReq < REQ_NONE || engine.PendingReq > REQ_WPS_PIN)
        fail("pending request out of range", iteration);
    for (const DEV_INFO& d : engine.DevList) {
        if (!terminated(d.DevName))
            fail("device name without terminator", iteration);
    }
    if (!terminated(GlobalVar.CurWlConfig.WL_SSID))
        fail("SSID without terminator", iteration);
    if (!std::memchr(GlobalVar.CurWlConfig.WL_CH_LIST, 0, sizeof GlobalVar.CurWlConfig.WL_CH_LIST))
        fail("channel list without terminator", iteration);
    if (GlobalVar.CurIPConfig.IP_MODE != 0 && GlobalVar.CurIPConfig.IP_MODE != 1)
        fail("IP mode out of range", iteration);
}

struct Harness
{
    Harness()
    {
        CIPHelp::setSource(&adapters);
        SetMainWindow(nullptr); // nothing to post to: results are dropped, not queued
        std::memcpy(GlobalVar.CurDevice.DevMAC, DEV_MAC.constData(), 6);
        engine = std::make_unique<TFormUDP>();
        socket = new CUDPSocket;
        const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        std::memcpy(socket->MAC, mac, 6);
        socket->LocalIP = QStringLiteral("192.168.0.10");
        socket->LocalMask = QStringLiteral("255.255.255.0");
        engine->SocketList.append(socket);
    }

    void feed(const QByteArray& datagram, Mutator* state)
    {
        if (state) {
            engine->PendingReq = state->below(REQ_WPS_PIN + 1);
            if (state->chance(50))
                std::memset(engine->DevMACFilter, 0xFF, 6);
            else
                std::memcpy(engine->DevMACFilter, DEV_MAC.constData(), 6);
            GlobalVar.Password = QString::fromLatin1(PASSWORDS[state->below(3)]);
        }
        if (engine->DevList.size() > 64)
            engine->ClearDevices();
        quint8* at = buffer.place(datagram);
        engine->ProcRecvData(at, int(datagram.size()), socket, 5432, QStringLiteral("192.168.0.20"));
        engine->TimerWait.stop();
    }

    FakeAdapters adapters;
    GuardedBuffer buffer;
    std::unique_ptr<TFormUDP> engine;
    CUDPSocket* socket = nullptr;
};

} // namespace

#ifdef QLM_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Harness harness;
    if (size > size_t(MAX_DATAGRAM))
        return 0;
    harness.engine->PendingReq = size ? data[0] % (REQ_WPS_PIN + 1) : 0;
    harness.feed(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), nullptr);
    checkInvariants(*harness.engine, 0);
    return 0;
}

#else

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    QList<QByteArray> seeds = corpus();
    for (int i = 3; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (f.open(QIODevice::ReadOnly))
            seeds.append(f.read(MAX_DATAGRAM));
    }

    Harness harness;
    Mutator mutator(seed);
    // The corpus as it is, then mutations of it.
    for (const QByteArray& s : seeds) {
        harness.feed(s, &mutator);
        checkInvariants(*harness.engine, -1);
    }
    for (long i = 0; i < iterations; ++i) {
        harness.feed(mutator.mutate(seeds[mutator.below(int(seeds.size()))]), &mutator);
        checkInvariants(*harness.engine, i);
    }
    std::printf("%ld passed, 0 failed\n", iterations + long(seeds.size()));
    return 0;
}

#endif
