// Look-ups in a large settings file: start-up reads several hundred keys, so a look-up must not
// parse the file again while it is unchanged. Timed against a hash table of the same keys in the
// same run; fails only if the file is parsed more than once for unchanged contents or a key is
// missed (CTest runs it for that).

#include "app/core/Uthreadini.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSections = 50, kKeysPerSection = 100; // 5,000 keys
constexpr int kLookups = 2000;

// Nanoseconds for all the look-ups, the best of several rounds.
double bestRound(const std::function<qint64()>& round, qint64& found)
{
    double best = 1e18;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        found = round();
        best = std::min(best, double(clock.nsecsElapsed()));
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QByteArray text;
    QHash<QString, QString> table;
    for (int s = 0; s < kSections; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < kKeysPerSection; ++k) {
            const QByteArray value = "value " + QByteArray::number(s * kKeysPerSection + k);
            text += "Key" + QByteArray::number(k) + " = \"" + value + "\"\r\n";
            table.insert(QStringLiteral("section%1\nkey%2").arg(s).arg(k), QString::fromLatin1(value));
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return 2;
    f.close();

    CThreadIni ini(path);
    qint64 found = 0, foundInTable = 0;
    // Names are asked in another case than the file's, as the program's code does.
    const double iniNs = bestRound(
        [&] {
            qint64 n = 0;
            for (int i = 0; i < kLookups; ++i) {
                const int s = (i * 7) % kSections, k = (i * 13) % kKeysPerSection;
                n += ini.ReadString(QStringLiteral("SECTION%1").arg(s), QStringLiteral("key%1").arg(k), QString()).isEmpty() ? 0 : 1;
            }
            return n;
        },
        found);
    const double tableNs = bestRound(
        [&] {
            qint64 n = 0;
            for (int i = 0; i < kLookups; ++i) {
                const int s = (i * 7) % kSections, k = (i * 13) % kKeysPerSection;
                n += table.value(QStringLiteral("SECTION%1\nkey%2").arg(s).arg(k).toLower()).isEmpty() ? 0 : 1;
            }
            return n;
        },
        foundInTable);
    TIniFile* reader = ini.Lock();
    const int parses = reader->parseCount();
    ini.Unlock();

    std::printf("## Settings look-ups\n\n");
    std::printf("%d look-ups in a settings file of %d keys (%lld bytes), names in another case than the file's; the best "
                "of 5 rounds. Reference: the same names looked up in a hash table of the same keys, lower-cased, in the "
                "same run.\n\n",
                kLookups, kSections * kKeysPerSection, static_cast<long long>(text.size()));
    std::printf("| figure | goal | measured | reference | ratio | command |\n|---|---|---|---|---|---|\n");
    std::printf("| one look-up (`CThreadIni::ReadString`) | no parse per look-up | %.2f us | %.2f us (hash table) | %.1fx | "
                "`build/bench/bench_settings` |\n",
                iniNs / 1e3 / kLookups, tableNs / 1e3 / kLookups, iniNs / tableNs);
    std::printf("| times the file was parsed for %d look-ups | 1 | %d | 1 | %.0fx | the reader's parse count |\n\n", 5 * kLookups, parses,
                double(parses));
    if (found != kLookups || foundInTable != kLookups || parses != 1) {
        std::printf("FAIL: every key must be found and the file parsed once\n\n");
        return 1;
    }
    return 0;
}
