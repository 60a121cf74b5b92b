// Look-ups in a large settings file: start-up reads several hundred keys, so a look-up must not
// parse the file again while it is unchanged.

#include "app/core/Uthreadini.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QByteArray text;
    constexpr int sections = 50, keysPerSection = 100; // 5,000 keys
    for (int s = 0; s < sections; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keysPerSection; ++k)
            text += "Key" + QByteArray::number(k) + " = \"value " + QByteArray::number(s * keysPerSection + k) + "\"\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return 2;
    f.close();

    CThreadIni ini(path);
    constexpr int lookups = 2000;
    QElapsedTimer clock;
    clock.start();
    qint64 found = 0;
    for (int i = 0; i < lookups; ++i) {
        const int s = (i * 7) % sections, k = (i * 13) % keysPerSection;
        const QString v = ini.ReadString(QStringLiteral("SECTION%1").arg(s), QStringLiteral("key%1").arg(k), QString());
        found += v.isEmpty() ? 0 : 1;
    }
    const qint64 ns = clock.nsecsElapsed();
    TIniFile* reader = ini.Lock();
    const int parses = reader->parseCount();
    ini.Unlock();

    std::printf("settings look-ups: %d in a file of %d keys (%lld bytes): %.3f ms in all, %.2f us each, "
                "%lld found, file parsed %d time(s)\n",
                lookups, sections * keysPerSection, static_cast<long long>(text.size()), ns / 1e6, ns / 1e3 / lookups,
                static_cast<long long>(found), parses);
    if (found != lookups || parses != 1) {
        std::printf("FAIL: every key must be found and the file parsed once\n");
        return 1;
    }
    return 0;
}
