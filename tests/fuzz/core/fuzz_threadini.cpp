// The settings reader over arbitrary bytes: the input is written as the settings file, parsed, and
// looked up under the section and key names found in it (and a few fixed ones). The answers must
// agree with one another: a value that exists ignores the default, a missing one gives it back, an
// existing value lies in an existing section, numbers and switches follow the text, names match
// without regard to case, values are at most 2047 characters, and look-ups never parse again.

#include "app/core/Uthreadini.h"
#include "app/core/Uutility.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& section, const QString& key)
{
    std::fprintf(stderr, "FAIL %s: [%s] %s\n", what, section.toUtf8().constData(), key.toUtf8().constData());
    std::abort();
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Section and key names as the file seems to hold them: a rough reading is enough, the reader's
// answers are checked against one another, not against this.
void namesOf(const QByteArray& bytes, QStringList& sections, QStringList& keys)
{
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) {
            const qsizetype close = t.lastIndexOf(']');
            sections.append(AnsiToText(t.mid(1, close > 0 ? close - 1 : -1)));
        } else {
            const qsizetype eq = t.indexOf('=');
            if (eq >= 0)
                keys.append(AnsiToText(t.left(eq)));
        }
        if (sections.size() > 8 && keys.size() > 8)
            break;
    }
    sections.append({QStringLiteral("Product"), QString(), QStringLiteral(" Message ")});
    keys.append({QStringLiteral("ShortName"), QString(), QStringLiteral("k")});
    sections = sections.mid(0, 10);
    keys = keys.mid(0, 10);
}

void check(TIniFile& ini, const QString& section, const QString& key)
{
    const QString d1 = QStringLiteral("\x01one"), d2 = QStringLiteral("\x02two");
    const QString v1 = ini.ReadString(section, key, d1);
    const QString v2 = ini.ReadString(section, key, d2);
    const bool exists = ini.ValueExists(section, key);
    if (exists) {
        if (v1 != v2)
            fail("an existing value depends on the default", section, key);
        if (v1.size() > TIniFile::MaxValueLength)
            fail("value longer than 2047 characters", section, key);
        if (!ini.SectionExists(section))
            fail("value in a section that does not exist", section, key);
    } else if (v1 != d1 || v2 != d2) {
        fail("a missing value does not give the default", section, key);
    }
    qint32 parsed = 0;
    const bool isNumber = exists && TextToInt(v1, parsed);
    const qint32 i1 = ini.ReadInteger(section, key, 7), i2 = ini.ReadInteger(section, key, 8);
    if (isNumber ? (i1 != parsed || i2 != parsed) : (i1 != 7 || i2 != 8))
        fail("number does not follow the text", section, key);
    if (ini.ReadBool(section, key, true) != (isNumber ? parsed != 0 : true) || ini.ReadBool(section, key, false) != (isNumber && parsed != 0))
        fail("switch does not follow the number", section, key);
    if (isAscii(section) && isAscii(key)) {
        if (ini.ReadString(section.toUpper(), key.toLower(), d1) != v1 || ini.ReadString(section.toLower(), key.toUpper(), d1) != v1)
            fail("names do not match without regard to case", section, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_threadini";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QLMSetup.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
    }
    CThreadIni threadIni(path);
    TIniFile* ini = threadIni.Lock();
    QStringList sections, keys;
    namesOf(bytes, sections, keys);
    for (const QString& s : sections)
        for (const QString& k : keys)
            check(*ini, s, k);
    if (ini->parseCount() != 1)
        fail("the unchanged file was parsed again", QString(), QString());
    threadIni.Unlock();
    return 0;
}
