// The settings reader against files that trip up naive INI parsers.

#include "app/core/Uthreadini.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

// A literal with embedded zero bytes, whole.
#define BYTES(literal) QByteArray(literal, int(sizeof(literal) - 1))

// Under the address sanitizer the heap is the sanitizer's, and the resident size also holds its
// shadow memory and the freed blocks it keeps back to catch late uses.
#if defined(__SANITIZE_ADDRESS__)
#define QLM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// QLM_ASAN is also set for compilers that report the sanitizer only through
// __has_feature(address_sanitizer), so the checks below need test just the one macro.
#define QLM_ASAN 1
#endif
#endif
#ifdef QLM_ASAN
// This is declared by hand so that heapInUse can ask the sanitizer's own allocator for its live
// byte count. It only exists when QLM_ASAN is set, so other builds need no sanitizer runtime.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
// The bytes an editor writes for "Unicode" text, the byte-order mark included in the text.
QByteArray utf16le(const char16_t* text)
{
    QByteArray bytes;
    for (const char16_t* p = text; *p; ++p)
        bytes.append(char(*p & 0xFF)).append(char(*p >> 8));
    return bytes;
}

// Bytes of the heap in use, small blocks and large mapped ones.
qint64 heapInUse()
{
#ifdef QLM_ASAN
    // The sanitizer replaces malloc, so mallinfo2 would not see its heap and the count has to come
    // from the sanitizer itself.
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks counts the bytes in use in the arena and hblkhd the bytes in mmap-served blocks.
    // Summing both counts a large buffer whichever way it was allocated.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

// Resident memory of the process now, and its high-water mark.
qint64 residentNow()
{
    // statm reports sizes in pages. Its second field is the resident page count, scaled here by
    // the page size. An unreadable file gives 0, and so does a missing field, because value(1)
    // then yields an empty array.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}
qint64 residentPeak()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is reported in kilobytes on Linux, hence the multiplication by 1024.
    return qint64(usage.ru_maxrss) * 1024;
}
} // namespace

