// The user guide as shipped in the distribution folder, read the way a PDF reader reads it: its
// text (pdftotext) holds the chapters, a section for every page of the wizard and the sentences a
// user needs; it is a few pages long; and it shows every page of the wizard with the picture the
// screenshot test took of that page in this build (pdfimages), not an old or another page's one.

#include "app/core/Uthreadini.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kGuide = QStringLiteral(QLM_DIST_DIR "/UserGuide.pdf");

// Runs a poppler tool; its standard output, or a failed check naming what went wrong.
QByteArray run(const QString& tool, const QStringList& args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is missing (package poppler-utils)", qPrintable(tool));
        return QByteArray();
    }
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// Share of the pixels of two pictures of one size that differ clearly (more than 40 in a colour
// channel): below 0.1 % for a picture and its compressed copy in the PDF, from 0.7 % up for two
// pages of the wizard, which share their frame and buttons and differ only in their middle.
// Both pictures in QImage::Format_RGB32.
double differingShare(const QImage& x, const QImage& y)
{
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = qMax(qAbs(qRed(p[col]) - qRed(q[col])),
                               qMax(qAbs(qGreen(p[col]) - qGreen(q[col])), qAbs(qBlue(p[col]) - qBlue(q[col]))));
            differing += d > 40;
        }
    }
    return double(differing) / (double(x.width()) * x.height());
}

} // namespace

class TestUserGuide : public QObject
{
    Q_OBJECT

    QString m_text;            // the guide's text, every run of blanks and line ends made one blank
    QList<QImage> m_pictures;  // the pictures of the guide, in order

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(kGuide).isFile(), qPrintable(kGuide));
        const QByteArray text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), kGuide, QStringLiteral("-")});
        QVERIFY(!text.isEmpty());
        // The writer sets "fi" and "fl" as ligatures; a reader's search sees through them, and so
        // does the comparison.
        m_text = QString::fromUtf8(text).normalized(QString::NormalizationForm_KC).simplified();

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // JPEG pictures as they are stored, any other as PPM.
        run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), kGuide, dir.filePath(QStringLiteral("img"))});
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("img-*")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QImage picture(dir.filePath(file));
            QVERIFY2(!picture.isNull(), qPrintable(file));
            m_pictures.append(picture.convertToFormat(QImage::Format_RGB32));
        }
        QVERIFY(!m_pictures.isEmpty());
    }

    void text_data()
    {
        QTest::addColumn<QString>("expected");
        const char* rows[][2] = {
            {"title", "QLM-205WX Wireless Access Point \u2014 User Guide"},
            {"purpose", "What the wizard does"},
            {"runs from its folder", "The wizard needs no installation."},
            {"launcher", "When you start QLMSetup, the launcher opens."},
            {"pages chapter", "The pages of the wizard"},
            {"licence", "Tick I accept the terms in the License Agreement. and press Next."},
            {"device list", "Click your access point in the list and press Configure."},
            {"login", "Enter the administrator password of the access point and press Login."},
            {"setup method", "Dynamic IP Address Configuration"},
            {"static address", "Enter the IP address, subnet mask and gateway"},
            {"SSID", "Enter the name of your wireless network, 1 to 32 characters."},
            {"WEP keys", "128 bit: exactly 13 characters, or exactly 26 hexadecimal digits."},
            {"WPA key", "a pass phrase of 8 to 63 characters, or exactly 64 hexadecimal digits."},
            {"confirm", "Press Save to keep them in a text file or Print to print them"},
            {"WPS heading", "Wi-Fi Protected Setup (WPS)"},
            {"WPS push button", "Push Button Method (recommended)"},
            {"WPS PIN", "enter the PIN that your wireless client shows (up to 8 digits)"},
            {"troubleshooting", "Troubleshooting"},
            {"not found", "The access point is not found"},
            {"firewall", "The wizard sends from UDP port 5433 to UDP port 5432 and the access point answers to port 5433."},
            {"log heading", "The log file"},
            {"log switch", "Create an empty file named QLMSetup.Log in the wizard's folder"},
        };
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[1]);
        // The messages the guide explains, exactly as the shipped settings make the program show them.
        CThreadIni ini(QStringLiteral(QLM_SOURCE_DIR "/dist/QLMSetup.ini"));
        for (const char* key : {"ER_LOGIN", "ER_CONNECT"}) {
            const QString message = ini.ReadString(QStringLiteral("Message"), QString::fromLatin1(key), QString());
            QTest::newRow(key) << QStringLiteral("\"%1\"").arg(message);
        }
    }

    void text()
    {
        QFETCH(QString, expected);
        QVERIFY(expected.size() > 2);
        QVERIFY2(m_text.contains(expected), qPrintable(QStringLiteral("not in the guide: ") + expected));
    }

    void pageCount()
    {
        // A few pages, every one numbered "Page n of N" with the count the document really has.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                  .match(QString::fromLatin1(run(QStringLiteral("pdfinfo"), {kGuide})));
        QVERIFY(match.hasMatch());
        const int pages = match.captured(1).toInt();
        QVERIFY2(pages >= 5 && pages <= 14, qPrintable(QString::number(pages)));
        for (int page = 1; page <= pages; ++page)
            QVERIFY2(m_text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)), qPrintable(QString::number(page)));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("shot");
        // Every page of the wizard, and the launcher, by the name the screenshot test saves it under.
        for (const char* shot : {"launcher", "wizard_licence_accepted", "wizard_tutorial", "wizard_devlist_chosen",
                                 "wizard_login", "wizard_setupmethod", "wizard_devipcfg", "wizard_setwlmethod",
                                 "wizard_wlprof_ssid", "wizard_wlprof_security", "wizard_wlprof_wep",
                                 "wizard_wlprof_psk", "wizard_wlprof_confirm", "wizard_wps", "wizard_success"})
            QTest::newRow(shot) << QString::fromLatin1(shot);
    }

    void pictures()
    {
        QFETCH(QString, shot);
        const QImage taken = QImage(QStringLiteral(QLM_GUIDE_SHOTS "/%1.png").arg(shot)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!taken.isNull(), qPrintable(shot));
        // The closest picture of the guide is this page's picture of this build: nearly every pixel
        // as taken, and clearly closer than to any other page.
        double best = 1.0;
        double second = 1.0;
        for (const QImage& picture : std::as_const(m_pictures)) {
            if (picture.size() != taken.size())
                continue;
            const double share = differingShare(taken, picture);
            if (share < best) {
                second = best;
                best = share;
            } else if (share < second) {
                second = share;
            }
        }
        QVERIFY2(best < 0.002, qPrintable(QStringLiteral("%1: no picture of the guide shows it (closest differs in %2 %)")
                                              .arg(shot).arg(best * 100, 0, 'f', 2)));
        QVERIFY2(second > 0.005, qPrintable(QStringLiteral("%1: shown twice or indistinguishable (%2 %)").arg(shot).arg(second * 100, 0, 'f', 2)));
    }
};

QTEST_GUILESS_MAIN(TestUserGuide)
#include "tst_userguide.moc"
