// Feeds malformed datagrams through the engine's receive path: a corpus of well-formed replies and
// events, each mutated many times with a seeded generator (so every run is the same), with the
// engine's state shuffled between datagrams. Each datagram sits at the very end of a readable
// region followed by an inaccessible page, so reading or writing one byte past it stops the
// program; built with the address sanitizer where the compiler has it, the record fields are
// watched too. Exit code 0 means every iteration passed.
//
//   fuzz_procrecvdata [iterations] [seed] [extra datagram files...]
//   fuzz_procrecvdata --replay <corpus folders or files...>
//
// The entry point LLVMFuzzerTestOneInput takes one state byte and then the datagram: the state
// byte picks the pending request, whether a session narrows the receive filter, the password,
// and whether the payload is enciphered under that password before it arrives (so the fuzzer
// writes the records the handlers read). The same entry point serves the corpus replay here and,
// built with clang and QLM_LIBFUZZER, the coverage-guided fuzzer.

#include "tests/common/GoldenPackets.h"
#include "tests/fuzz/common/FuzzReplay.h"
#include "tests/fuzz/protocol/EngineHarness.h"
#include "protocol/Urc4encry.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace FuzzEngine;

namespace {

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

// The state byte of an input: which request is pending, whether a session narrows the filter,
// the password, and whether the payload is enciphered before it arrives.
struct InputState
{
    int pending;
    bool sessionFilter;
    int password;
    bool encipher;
};

InputState decodeState(quint8 b)
{
    return {int(b & 0x0F) % (REQ_WPS_PIN + 1), (b & 0x10) != 0, int((b >> 5) & 0x03) % 3, (b & 0x80) != 0};
}

void feed(Harness& harness, const InputState& st, QByteArray datagram)
{
    TFormUDP& engine = *harness.engine;
    engine.PendingReq = st.pending;
    if (st.sessionFilter)
        std::memcpy(engine.DevMACFilter, DEV_MAC.constData(), 6);
    else
        std::memset(engine.DevMACFilter, 0xFF, 6);
    GlobalVar.Password = QString::fromLatin1(PASSWORDS[st.password]);
    if (st.encipher && datagram.size() > PACKET_HEADER_LEN && quint8(datagram[PACKET_OFS_OPCODE]) != OPCODE_DISCOVER)
        datagram = datagram.left(PACKET_HEADER_LEN) + Golden::rc4(PASSWORDS[st.password], datagram.mid(PACKET_HEADER_LEN));
    harness.deliver(datagram.constData(), size_t(datagram.size()));
    engine.TimerWait.stop();
}

Harness& harness()
{
    static Harness h;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_procrecvdata";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    if (size < 1 || size > size_t(MAX_DATAGRAM) + 1)
        return 0;
    Harness& h = harness();
    h.reset();
    feed(h, decodeState(data[0]), QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    checkInvariants(*h.engine, 0);
    return 0;
}

#ifndef QLM_LIBFUZZER

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--replay") == 0)
        return RunFuzzReplay(argc - 1, argv + 1);
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 1;
    QList<QByteArray> seeds = corpus();
    for (int i = 3; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (f.open(QIODevice::ReadOnly))
            seeds.append(f.read(MAX_DATAGRAM));
    }

    Harness& h = harness();
    Mutator mutator(seed);
    auto randomState = [&mutator] {
        return InputState{mutator.below(REQ_WPS_PIN + 1), mutator.chance(50), mutator.below(3), mutator.chance(50)};
    };
    // The corpus as it is, then mutations of it.
    for (const QByteArray& s : seeds) {
        feed(h, randomState(), s);
        checkInvariants(*h.engine, -1);
    }
    for (long i = 0; i < iterations; ++i) {
        feed(h, randomState(), mutator.mutate(seeds[mutator.below(int(seeds.size()))]));
        checkInvariants(*h.engine, i);
    }
    std::printf("%ld passed, 0 failed\n", iterations + long(seeds.size()));
    return 0;
}

#endif
