// The settings reader against files that trip up naive INI parsers.

#include "app/core/Uthreadini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A literal with embedded zero bytes, whole.
#define BYTES(literal) QByteArray(literal, int(sizeof(literal) - 1))

class TestThreadIni : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString write(const QByteArray& bytes)
    {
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
        QTest::newRow("first key wins") << QByteArray("[A]\nk=1\nK=2\n") << "A" << "k" << "1";
        QTest::newRow("first section wins") << QByteArray("[A]\nx=1\n[a]\nk=2\n") << "A" << "k" << def;
        QTest::newRow("CR LF") << QByteArray("[A]\r\nk=v\r\nj=w\r\n") << "A" << "j" << "w";
        QTest::newRow("no final line end") << QByteArray("[A]\nk=v") << "A" << "k" << "v";
        QTest::newRow("key before any section ignored") << QByteArray("k=v\n[A]\n") << "A" << "k" << def;
        QTest::newRow("line without equals ignored") << QByteArray("[A]\nk\nk=v\n") << "A" << "k" << "v";
        QTest::newRow("missing section") << QByteArray("[A]\nk=v\n") << "B" << "k" << def;
        QTest::newRow("missing key") << QByteArray("[A]\nk=v\n") << "A" << "j" << def;
        QTest::newRow("ANSI text") << QByteArray("[A]\nk=caf\xe9 \x80\n") << "A" << "k" << QString::fromUtf8("café €");
        QTest::newRow("empty file") << QByteArray() << "A" << "k" << def;
        QTest::newRow("binary file") << BYTES("\x00\xff[\x01\x02=\x00\n\xfe=\n[A\x00]\nk=v\x00w\n") << "A" << "k" << def;
        QTest::newRow("binary with a readable section") << BYTES("\x00\x01\x02\n[A]\nk=v\x00w\n") << "A" << "k" << "v";
    }

    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        CThreadIni ini(write(file));
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
    }

    void longValueIsCutAt2047()
    {
        const QByteArray value(5000, 'x');
        CThreadIni ini(write("[A]\nk=" + value + "\nnext=ok\n"));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()).size(), 2047);
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("next"), QString()), QStringLiteral("ok"));
    }

    void missingFileGivesDefaults()
    {
        CThreadIni ini(m_dir.filePath(QStringLiteral("absent.ini")));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("k"), true), true);
    }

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
        QTest::newRow("quoted number") << QByteArray("\"5\"") << 5 << true;
        QTest::newRow("too big") << QByteArray("99999999999") << -7 << false;
    }

    void integersAndSwitches()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, integer);
        QFETCH(bool, switchOn);
        CThreadIni ini(write("[S]\nv=" + value + "\n"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("v"), -7), integer);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("v"), false), switchOn);
    }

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
        f.write("[A]\nk=2\n");
        f.close();
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("2"));
        QCOMPARE(ini.parseCount(), 2);

        QVERIFY(QFile::remove(path));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")), QStringLiteral("gone"));
    }

    void lockIsReentrant()
    {
        CThreadIni ini(write("[A]\nk=v\n"));
        {
            CIniLock lock(&ini);
            // Single reads inside a bracketed group must not block on the group's own lock.
            QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v"));
        }
        TIniFile* reader = ini.Lock();
        QVERIFY(reader);
        ini.Unlock();
    }
};

QTEST_GUILESS_MAIN(TestThreadIni)
#include "tst_threadini.moc"
