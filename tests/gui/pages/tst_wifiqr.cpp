// The confirmation page's Wi-Fi QR code, read back the way a phone reads it: the saved PNG and the
// printed page (printed to PDF, rendered to a picture) decoded with zbarimg give exactly the join
// text, for a name and key holding every character that must be escaped and letters beyond ASCII.

#include "app/core/Umessages.h"
#include "app/core/Uutility.h"
#include "app/gui/Udialogs.h"
#include "app/gui/Uloaders.h"
#include "app/gui/Umessagebox.h"
#include "controls/Utrifacebtn.h"
#include "pages/Uframewlprofconfirm.h"
#include "tests/common/SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every dialog and message-box answer a case sets is taken back, whatever happens inside it.
struct DialogHooks
{
    DialogHooks() { MessageBox::setNextAnswer(0); MessageBox::takeShown(); }
    ~DialogHooks()
    {
        FileDialog::clearNextAnswer();
        PrintDialog::clearNextAnswer();
        MessageBox::setNextAnswer(0);
        MessageBox::takeShown();
    }
    DialogHooks(const DialogHooks&) = delete;
    DialogHooks& operator=(const DialogHooks&) = delete;
};

// What zbarimg reads in a picture: the text of each code found, or an error text.
QString decode(const QString& zbarimg, const QString& picture)
{
    QProcess p;
    p.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), picture});
    if (!p.waitForFinished(30000))
        return QStringLiteral("<zbarimg did not finish>");
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return p.exitCode() == 0 ? out : QStringLiteral("<zbarimg %1: %2>").arg(p.exitCode()).arg(QString::fromLocal8Bit(p.readAllStandardError()));
}

const QString kSsid = QString::fromUtf8("Caf\xc3\xa9 \\;,:\" N\xc3\xa4t");

} // namespace

class TestWifiQr : public QObject
{
    Q_OBJECT

private:
    QString m_zbarimg;
    QString m_pdftoppm;

private slots:
    void initTestCase()
    {
        m_zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        m_pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (m_zbarimg.isEmpty() || m_pdftoppm.isEmpty())
            QSKIP("zbarimg (zbar-tools) and pdftoppm (poppler-utils) are needed");
        MessageBox::install();
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("key"); // as the records hold it: the program's 8-bit text
        QTest::addColumn<QString>("payload");
        QTest::newRow("WPA-PSK") << 2 << QByteArray("p\\a;s,s:w\"\xfc rd") // "ü" in the 8-bit text
                                 << QString::fromUtf8("WIFI:T:WPA;S:Caf\xc3\xa9 \\\\\\;\\,\\:\\\" N\xc3\xa4t;P:p\\\\a\\;s\\,s\\:w\\\"\xc3\xbc rd;;");
        QTest::newRow("WEP, 13 characters") << 1 << QByteArray("ab;c,d:e\\f\"gh")
                                            << QString::fromUtf8("WIFI:T:WEP;S:Caf\xc3\xa9 \\\\\\;\\,\\:\\\" N\xc3\xa4t;P:ab\\;c\\,d\\:e\\\\f\\\"gh;;");
        QTest::newRow("WEP, hex as the device stores it") << 1 << QByteArray("0123456789ABCDEF0123456789")
                                                          << QString::fromUtf8("WIFI:T:WEP;S:Caf\xc3\xa9 \\\\\\;\\,\\:\\\" N\xc3\xa4t;P:0123456789ABCDEF0123456789;;");
        QTest::newRow("none") << 0 << QByteArray() << QString::fromUtf8("WIFI:T:nopass;S:Caf\xc3\xa9 \\\\\\;\\,\\:\\\" N\xc3\xa4t;;");
    }