// Each slot writes its input through write and reads it back through CThreadIni or TIniFile. The
// data-driven slots pair a _data function that builds rows with a body that fetches them.
class TestThreadIni : public QObject
{
    Q_OBJECT

private:
    // Every file written by write sits in this one directory, which lives as long as the test
    // object.
    QTemporaryDir m_dir;
    QString write(const QByteArray& bytes)
    {
        // The static counter gives each call a fresh name (s1.ini, s2.ini, ...), so no row ever
        // reads a file left by an earlier one. The open is not checked, and the path is returned
        // either way.
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("s%1.ini").arg(++n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // def matches the default that readString passes, so a row expecting def shows that the
        // look-up found nothing.
        const QString def = QStringLiteral("<default>");
        QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << "A" << "k" << "v";
        QTest::newRow("section and key case") << QByteArray("[Product]\nAppTitle=T\n") << "pRODUCT" << "apptitle" << "T";
        QTest::newRow("blanks around names and value") << QByteArray("  [ A ]  \n\t k \t=  two words \t\n") << "A" << "k" << "two words";
        QTest::newRow("double quotes") << QByteArray("[A]\nk=\" padded \"\n") << "A" << "k" << " padded ";
        QTest::newRow("single quotes") << QByteArray("[A]\nk='x'\n") << "A" << "k" << "x";
        QTest::newRow("unmatched quotes stay") << QByteArray("[A]\nk=\"x'\n") << "A" << "k" << "\"x'";
        QTest::newRow("lone quote stays") << QByteArray("[A]\nk=\"\n") << "A" << "k" << "\"";
        QTest::newRow("empty value is empty, not default") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
        QTest::newRow("empty quotes") << QByteArray("[A]\nk=\"\"\n") << "A" << "k" << "";
        QTest::newRow("comment line") << QByteArray("[A]\n;k=commented\nk=real\n") << "A" << "k" << "real";
        QTest::newRow("semicolon inside value kept") << QByteArray("[A]\nk=a;b\n") << "A" << "k" << "a;b";
        QTest::newRow("equals inside value kept") << QByteArray("[A]\nk=a=b\n") << "A" << "k" << "a=b";
        // The first k wins over the later K, because key names match regardless of case.
        QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nK=2\n") << "A" << "k" << "1";
        // "[a]" matches "A" regardless of case, yet only the first such section is searched, so
        // the k under [a] is never reached.
        QTest::newRow("first section wins") << QByteArray("[A]\nx=1\n[a]\nk=2\n") << "A" << "k" << def;
        QTest::newRow("CR LF") << QByteArray("[A]\r\nk=v\r\nj=w\r\n") << "A" << "j" << "w";
        QTest::newRow("no final line end") << QByteArray("[A]\nk=v") << "A" << "k" << "v";
        QTest::newRow("key before any section ignored") << QByteArray("k=v\n[A]\n") << "A" << "k" << def;
        QTest::newRow("line without equals ignored") << QByteArray("[A]\nk\nk=v\n") << "A" << "k" << "v";
        QTest::newRow("missing section") << QByteArray("[A]\nk=v\n") << "B" << "k" << def;
        QTest::newRow("missing key") << QByteArray("[A]\nk=v\n") << "A" << "j" << def;
        // Without a byte-order mark, the expected value shows bytes read in the Windows ANSI code
        // page, where 0xE9 is é and 0x80 is €.
        QTest::newRow("ANSI text") << QByteArray("[A]\nk=caf\xe9 \x80\n") << "A" << "k" << QString::fromUtf8("café €");
        QTest::newRow("empty file") << QByteArray() << "A" << "k" << def;
        // The only A header here has a zero byte inside its brackets, so no section A is found.
        QTest::newRow("binary file") << BYTES("\x00\xff[\x01\x02=\x00\n\xfe=\n[A\x00]\nk=v\x00w\n") << "A" << "k" << def;
        // The value "v\0w" reads as "v": a value ends at its first zero byte.
        QTest::newRow("binary with a readable section") << BYTES("\x00\x01\x02\n[A]\nk=v\x00w\n") << "A" << "k" << "v";

        // Headers as the profile functions see them.
        QTest::newRow("header without ] is no header, keys stay above")
            << QByteArray("[A]\nx=1\n[B\nk=v\n") << "A" << "k" << "v";
        // This is the same file as the previous row. "[B" lacks its closing bracket, so no section
        // B exists and k stays under A.
        QTest::newRow("header without ] opens no section") << QByteArray("[A]\nx=1\n[B\nk=v\n") << "B" << "k" << def;
        // A section name runs from the "[" to the last "]" on the line, so "[A]B]" names "A]B".
        QTest::newRow("name runs to the last ]") << QByteArray("[A]B]\nk=v\n") << "A]B" << "k" << "v";
        QTest::newRow("name is not cut at the first ]") << QByteArray("[A]B]\nk=v\n") << "A" << "k" << def;
        QTest::newRow("text after the last ] ignored") << QByteArray("[A] ; note\nk=v\n") << "A" << "k" << "v";
        // "[]" opens a section whose name is the empty string, which can be looked up as "".
        QTest::newRow("empty brackets name the empty section") << QByteArray("[]\nk=v\n") << "" << "k" << "v";

        // Files saved as Unicode by an editor.
        QTest::newRow("UTF-8 mark, first section") << QByteArray("\xEF\xBB\xBF[Product]\nAppTitle=T\n") << "Product" << "AppTitle" << "T";
        QTest::newRow("UTF-8 mark, text read as UTF-8")
            << QByteArray("\xEF\xBB\xBF[A]\nk=caf\xC3\xA9 \xE2\x82\xAC\n") << "A" << "k" << QString::fromUtf8("café €");
        // With the UTF-16LE mark the whole file is decoded as UTF-16. The CR LF line ends are
        // honoured and the € reaches the value intact.
        QTest::newRow("UTF-16LE mark") << utf16le(u"\uFEFF[Product]\r\nAppTitle=Setup \u20AC\r\n[B]\r\nk=v\r\n") << "Product"
                                       << "AppTitle" << QString::fromUtf8("Setup €");
        QTest::newRow("UTF-16LE mark, later section") << utf16le(u"\uFEFF[Product]\r\nAppTitle=Setup\r\n[B]\r\nk=v\r\n") << "B"
                                                      << "k" << "v";
        QTest::newRow("UTF-16LE mark, case of names") << utf16le(u"\uFEFF[Product]\nAppTitle=T\n") << "PRODUCT" << "apptitle" << "T";
    }

    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Every row gets its own file, handed to the reader by path.
        CThreadIni ini(write(file));
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
    }

