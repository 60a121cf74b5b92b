// The text parsers of the settings loaders and the pages over arbitrary bytes: the integer list of
// the layout loader, the settings' integer conversion, the address and MAC texts. The input is
// read as ANSI and as UTF-8 text; each parser must stay inside its output, agree with its own
// formatter, and read back every value its formatter writes (the first bytes give such a value).

#include "app/core/Uutility.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Aborting makes the fuzzer, or the replay, treat the input as a crash and keep it.
void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "FAIL %s: \"%s\"\n", what, text.toUtf8().constData());
    std::abort();
}

void checkInt(const QString& text)
{
    // The sentinel shows whether a failed conversion wrote to its output.
    qint32 v = 12345;
    if (TextToInt(text, v)) {
        qint32 again = 0;
        // Any accepted form must give the same value back from plain decimal text; for example,
        // text read as 16 must read as 16 again from "16".
        if (!TextToInt(QString::number(v), again) || again != v)
            fail("an integer read does not read back from its decimal text", text);
    } else if (v != 12345) {
        fail("a failed conversion changed its output", text);
    }
}

void checkList(const QString& text)
{
    // The small buffer has one extra slot at each end holding the canary, and the parser gets only
    // the four slots between them.
    constexpr int Capacity = 4;
    constexpr qint32 Canary = 0x5A5A5A5A;
    qint32 small[Capacity + 2];
    qint32 large[64];
    for (qint32& x : small)
        x = Canary;
    // The same text is parsed with capacities of 4, 64 and none. The returned count must be the
    // same each time, so it counts every value in the text, and a null buffer of size zero must
    // only count.
    const int countSmall = ParseIntList(text, small + 1, Capacity);
    const int countLarge = ParseIntList(text, large, 64);
    const int countNone = ParseIntList(text, nullptr, 0);
    if (small[0] != Canary || small[Capacity + 1] != Canary)
        fail("the list was written outside its capacity", text);
    if (countSmall != countLarge || countLarge != countNone || countLarge < 0)
        fail("the count depends on the capacity", text);
    // Only the slots both buffers hold are compared, at most four.
    for (int i = 0; i < std::min(countLarge, Capacity); ++i)
        if (small[i + 1] != large[i])
            fail("the values depend on the capacity", text);
}

void checkIP(const QString& text)
{
    const quint32 a = TextToIP(text);
    if (a != 0xFFFFFFFFu && !text.isEmpty() && TextToIP(IPToText(a)) != a)
        fail("an address read does not read back from its dotted text", text);
}

void checkMac(const QString& text)
{
    // Filled in advance so a refused text can be shown to have left the bytes untouched.
    quint8 mac[6] = {1, 2, 3, 4, 5, 6};
    const quint8 before[6] = {1, 2, 3, 4, 5, 6};
    if (TextToMac(text, mac)) {
        // The expected output is the input trimmed and upper-cased with dashes turned into colons;
        // for example, " 0a-1b-2c-3d-4e-5f" must format as "0A:1B:2C:3D:4E:5F".
        QString expected = text.trimmed().toUpper();
        expected.replace(QLatin1Char('-'), QLatin1Char(':'));
        if (MacToText(mac) != expected)
            fail("a MAC read does not match its text", text);
    } else if (std::memcmp(mac, before, 6) != 0) {
        fail("a refused MAC text changed the output", text);
    }
}

void checkText(const QString& text)
{
    checkInt(text);
    checkList(text);
    checkIP(text);
    checkMac(text);
    // Non-empty text must come back with a space at each end and at most two characters longer.
    QString padded = text;
    PadWithSpaces(padded);
    if (!text.isEmpty() && (!padded.startsWith(QLatin1Char(' ')) || !padded.endsWith(QLatin1Char(' ')) || padded.size() > text.size() + 2))
        fail("padding", text);
    if (IsHexText(text) && text.contains(QLatin1Char('g')))
        fail("hex text with a g", text);
}

// Values given by the input, written by the formatters, must read back exactly.
void checkFormatted(const uint8_t* data, size_t size)
{
    // Six bytes are needed for the MAC; the first four also serve as the integer and the address.
    if (size < 6)
        return;
    quint32 bits;
    std::memcpy(&bits, data, 4);
    // The same 32 bits read as signed; for example, bits FFFFFFFF give n = -1, and "0xffffffff"
    // must then also read as -1.
    const qint32 n = qint32(bits);
    qint32 v = 0;
    if (!TextToInt(QString::number(n), v) || v != n)
        fail("a decimal integer", QString::number(n));
    if (!TextToInt(QStringLiteral("0x") + QString::number(bits, 16), v) || v != n)
        fail("a hexadecimal integer", QString::number(bits, 16));
    if (!TextToInt(QStringLiteral("$") + QString::number(bits, 16).toUpper(), v) || v != n)
        fail("a $ hexadecimal integer", QString::number(bits, 16));
    // Mixes the separators the list must accept: a comma with a space, double quotes and a tab.
    // With bits 1 this gives "1, \"-2147483647\"\t0x1", the middle value having only its top bit
    // flipped.
    const QString list = QStringLiteral("%1, \"%2\"\t0x%3").arg(n).arg(qint32(bits ^ 0x80000000u)).arg(bits, 0, 16);
    qint32 values[3] = {};
    if (ParseIntList(list, values, 3) != 3 || values[0] != n || values[1] != qint32(bits ^ 0x80000000u) || values[2] != n)
        fail("an integer list", list);
    if (bits != 0xFFFFFFFFu && TextToIP(IPToText(bits)) != bits)
        fail("a dotted address", IPToText(bits));
    quint8 mac[6], back[6];
    // The MAC is taken from the first six bytes as they are, so any byte value is tested.
    std::memcpy(mac, data, 6);
    if (!TextToMac(MacToText(mac), back) || std::memcmp(mac, back, 6) != 0)
        fail("a MAC text", MacToText(mac));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes are checked twice, once read as ANSI text and once as UTF-8.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkText(AnsiToText(bytes));
    checkText(QString::fromUtf8(bytes));
    checkFormatted(data, size);
    return 0;
}
