/*
 * Conversions between texts and MAC addresses, integers, integer lists, IPv4 addresses and
 * Windows-1252 bytes, plus a wait that keeps the event loop running. TextToMac and ParseIntList
 * rest on IsHexText and TextToInt. AnsiToText and TextToAnsi share one table for the 0x80..0x9F
 * range and treat every other byte as Latin-1.
 */
#include "app/core/Uutility.h"

#include "app/core/Utiming.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>

QString MacToText(const quint8* mac)
{
    // mac must point at six bytes. The buffer holds 17 characters and the terminating zero, and
    // only the 17 are returned.
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return QString::fromLatin1(buf, 17);
}

bool TextToMac(const QString& text, quint8* mac)
{
    const QString t = text.trimmed();
    // Six pairs and five separators make 17 characters.
    if (t.size() != 17)
        return false;
    quint8 out[6];
    for (int i = 0; i < 6; ++i) {
        const QString pair = t.mid(i * 3, 2);
        if (pair.size() != 2 || !IsHexText(pair))
            return false;
        // Each separator is checked on its own, so colons and hyphens may be mixed in one address.
        if (i < 5 && t[i * 3 + 2] != QLatin1Char(':') && t[i * 3 + 2] != QLatin1Char('-'))
            return false;
        out[i] = quint8(pair.toUInt(nullptr, 16));
    }
    // Copied only once all six pairs pass, so a failure leaves mac untouched.
    std::memcpy(mac, out, 6);
    return true;
}

bool IsHexText(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex)
            return false;
    }
    return true;
}

bool TextToInt(const QString& text, qint32& value)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // The sign comes before the base prefix: "-$10" gives -16, while "$-10" fails because '-' is
    // no digit.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == QLatin1Char('0') && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    // The 64-bit magnitude is checked after every digit, so a long run of digits fails before it
    // can overflow.
    quint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        const ushort u = t[i].unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    if (base == 10) {
        // A negative decimal may reach 2^31: "-2147483648" is accepted, but "2147483648" fails.
        if (negative ? magnitude > 0x80000000ull : magnitude > 0x7FFFFFFFull)
            return false;
        value = negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
    } else {
        // Hexadecimal covers the whole 32 bits, as the settings of the home platform do.
        // Negated in unsigned arithmetic: "-0x80000000" is the smallest integer, not an overflow.
        const quint32 bits = quint32(magnitude);
        // The bits are taken as they are, so "0xFFFFFFFF" gives -1.
        value = qint32(negative ? 0u - bits : bits);
    }
    return true;
}

int ParseIntList(const QString& text, qint32* values, int capacity)
{
    // Blanks are the control codes 1 to 32. A zero character is no blank and ends the list at the
    // loop below.
    auto isBlank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    const int n = text.size();
    int p = 0;
    int count = 0;
    // Every integer is counted, even past capacity; values may be null so that the call only
    // counts.
    auto take = [&](const QString& item) {
        qint32 v;
        if (!TextToInt(item, v))
            return;
        if (values && count < capacity)
            values[count] = v;
        ++count;
    };
    while (p < n && isBlank(text[p]))
        ++p;
    while (p < n && text[p].unicode() != 0) {
        QString item;
        // Inside quotes a doubled quote stands for one quote, and a quote without its closing
        // partner runs to the end of the text.
        if (text[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < n && text[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            // An unquoted item ends at a comma, a blank or any control code, the zero character
            // included.
            while (p < n && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                item += text[p++];
        }
        take(item);
        while (p < n && isBlank(text[p]))
            ++p;
        // One comma and the blanks after it are skipped. In "1, ,2" the empty item between the
        // commas fails TextToInt and is dropped, so the count is 2.
        if (p < n && text[p] == QLatin1Char(',')) {
            do
                ++p;
            while (p < n && isBlank(text[p]));
        }
    }
    return count;
}

QString IPToText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

quint32 TextToIP(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Empty parts are kept by the split, so "1..2.3" fails at the empty part.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0xFFFFFFFFu;
    quint32 address = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return 0xFFFFFFFFu;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0xFFFFFFFFu;
        }
        // At most three digits, so toUInt cannot overflow; "256" is then refused as above 255.
        const uint value = part.toUInt();
        if (value > 255)
            return 0xFFFFFFFFu;
        address = (address << 8) | value;
    }
    return address;
}

QString& PadWithSpaces(QString& text)
{
    if (text.isEmpty())
        return text;
    // A text of one blank is left as it is, since it already begins and ends with one.
    if (text.front() != QLatin1Char(' '))
        text.prepend(QLatin1Char(' '));
    if (text.back() != QLatin1Char(' '))
        text.append(QLatin1Char(' '));
    return text;
}

bool WaitPumping(quint32 milliseconds)
{
    // Returns true in every case; with zero time or no application object it returns without
    // waiting.
    if (milliseconds == 0 || !QCoreApplication::instance())
        return true;
    // The wait is over only when the tick count says so: a timer may end its run a little early.
    const qint64 start = Timing::tickCount();
    // Each pass arms a fresh timer for the time still left. If a 100 ms wait ends its loop after
    // 97 ms, the next pass waits 3 ms more.
    for (qint64 passed = 0; passed < qint64(milliseconds); passed = Timing::tickCount() - start) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        Timing::setInterval(timer, qint64(milliseconds) - passed);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start();
        // A nested loop, so other timers, sockets and posted events are handled during the wait.
        loop.exec(QEventLoop::AllEvents);
    }
    return true;
}

namespace {
// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1. Undefined codes map to
// themselves, as the system's conversion does.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString AnsiToText(const QByteArray& bytes)
{
    // One character per byte, so both texts have the same length.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // Bytes outside 0x80..0x9F map to the code point of the same value.
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray TextToAnsi(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = char(u);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kCp1252High[k] == u) {
                    b = char(0x80 + k);
                    break;
                }
            }
        }
        bytes[i] = b;
    }
    return bytes;
}