    void longValueIsCutAt2047()
    {
        const QByteArray value(5000, 'x');
        // The 5000-character line is followed by "next" to show that the cut leaves no remainder
        // spilling into the following line.
        CThreadIni ini(write("[A]\nk=" + value + "\nnext=ok\n"));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()).size(), 2047);
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("next"), QString()), QStringLiteral("ok"));
    }

    void missingFileGivesDefaults()
    {
        // The file is never created, so every read returns the default it was given.
        CThreadIni ini(m_dir.filePath(QStringLiteral("absent.ini")));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("k"), true), true);
    }

    // Any value that is not a whole 32-bit number gives the integer default -7 and switches off.
    // So "yes", "true", trailing text and 99999999999 all read as off, and only a nonzero number
    // switches on.
    void integersAndSwitches_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("integer"); // with default -7
        QTest::addColumn<bool>("switchOn"); // with default false

        QTest::newRow("decimal") << QByteArray("42") << 42 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("negative") << QByteArray("-3") << -3 << true;
        QTest::newRow("hex 0x1") << QByteArray("0x1") << 1 << true;
        QTest::newRow("hex upper 0X1F") << QByteArray("0X1F") << 31 << true;
        QTest::newRow("hex 0x0") << QByteArray("0x0") << 0 << false;
        QTest::newRow("yes is not a number") << QByteArray("yes") << -7 << false;
        QTest::newRow("true is not a number") << QByteArray("true") << -7 << false;
        QTest::newRow("trailing text") << QByteArray("1abc") << -7 << false;
        QTest::newRow("empty") << QByteArray("") << -7 << false;
        // The quotes are stripped before the number is parsed.
        QTest::newRow("quoted number") << QByteArray("\"5\"") << 5 << true;
        QTest::newRow("too big") << QByteArray("99999999999") << -7 << false;
    }

    void integersAndSwitches()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, integer);
        QFETCH(bool, switchOn);
        // The empty row writes "v=", an empty value rather than a missing key.
        CThreadIni ini(write("[S]\nv=" + value + "\n"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("v"), -7), integer);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("v"), false), switchOn);
    }

    // parseCount reports how many times the file was parsed. Repeated reads of an unchanged file
    // must not parse it again.
    void changedFileIsReadAgainUnchangedIsNot()
    {
        const QString path = write("[A]\nk=1\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));
        for (int i = 0; i < 100; ++i)
            ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString());
        QCOMPARE(ini.parseCount(), 1);

        // Same size, rewritten at once: the change must still be seen.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Both texts are eight bytes long, so a size comparison alone would not reveal this
        // change.
        f.write("[A]\nk=2\n");
        f.close();
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("2"));
        QCOMPARE(ini.parseCount(), 2);

        QVERIFY(QFile::remove(path));
        // Once the file is removed, the reader falls back to the default instead of serving the
        // old parse.
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")), QStringLiteral("gone"));
    }

    void runSeesOneStateAndLaterLookUpsSeeChanges()
    {
        const QString path = write("[A]\nk=1\n");
        CThreadIni ini(path);
        const auto k = [&ini] { return ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")); };
        // A failed QVERIFY here returns only from the lambda, not from the test. The QFile closes
        // when f is destroyed, so the text is on disk before the next look-up.
        const auto rewrite = [&path](const QByteArray& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        {
            // While a CIniRun exists, look-ups see the state read at the run's first look-up, and
            // rewrites of the file are ignored until the run ends.
            CIniRun run(&ini);
            QCOMPARE(k(), QStringLiteral("1"));
            rewrite("[A]\nk=2\n");
            {
                // A nested run ending does not end the outer one.
                CIniRun inner(&ini);
                QCOMPARE(k(), QStringLiteral("1"));
            }
            QCOMPARE(k(), QStringLiteral("1"));
        }
        // Outside a run each look-up checks the file again.
        QCOMPARE(k(), QStringLiteral("2"));
        rewrite("[A]\nk=3\n");
        QCOMPARE(k(), QStringLiteral("3"));
        {
            // A new run sees a change made before it, at its first look-up.
            rewrite("[A]\nk=4\n");
            CIniRun run(&ini);
            QCOMPARE(k(), QStringLiteral("4"));
            QVERIFY(QFile::remove(path));
            // The removal happens inside the run, so the value read at the run's start still
            // holds.
            QCOMPARE(k(), QStringLiteral("4"));
        }
        QCOMPARE(k(), QStringLiteral("gone"));
    }

    void memoryStaysNearTheFileSize()
    {
        // Many small sections, as a generated or damaged file may hold: the reader's memory must
        // follow the file's size, not the number of sections.
        constexpr int sections = 200000;
        const QString path = m_dir.filePath(QStringLiteral("many.ini"));
        qint64 fileSize = 0;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray chunk;
            for (int i = 0; i < sections; ++i) {
                // Each section is about 15 to 25 bytes. The chunk is written once it passes 64
                // KiB, or at the last section, and fileSize sums the bytes actually written.
                chunk += "[S" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
                if (chunk.size() > 65536 || i == sections - 1) {
                    fileSize += f.write(chunk);
                    chunk.clear();
                }
            }
        }
        // Trimming returns freed heap to the system first, so the baseline reflects what is in use
        // rather than what earlier slots left behind.
        malloc_trim(0);
        const qint64 heapBefore = heapInUse();
        const qint64 residentBefore = residentNow();
        QElapsedTimer clock;
        clock.start();
        TIniFile ini(path);
        // The lower-case "s" and upper-case "K" reach the last section with names matched
        // regardless of case. S0 then checks the first section.
        QCOMPARE(ini.ReadString(QStringLiteral("s199999"), QStringLiteral("K"), QString()), QStringLiteral("199999"));
        QCOMPARE(ini.ReadString(QStringLiteral("S0"), QStringLiteral("k"), QString()), QStringLiteral("0"));
        QVERIFY(!ini.SectionExists(QStringLiteral("S200000")));
        // The reader is still alive here, so held is the memory it keeps, not just what it used
        // transiently.
        const qint64 held = heapInUse() - heapBefore;
        const qint64 peak = residentPeak() - residentBefore;
        qInfo("file %lld bytes, held %lld bytes, peak %lld bytes, %lld ms", fileSize, held, peak, clock.elapsed());
        QVERIFY2(held < 8 * fileSize, qPrintable(QStringLiteral("held %1 bytes for a file of %2").arg(held).arg(fileSize)));
#ifdef QLM_ASAN
        Q_UNUSED(peak);
        // QSKIP marks the slot as skipped even though the held-heap check above has already
        // passed.
        QSKIP("the resident size under the address sanitizer says nothing of the reader's peak; the held heap was checked");
#else
        QVERIFY2(peak < 8 * fileSize, qPrintable(QStringLiteral("peak %1 bytes for a file of %2").arg(peak).arg(fileSize)));
#endif
    }

    void lockIsReentrant()
    {
        CThreadIni ini(write("[A]\nk=v\n"));
        {
            // CIniLock holds the reader's lock for its scope. The ReadString inside takes that
            // lock again from the same thread.
            CIniLock lock(&ini);
            // Single reads inside a bracketed group must not block on the group's own lock.
            QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
        }
        // Lock hands out the reader itself and must be paired with Unlock.
        TIniFile* reader = ini.Lock();
        QVERIFY(reader);
        ini.Unlock();
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestThreadIni)
#include "tst_threadini.moc"
