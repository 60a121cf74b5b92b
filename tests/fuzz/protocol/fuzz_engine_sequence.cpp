// The engine fed a sequence of steps, as a session sees them: requests sent through the engine's
// own operations (so the pending request, the filter and the port change as they really do),
// datagrams arriving while a request is pending, the wait running out, the password changing.
// Every input starts from a fresh engine; the engine's invariants are checked after every step.
//
// An input is a list of steps, each starting with one byte whose value modulo 8 is its kind:
//   0 request   one byte: low three bits pick discover, login, logout, get, set LAN, set wireless,
//               WPS push button or WPS PIN; 0x40 first copies the current records into the new
//               ones (as the wizard does before editing); 0x80 sends with wait 0.
//   1 time-out  the wait expires, if one is running.
//   2 password  one byte: which of three passwords the next steps use.
//   3 raw       two bytes of length (big-endian), then that many bytes: one datagram as it is.
//   4-7 reply   one byte of flags, two bytes of length, then that many payload bytes. The flags
//               give the operation code (low three bits), the sender (0x18: the chosen device,
//               another device, this PC's adapter, the engine's own MAC), 0x20 leaves the payload
//               unenciphered, 0x40 makes the header's payload length one too many.
// Datagrams are cut to the largest UDP size, 65,507 bytes.

#include "tests/common/GoldenPackets.h"
#include "tests/fuzz/protocol/EngineHarness.h"

#include <QCoreApplication>

using namespace FuzzEngine;

namespace {

class Cursor
{
public:
    Cursor(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool atEnd() const { return m_pos >= m_size; }
    quint8 byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    size_t length()
    {
        const size_t hi = byte();
        return (hi << 8) | byte();
    }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, m_size - std::min(m_pos, m_size));
        QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void request(TFormUDP& engine, quint8 b)
{
    if (b & 0x40) {
        GlobalVar.NewIPConfig = GlobalVar.CurIPConfig;
        GlobalVar.NewWlConfig = GlobalVar.CurWlConfig;
    }
    const int wait = (b & 0x80) ? 0 : 1000;
    switch (b & 0x07) {
    case 0: engine.SendDiscover(wait, false); break;
    case 1: engine.SendLogin(wait); break;
    case 2: engine.SendLogout(wait); break;
    case 3: engine.SendGetConfig(wait); break;
    case 4: engine.SendIPSetting(wait); break;
    case 5: engine.SendWlSetting(wait); break;
    case 6: engine.SendWPSPBC(wait); break;
    default: engine.SendWPSPIN(wait); break;
    }
}

QByteArray senderMac(const TFormUDP& engine, int which)
{
    switch (which) {
    case 0: return DEV_MAC;
    case 1: return OTHER_MAC;
    case 2: return ADAPTER_MAC;
    default: return QByteArray(reinterpret_cast<const char*>(engine.OwnMAC), 6);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_engine_sequence";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static Harness harness;
    harness.reset();
    TFormUDP& engine = *harness.engine;
    int password = 0;

    Cursor in(data, size);
    for (long step = 0; !in.atEnd(); ++step) {
        const quint8 kind = in.byte();
        switch (kind % 8) {
        case 0:
            request(engine, in.byte());
            break;
        case 1:
            if (engine.TimerWait.isActive())
                engine.TimerWaitTimer();
            break;
        case 2:
            password = in.byte() % 3;
            GlobalVar.Password = QString::fromLatin1(PASSWORDS[password]);
            break;
        case 3: {
            const QByteArray d = in.bytes(in.length());
            harness.deliver(d.constData(), size_t(d.size()));
            break;
        }
        default: {
            const quint8 flags = in.byte();
            const QByteArray payload = in.bytes(std::min(in.length(), size_t(MAX_DATAGRAM - PACKET_HEADER_LEN)));
            const quint8 opcode = flags & 0x07;
            const QByteArray body = (flags & 0x20) || opcode == OPCODE_DISCOVER ? payload : Golden::rc4(PASSWORDS[password], payload);
            const int claimed = int(payload.size()) + ((flags & 0x40) ? 1 : 0);
            const QByteArray d = Golden::plainPacket(opcode, senderMac(engine, (flags >> 3) & 0x03), body, claimed & 0xFFFF);
            harness.deliver(d.constData(), size_t(d.size()));
            break;
        }
        }
        checkInvariants(engine, step);
    }
    return 0;
}