    void roundTrip()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, key);
        QFETCH(QString, payload);
        SettingsFixture settings;
        settings.load("[Product]\nMsgTitle=T\n");
        DialogHooks hooks;
        WL_CONFIG& wl = GlobalVar.NewWlConfig;
        SetRecordText(wl.WL_SSID, TextToAnsi(kSsid));
        wl.WL_SECURITY_MODE = mode;
        wl.WL_WEPKEY_LEN = 1;
        wl.WL_WPA_MODE = 2;
        wl.WL_WPA_CIPHER = 1;
        // The other kind's record holds something too: only the chosen kind's key may show.
        SetRecordText(wl.WL_WEPKEY, mode == 1 ? key : QByteArray("WRONGWEPKEY01"));
        SetRecordText(wl.WL_WPA_PSK, mode == 2 ? key : QByteArray("wrong pass phrase"));
        TFrameWlProfConfirm page;
        page.resize(600, 323);
        page.InitPage();
        page.CanEnterPage(nullptr, DIR_NEXT, 0);
        QCOMPARE(page.WifiPayload(), payload);

        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("join.png"));
        FileDialog::setNextAnswer(png);
        page.BtnSaveQR->click();
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(QImage(png).width() > 0);
        QCOMPARE(decode(m_zbarimg, png), payload);

        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        PrintDialog::setNextAnswer([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        page.BtnPrint->click();
        QVERIFY(QFile::exists(pdf));
        QProcess render;
        render.start(m_pdftoppm, {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                  dir.filePath(QStringLiteral("sheet"))});
        QVERIFY(render.waitForFinished(30000));
        QCOMPARE(render.exitCode(), 0);
        QCOMPARE(decode(m_zbarimg, dir.filePath(QStringLiteral("sheet.png"))), payload);
    }

    // A file that cannot be written is reported like the text file's failure, and a cancelled
    // dialog writes nothing.
    void saveFailsOrIsCancelled()
    {
        SettingsFixture settings;
        settings.load("[Product]\nMsgTitle=T\n");
        DialogHooks hooks;
        SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "net");
        GlobalVar.NewWlConfig.WL_SECURITY_MODE = 0;
        TFrameWlProfConfirm page;
        page.InitPage();
        page.CanEnterPage(nullptr, DIR_NEXT, 0);
        QTemporaryDir dir;
        const QString blocked = dir.filePath(QStringLiteral("no-such-folder/join.png"));
        FileDialog::setNextAnswer(blocked);
        MessageBox::setNextAnswer(IDOK);
        page.BtnSaveQR->click();
        const QStringList boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("Unable to save the configuration settings.")), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(blocked), qPrintable(boxes.first()));

        FileDialog::setNextAnswer(QString());
        page.BtnSaveQR->click();
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }

    // The button's caption, place and visibility come from the settings like every other control.
    void buttonFromSettings()
    {
        SettingsFixture settings;
        TFrameWlProfConfirm shipped;
        shipped.InitPage();
        QCOMPARE(shipped.BtnSaveQR->text(), QStringLiteral("Save QR code"));
        QCOMPARE(shipped.BtnSaveQR->geometry(), QRect(445, 28, 85, 21));
        QVERIFY(!shipped.BtnSaveQR->isHidden());

        settings.load("[TFrameWlProfConfirm]\nBtnSaveQR=Join code\n"
                      "[FormMain_FrameWlProfConfirm1_CtrlPos]\nBtnSaveQR=300, 200\n"
                      "[FormMain_FrameWlProfConfirm1_Visible]\nBtnSaveQR=0\n");
        TFrameWlProfConfirm page;
        page.InitPage();
        LoadLayout(&page, QStringLiteral("FormMain_FrameWlProfConfirm1"));
        QCOMPARE(page.BtnSaveQR->text(), QStringLiteral("Join code"));
        // Skinned buttons keep the size of their pictures; the place is the settings'.
        QCOMPARE(page.BtnSaveQR->pos(), QPoint(300, 200));
        QVERIFY(page.BtnSaveQR->isHidden());
    }
};

QTEST_MAIN(TestWifiQr)
#include "tst_wifiqr.moc"
