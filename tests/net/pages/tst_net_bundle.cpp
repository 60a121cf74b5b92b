// The support bundle after a real session: the wizard logs in with a password, reads a device
// whose settings hold a WEP key and a pass phrase, the user types a WEP key, changes their mind
// and sends a WPA pass phrase, all with the log on. The bundle saved from the launcher's button
// (shown by a layout override) holds the log, the settings, the adapter table and the version,
// and none of those secrets in any form.

#include "tests/common/BundleReader.h"
#include "tests/net/common/WizardSession.h"

#include "app/gui/Udialogs.h"
#include "autorun/Uformautorun.h"
#include "pages/Uframesuccess.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofile.h"
#include "pages/Uframewlprofpsk.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "pages/Uframewlprofwep.h"

#include <QtTest>

namespace {

// The save dialog's answer is taken back whatever happens.
struct SaveAnswer
{
    explicit SaveAnswer(const QString& path) { FileDialog::setNextAnswer(path); }
    ~SaveAnswer() { FileDialog::clearNextAnswer(); }
    SaveAnswer(const SaveAnswer&) = delete;
    SaveAnswer& operator=(const SaveAnswer&) = delete;
};

const QByteArray kPassword = "Adm1n-Secret";
const QByteArray kOldWep = "0011223344";
const QByteArray kOldPsk = "old pass phrase";
const QByteArray kTypedWep = "Wep:128;Secr!"; // 13 characters
const QByteArray kNewPsk = "new, pass \"phrase\" 42";

} // namespace

class TestNetBundle : public QObject
{
    Q_OBJECT

private:
    NetnsFixture m_net;
    DevsimSet m_devices;

private slots:
    void initTestCase()
    {
        const QString reason = NetnsFixture::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QVERIFY(QFile::exists(DEVSIM));
        qunsetenv("QLM_ADAPTERS");
        QString error;
        QVERIFY2(m_net.setUp(error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        m_devices.clear();
        m_net.tearDown();
    }

    void bundleAfterASessionHoldsNoSecret()
    {
        const QString config = m_devices.jsonFile(
            "{\"password\": \"" + kPassword + "\", \"lan\": {\"mode\": \"dhcp\", \"ip\": \"10.50.0.2\", \"mask\": \"255.255.255.0\", \"gateway\": \"10.50.0.1\"},"
            " \"wireless\": {\"ssid\": \"old-net\", \"security\": \"wpa-psk\", \"psk\": \"" + kOldPsk + "\", \"wep_key\": \"" + kOldWep
            + "\", \"wep_key_length\": \"64\"}}");
        QVERIFY(m_devices.start(m_net.devC, MAC_C, {QStringLiteral("--config"), config}));
        // The settings show the hidden button and preset the login box with the password.
        Session s(kIni + "[FormAutorun_Visible]\nBtnSupportBundle=1\n[FormMain_FramePassword1]\nEdtPassword=" + kPassword + "\n");
        LogFile log(s.fx.settings);
        QVERIFY(log.isOpen());
        QString error;
        QVERIFY2(s.start(m_net.pc, error), qPrintable(error));

        searchAndConfigure(MAC_C);
        QVERIFY(!QTest::currentTestFailed());
        login(QString::fromLatin1(kPassword));
        QVERIFY(!QTest::currentTestFailed());
        press(FormMain->FrameSetupMethod1->BtnNext);
        QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
        press(FormMain->FrameSetWlMethod1->BtnNext);
        TFrameWlProfile* profile = FormMain->FrameWlProfile1;
        QTRY_COMPARE(FormMain->CurPage, page(profile));
        retype(profile->FrameWlProfSSID1->EdtSSID, QStringLiteral("Lab Net"));
        press(profile->FrameWlProfSSID1->BtnNext);
        TFrameWlProfSecurity* security = profile->FrameWlProfSecurity1;
        QTRY_COMPARE(profile->CurSubPage, page(security));

        // A WEP key typed and confirmed, then given up for WPA.
        chooseByKeys(security->CmbSecurity, 1);
        press(security->BtnNext);
        TFrameWlProfWEP* wep = profile->FrameWlProfWEP1;
        QTRY_COMPARE(profile->CurSubPage, page(wep));
        chooseByKeys(wep->CmbWEP, 1);
        retype(wep->EdtKey1, QString::fromLatin1(kTypedWep));
        press(wep->BtnNext);
        TFrameWlProfConfirm* confirm = profile->FrameWlProfConfirm1;
        QTRY_COMPARE(profile->CurSubPage, page(confirm));
        press(confirm->BtnBack);
        QTRY_COMPARE(profile->CurSubPage, page(wep));
        press(wep->BtnBack);
        QTRY_COMPARE(profile->CurSubPage, page(security));
        chooseByKeys(security->CmbSecurity, 2);
        press(security->BtnNext);
        TFrameWlProfPSK* psk = profile->FrameWlProfPSK1;
        QTRY_COMPARE(profile->CurSubPage, page(psk));
        retype(psk->EdtPassphrase, QString::fromLatin1(kNewPsk));
        press(psk->BtnNext);
        QTRY_COMPARE(profile->CurSubPage, page(confirm));
        {
            ScaleGuard fast(0.05);
            press(confirm->BtnNext);
            QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSuccess1));
        }
        const QList<QByteArray> secrets{kPassword, kOldWep, kOldPsk, kTypedWep, kNewPsk};
        // The log itself holds the pass phrase sent, so finding none in the bundle means it was masked.
        const QStringList inLog = SecretsFound({{QStringLiteral("QLMSetup.Log"), log.text().toLatin1()}}, secrets);
        QVERIFY2(inLog.join(QLatin1Char('\n')).contains(QLatin1String(kNewPsk)), qPrintable(inLog.join(QLatin1Char('\n'))));

        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("support.zip"));
        {
            SaveAnswer answer(zip);
            press(s.fx.autorun->BtnSupportBundle);
        }
        QVERIFY(MessageAnswers::texts().isEmpty());
        const QMap<QString, QByteArray> entries = ReadBundle(zip, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries.keys(), (QStringList{"adapters.txt", "contents.txt", "log/QLMSetup.Log", "settings/QLMSetup.ini", "version.txt"}));
        // The PC's adapter in its namespace, with its mask and the socket that opened on it.
        QVERIFY2(entries["adapters.txt"].contains("IP=10.32.0.1 Mask=255.255.255.0") && entries["adapters.txt"].contains("UDP 5433: opened"),
                 entries["adapters.txt"].constData());
        QVERIFY(entries["version.txt"].startsWith("Program: QLMSetup "));
        QVERIFY(entries["settings/QLMSetup.ini"].contains("BtnSupportBundle=1"));
        const QByteArray& bundledLog = entries["log/QLMSetup.Log"];
        QVERIFY(bundledLog.contains("[Tx] size=") && bundledLog.contains("[Rx] "));
        QVERIFY(bundledLog.contains("TFormMain::SwitchPage() FrameSuccess1"));
        const QStringList found = SecretsFound(entries, secrets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestNetBundle)
#include "tst_net_bundle.moc"
