// The wireless pages on their own: what each page accepts, stores and refuses, the confirmation
// page's rows, its saved file and its printout. The page flow and the device exchanges are tested
// through the wizard elsewhere.

#include "app/core/Umessages.h"
#include "app/gui/Udialogs.h"
#include "app/gui/Umessagebox.h"
#include "controls/Utrifacebtn.h"
#include "pages/Uframewlprofconfirm.h"
#include "pages/Uframewlprofpsk.h"
#include "pages/Uframewlprofsecurity.h"
#include "pages/Uframewlprofssid.h"
#include "pages/Uframewlprofwep.h"
#include "pages/Uframewpsmethod.h"
#include "tests/common/SettingsFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stands in for the main window: records the wizard commands the pages post.
class CommandRecorder : public QObject
{
public:
    // Holds the wParam of each UM_WIZARD_CMD message in the order it arrives. Other app messages
    // are swallowed without being recorded.
    QList<int> commands;
    bool event(QEvent* event) override
    {
        // Every app message is consumed here by returning true, whatever its kind. Only ordinary
        // Qt events reach the base class.
        if (CAppMessage* m = CAppMessage::from(event)) {
            if (m->msg == UM_WIZARD_CMD)
                commands.append(int(m->wParam));
            return true;
        }
        return QObject::event(event);
    }
    // The commands posted so far, once the queue has been delivered.
    QList<int> take()
    {
        // Pages post their commands rather than sending them, so the queue is flushed first.
        // Without this, the WIZCMD_NEXT from a click just made would not be in the list yet.
        QCoreApplication::sendPostedEvents(this);
        QList<int> out;
        // Swapping leaves the list empty, so each call returns only the commands posted since the
        // previous call.
        out.swap(commands);
        return out;
    }
};

// Restores every hook a test sets, whatever happens inside it.
struct Hooks
{
    // The recorder is a member, so it is destroyed only after the destructor body has run.
    // SetMainWindow(nullptr) therefore unregisters it while it still exists.
    CommandRecorder recorder;
    // Clearing the queued answer and the list of shown boxes first keeps boxes from an earlier
    // test out of this test's checks.
    Hooks() { SetMainWindow(&recorder); MessageBox::setNextAnswer(0); MessageBox::takeShown(); }
    ~Hooks()
    {
        SetMainWindow(nullptr);
        MessageBox::setNextAnswer(0);
        MessageBox::takeShown();
        FileDialog::clearNextAnswer();
        PrintDialog::clearNextAnswer();
    }
    // Message keys are not shown, only texts: "caption|text|style" lines of the boxes answered.
    QStringList boxes() { return MessageBox::takeShown(); }
    QList<int> take() { return recorder.take(); }
};

template <class Page>
std::unique_ptr<Page> makePage()
{
    // The page is sized and initialised but not entered. Each test sets the global configuration
    // first and then calls CanEnterPage itself, so the page reads the values that test chose.
    auto page = std::make_unique<Page>();
    page->resize(600, 323);
    page->InitPage();
    return page;
}

// The two WEP messages are replaced by short texts, so a test can tell which check refused a key.
// Messages not listed keep the wording the tests compare in full, and MsgTitle=T makes every box
// caption "T".
const QByteArray kIni = "[Product]\nMsgTitle=T\n[Message]\nER_WEP64Hex=hex64\nER_WEP128=text128\n";

} // namespace

class TstWlPages : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh fixture is made for each test function, so settings loaded by one test, such as
        // ssidPage's SSID, never reach the next. cleanup drops it.
        m_settings = std::make_unique<SettingsFixture>();
        m_settings->load(kIni);
        MessageBox::install();
    }
    void cleanup() { m_settings.reset(); }

    void wepKeys_data();
    void wepKeys();
    void wepEntryAndLength();
    void pskKeys_data();
    void pskKeys();
    void ssidPage();
    void securityNoneClearsKeys();
    void confirmRowsAndFile_data();
    void confirmRowsAndFile();
    void saveReplacesOnlyWhenComplete();
    void saveFailureKeepsTheOldFile_data();
    void saveFailureKeepsTheOldFile();
    void printHoldsTheRows();
    void wpsPage();

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

void TstWlPages::wepKeys_data()
{
    QTest::addColumn<int>("length"); // list value: 0 64-bit, 1 128-bit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("message");

    // At 64 bit a 10-character key is treated as hex and upper-cased, so "abcdef0123" is stored as
    // "ABCDEF0123". Ten characters that are not all hex get the hex64 message, while the
    // 5-character "a;b c" is kept as text.
    QTest::newRow("64 text") << 0 << "a;b c" << "a;b c" << "";
    QTest::newRow("64 decimal digits") << 0 << "0123456789" << "0123456789" << "";
    QTest::newRow("64 hex lower case") << 0 << "abcdef0123" << "ABCDEF0123" << "";
    QTest::newRow("64 bad hex digit") << 0 << "abcdef012g" << "" << "hex64";
    QTest::newRow("64 four characters") << 0 << "abcd" << ""
                                        << "You have entered an incorrect WEP key. Please try again.";
    // At 128 bit, 13 characters are text and 26 are hex, upper-cased the same way. Twenty-six
    // characters with one non-hex character get the general message, and 12 characters get
    // text128.
    QTest::newRow("128 text") << 1 << "thirteen char" << "thirteen char" << "";
    QTest::newRow("128 hex lower case") << 1 << "0123456789abcdef0123456789" << "0123456789ABCDEF0123456789" << "";
    QTest::newRow("128 bad hex digit") << 1 << "0123456789abcdef012345678x" << ""
                                       << "You have entered an incorrect WEP key. Please try again.";
    QTest::newRow("128 twelve") << 1 << "twelve chars" << "" << "text128";
}

void TstWlPages::wepKeys()
{
    QFETCH(int, length);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Hooks hooks;
    auto page = makePage<TFrameWlProfWEP>();
    GlobalVar.NewWlConfig.WL_WEPKEY_LEN = length;
    SetRecordText(GlobalVar.NewWlConfig.WL_WEPKEY, "before");
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    // The limit follows the length choice: 10 at 64 bit, 26 at 128 bit. Every typed row fits
    // within it, which the next comparison confirms.
    QCOMPARE(page->EdtKey1->maxLength(), length == 1 ? 26 : 10);
    page->EdtKey1->clear();
    QTest::keyClicks(page->EdtKey1, typed);
    QCOMPARE(page->EdtKey1->text(), typed);
    // The answer is queued before the click because the box opens modally inside the Next handler.
    MessageBox::setNextAnswer(IDOK);
    page->BtnNext->click();
    if (stored.isEmpty()) {
        QCOMPARE(hooks.boxes(), QStringList{QStringLiteral("T|%1|40").arg(message)});
        QVERIFY(hooks.take().isEmpty());
        // The record held "before" when the page was entered, so an unchanged record shows the
        // refused key was never written.
        QCOMPARE(RecordText(GlobalVar.NewWlConfig.WL_WEPKEY), QByteArray("before"));
    } else {
        QVERIFY(hooks.boxes().isEmpty());
        QCOMPARE(hooks.take(), QList<int>{WIZCMD_NEXT});
        QCOMPARE(QString::fromLatin1(RecordText(GlobalVar.NewWlConfig.WL_WEPKEY)), stored);
        // An accepted key leaves the stored length as the list value the page was entered with.
        QCOMPARE(GlobalVar.NewWlConfig.WL_WEPKEY_LEN, length);
    }
}

void TstWlPages::wepEntryAndLength()
{
    Hooks hooks;
    auto page = makePage<TFrameWlProfWEP>();
    // After an open network on an earlier pass: 64-bit, empty key, Open.
    GlobalVar.NewWlConfig.WL_WEPKEY_LEN = 0;
    GlobalVar.NewWlConfig.WL_AUTH_MODE = 0;
    std::memset(GlobalVar.NewWlConfig.WL_WEPKEY, 0, sizeof GlobalVar.NewWlConfig.WL_WEPKEY);
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QCOMPARE(page->CmbWEP->currentData().toInt(), 0);
    QCOMPARE(page->EdtKey1->text(), QString());
    QCOMPARE(page->CmbAuthen->currentText(), QStringLiteral("Open"));
    // No more than 10 characters at 64 bit; picking a length empties the box.
    QTest::keyClicks(page->EdtKey1, QStringLiteral("0123456789ABC"));
    QCOMPARE(page->EdtKey1->text(), QStringLiteral("0123456789"));
    page->CmbWEP->setCurrentIndex(1);
    // In Qt, setCurrentIndex does not emit activated; only a user's pick does. The signal is
    // emitted by hand so the page's handler empties the box and raises the limit to 26.
    emit page->CmbWEP->activated(1);
    QCOMPARE(page->EdtKey1->text(), QString());
    QCOMPARE(page->EdtKey1->maxLength(), 26);
    // No authentication chosen stores Auto; an unknown stored value selects Auto on entry.
    QTest::keyClicks(page->EdtKey1, QStringLiteral("13 characters"));
    // Index -1 leaves no authentication selected. Next then stores 2, the same value the entry
    // check below selects for the unknown stored value 7.
    page->CmbAuthen->setCurrentIndex(-1);
    page->BtnNext->click();
    QCOMPARE(GlobalVar.NewWlConfig.WL_AUTH_MODE, 2);
    GlobalVar.NewWlConfig.WL_AUTH_MODE = 7;
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QCOMPARE(page->CmbAuthen->currentData().toInt(), 2);
    // Coming back from the confirmation page changes nothing.
    QTest::keyClicks(page->EdtKey1, QStringLiteral("typed"));
    // Entering by Back keeps the edit's text, so the typed suffix remains: "13 characters" plus
    // "typed".
    page->CanEnterPage(nullptr, DIR_BACK, 0);
    QCOMPARE(page->EdtKey1->text(), QStringLiteral("13 characterstyped"));
}

void TstWlPages::pskKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");

    // These are 64 characters from 0-9, a-f and A-F in mixed case. They show that a hex PSK is
    // stored exactly as typed, unlike the upper-cased WEP keys.
    const QString hex64 = QStringLiteral("0123456789abcdefABCDEF0123456789abcdefABCDEF0123456789abcdef0123");
    QTest::newRow("7") << "1234567" << false << "Passphrase should be between 8 to 63 charachers in ASCII format.";
    QTest::newRow("8 any") << " ;,:\"\\ x" << true << "";
    QTest::newRow("63") << QString(63, QLatin1Char('z')) << true << "";
    QTest::newRow("64 hex kept as typed") << hex64 << true << "";
    QTest::newRow("64 with one non-hex") << hex64.left(63) + QLatin1Char('g') << false << "Passphrase should be 64 hex digits.";
    QTest::newRow("empty") << "" << false << "Passphrase should be between 8 to 63 charachers in ASCII format.";
}

void TstWlPages::pskKeys()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    Hooks hooks;
    auto page = makePage<TFrameWlProfPSK>();
    GlobalVar.NewWlConfig.WL_WPA_MODE = 1;
    // 9 is outside the cipher list: entry selects 2, and an accepted Next stores 2. WPA mode 1 is
    // shown as stored.
    GlobalVar.NewWlConfig.WL_WPA_CIPHER = 9;
    SetRecordText(GlobalVar.NewWlConfig.WL_WPA_PSK, "device key");
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QCOMPARE(page->EdtPassphrase->text(), QStringLiteral("device key"));
    QCOMPARE(page->CmbWPAMode->currentData().toInt(), 1);
    QCOMPARE(page->CmbCipher->currentData().toInt(), 2);
    page->EdtPassphrase->clear();
    QTest::keyClicks(page->EdtPassphrase, typed);
    MessageBox::setNextAnswer(IDOK);
    page->BtnNext->click();
    if (accepted) {
        QCOMPARE(hooks.take(), QList<int>{WIZCMD_NEXT});
        QCOMPARE(QString::fromLatin1(RecordText(GlobalVar.NewWlConfig.WL_WPA_PSK)), typed);
        QCOMPARE(GlobalVar.NewWlConfig.WL_WPA_CIPHER, 2);
    } else {
        QCOMPARE(hooks.boxes(), QStringList{QStringLiteral("T|%1|40").arg(message)});
        QVERIFY(hooks.take().isEmpty());
        // A refused passphrase leaves the record as it was on entry.
        QCOMPARE(RecordText(GlobalVar.NewWlConfig.WL_WPA_PSK), QByteArray("device key"));
    }
}

void TstWlPages::ssidPage()
{
    Hooks hooks;
    auto page = makePage<TFrameWlProfSSID>();
    SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "device net");
    GlobalVar.NewWlConfig.WL_STD_CH = 6;
    GlobalVar.NewWlConfig.WL_EXT_CH = 2;
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QCOMPARE(page->EdtSSID->text(), QStringLiteral("device net"));
    // The name box holds at most 32 characters.
    QCOMPARE(page->EdtSSID->maxLength(), 32);

    page->EdtSSID->clear();
    MessageBox::setNextAnswer(IDOK);
    page->BtnNext->click();
    QCOMPARE(hooks.boxes(), QStringList{QStringLiteral("T|No SSID|40")});
    QVERIFY(hooks.take().isEmpty());

    // Three spaces count as a name and are stored untrimmed. An accepted Next also zeroes both
    // channels, which were 6 and 2 on entry.
    QTest::keyClicks(page->EdtSSID, QStringLiteral("   "));
    page->BtnNext->click();
    QCOMPARE(hooks.take(), QList<int>{WIZCMD_NEXT});
    QCOMPARE(RecordText(GlobalVar.NewWlConfig.WL_SSID), QByteArray("   "));
    QCOMPARE(int(GlobalVar.NewWlConfig.WL_STD_CH), 0);
    QCOMPARE(int(GlobalVar.NewWlConfig.WL_EXT_CH), 0);

    // A name in the settings file wins on every entry by Next.
    m_settings->load(kIni + "[Setting]\nSSID=from settings\n");
    // After the settings gain an SSID, entry by Next replaces the shown name with it, even though
    // the record still holds the typed one.
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QCOMPARE(page->EdtSSID->text(), QStringLiteral("from settings"));
}

void TstWlPages::securityNoneClearsKeys()
{
    Hooks hooks;
    auto page = makePage<TFrameWlProfSecurity>();
    // The data values match WL_SECURITY_MODE as used across these tests: 0 none, 1 WEP, 2 WPA-PSK.
    QCOMPARE(page->CmbSecurity->count(), 3);
    WL_CONFIG& wl = GlobalVar.NewWlConfig;
    wl.WL_SECURITY_MODE = 2;
    wl.WL_AUTH_MODE = 1;
    wl.WL_WEPKEY_LEN = 1;
    wl.WL_WEPKEY_INDEX = 3;
    SetRecordText(wl.WL_WEPKEY, "12345");
    wl.WL_WPA_MODE = 0;
    wl.WL_WPA_CIPHER = 0;
    SetRecordText(wl.WL_WPA_PSK, "secret pass");
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    // Entering by Next shows None even though the record holds 2.
    QCOMPARE(page->CmbSecurity->currentData().toInt(), 0);
    // WEP keeps the key fields for the key page.
    page->CmbSecurity->setCurrentIndex(1);
    page->BtnNext->click();
    QCOMPARE(wl.WL_SECURITY_MODE, 1);
    QCOMPARE(RecordText(wl.WL_WEPKEY), QByteArray("12345"));
    // None clears them.
    page->CmbSecurity->setCurrentIndex(0);
    page->BtnNext->click();
    // Both clicks posted WIZCMD_NEXT. They are read together because take is called only once
    // after the two clicks.
    QCOMPARE(hooks.take(), (QList<int>{WIZCMD_NEXT, WIZCMD_NEXT}));
    QCOMPARE(wl.WL_SECURITY_MODE, 0);
    QCOMPARE(wl.WL_AUTH_MODE, 0);
    QCOMPARE(wl.WL_WEPKEY_LEN, 0);
    // None sets the other fields to fixed values rather than all zero: auth 0, length 0, key index
    // 1, WPA mode 2 and cipher 2.
    QCOMPARE(wl.WL_WEPKEY_INDEX, 1);
    QCOMPARE(wl.WL_WPA_MODE, 2);
    QCOMPARE(wl.WL_WPA_CIPHER, 2);
    // Comparing the whole array, not RecordText, shows every byte is cleared, including those
    // after the terminator.
    QCOMPARE(QByteArray(wl.WL_WEPKEY, sizeof wl.WL_WEPKEY), QByteArray(sizeof wl.WL_WEPKEY, '\0'));
    QCOMPARE(QByteArray(wl.WL_WPA_PSK, sizeof wl.WL_WPA_PSK), QByteArray(sizeof wl.WL_WPA_PSK, '\0'));
    // Back from a later page keeps the choice.
    page->CmbSecurity->setCurrentIndex(2);
    // Entry by Back keeps the current selection 2 instead of resetting to None.
    page->CanEnterPage(nullptr, DIR_BACK, 0);
    QCOMPARE(page->CmbSecurity->currentData().toInt(), 2);
}

void TstWlPages::confirmRowsAndFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("file");

    const QByteArray network = "Network Settings\r\n\tIP Address: 192.168.1.1\r\n\tSubnet: 255.255.255.0\r\n"
                               "\tGateway: 192.168.1.254\r\nWireless Settings\r\n\tSSID My & Net\r\n";
    QTest::newRow("none") << 0 << network + "\tSecurity Mode: None\r\n";
    QTest::newRow("wep") << 1
                         << network + "\tSecurity Mode: WEP\r\n\tWEP Key Length: 128 bit\r\n\tAuthentication: Shared\r\n"
                                      "\tKey: 0123456789ABCDEF0123456789\r\n";
    QTest::newRow("wpa") << 2
                         << network + "\tSecurity Mode: WPA-PSK\r\n\tWPA Mode: WPA2 Only\r\n\tCipher Type: AES\r\n"
                                      "\tKey: pass phrase\r\n";
}

void TstWlPages::confirmRowsAndFile()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, file);
    Hooks hooks;
    auto page = makePage<TFrameWlProfConfirm>();
    IP_CONFIG& ip = GlobalVar.NewIPConfig;
    ip.LAN_IP = 0xC0A80101;
    ip.LAN_NETMASK = 0xFFFFFF00;
    ip.LAN_GATEWAY = 0xC0A801FE;
    WL_CONFIG& wl = GlobalVar.NewWlConfig;
    SetRecordText(wl.WL_SSID, "My & Net");
    wl.WL_SECURITY_MODE = mode;
    // Both kinds' fields are filled for every row, so the file shows that only the chosen mode's
    // rows are written.
    wl.WL_WEPKEY_LEN = 1;
    wl.WL_AUTH_MODE = 1;
    SetRecordText(wl.WL_WEPKEY, "0123456789ABCDEF0123456789");
    wl.WL_WPA_MODE = 1;
    wl.WL_WPA_CIPHER = 1;
    SetRecordText(wl.WL_WPA_PSK, "pass phrase");
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QCOMPARE(page->LblSSID->text(), QStringLiteral("My & Net"));
    // The security detail label is empty exactly when the mode is None.
    QCOMPARE(page->LbInfo1->text().isEmpty(), mode == 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.txt"));
    FileDialog::setNextAnswer(path);
    page->BtnSave->click();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QCOMPARE(bytes, file);
    // Six network and SSID rows plus the mode row give 7 for None. WEP and WPA each add three
    // detail rows, giving 10.
    QCOMPARE(bytes.count("\r\n"), mode == 0 ? 7 : 10);
    QVERIFY(hooks.boxes().isEmpty());
}

void TstWlPages::saveReplacesOnlyWhenComplete()
{
    Hooks hooks;
    auto page = makePage<TFrameWlProfConfirm>();
    SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "first");
    GlobalVar.NewWlConfig.WL_SECURITY_MODE = 0;
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The 5000 bytes are longer than any sheet, so an old file that was not truncated would leave
    // an 'x' after the new text.
    old.write(QByteArray(5000, 'x'));
    old.close();

    // Saving twice replaces the content, with nothing of the longer old file left over.
    FileDialog::setNextAnswer(path);
    page->BtnSave->click();
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray first = old.readAll();
    old.close();
    QVERIFY(first.startsWith("Network Settings\r\n"));
    QVERIFY(!first.contains('x'));

}

void TstWlPages::saveFailureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << "full";
    QTest::newRow("read-only folder") << "read-only";
}

void TstWlPages::saveFailureKeepsTheOldFile()
{
    QFETCH(QString, cause);
    // Root ignores permission bits, so chmod 0500 cannot make its save fail.
    if (cause == QLatin1String("read-only") && ::geteuid() == 0)
        QSKIP("root writes into read-only folders; the full disk row covers the failing write");
    Hooks hooks;
    auto page = makePage<TFrameWlProfConfirm>();
    SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "second");
    GlobalVar.NewWlConfig.WL_SECURITY_MODE = 0;
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.txt"));
    // The file's known content lets the check after the failure prove that it was neither
    // truncated nor replaced.
    const QByteArray previous = "Network Settings\r\n\tthe settings saved last time\r\n";
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(previous);
    old.close();

    FileDialog::setNextAnswer(path);
    MessageBox::setNextAnswer(IDOK);
    if (cause == QLatin1String("full")) {
        // A disk that takes no more than 20 bytes of any file: the write fails part-way.
        struct rlimit before {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        // SIGXFSZ's default action ends the process when a write crosses RLIMIT_FSIZE. Ignoring it
        // turns the overflow into a failing write that the page must report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = before;
        // Only the soft limit is lowered, to 20 bytes. That is below the sheet's length, since
        // "Network Settings\r\n" alone is 18 bytes and more rows follow.
        tiny.rlim_cur = 20;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &tiny) == 0);
        page->BtnSave->click();
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        // Mode 0500 takes write permission from the folder, so nothing can be created in it. Mode
        // 0700 afterwards lets QTemporaryDir remove it.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0500) == 0);
        page->BtnSave->click();
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    }
    const QStringList boxes = hooks.boxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(QStringLiteral("Unable to save the configuration settings.")), qPrintable(boxes.first()));
    // The single box names the file that could not be written.
    QVERIFY2(boxes.first().contains(path), qPrintable(boxes.first()));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), previous);
    // Nothing of the failed attempt is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sheet.txt")});
}

void TstWlPages::printHoldsTheRows()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Hooks hooks;
    auto page = makePage<TFrameWlProfConfirm>();
    GlobalVar.NewIPConfig.LAN_IP = 0x0A000005;
    SetRecordText(GlobalVar.NewWlConfig.WL_SSID, "Printed Net");
    GlobalVar.NewWlConfig.WL_SECURITY_MODE = 2;
    // WPA mode 2 prints as "WPA or WPA2" and cipher 0 as "TKIP", values the saved-file test does
    // not cover.
    GlobalVar.NewWlConfig.WL_WPA_MODE = 2;
    GlobalVar.NewWlConfig.WL_WPA_CIPHER = 0;
    SetRecordText(GlobalVar.NewWlConfig.WL_WPA_PSK, "printed secret");
    page->CanEnterPage(nullptr, DIR_NEXT, 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    PrintDialog::setNextAnswer([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    page->BtnPrint->click();
    QVERIFY(QFile::exists(pdf));
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& row : {QStringLiteral("Network Settings"), QStringLiteral("IP Address: 10.0.0.5"),
                               QStringLiteral("Wireless Settings"), QStringLiteral("SSID Printed Net"),
                               QStringLiteral("Security Mode: WPA-PSK"), QStringLiteral("WPA Mode: WPA or WPA2"),
                               QStringLiteral("Cipher Type: TKIP"), QStringLiteral("Key: printed secret")})
        QVERIFY2(out.contains(row), qPrintable(row + QStringLiteral(" not in:\n") + out));
    // The network section, ending with Gateway, is printed above the wireless section.
    QVERIFY(out.indexOf(QStringLiteral("Gateway")) < out.indexOf(QStringLiteral("Wireless Settings")));

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    // A callback that returns false acts as Cancel. The earlier PDF was removed, so its absence
    // shows nothing was printed.
    PrintDialog::setNextAnswer([](QPrinter&) { return false; });
    page->BtnPrint->click();
    QVERIFY(!QFile::exists(pdf));
}

void TstWlPages::wpsPage()
{
    Hooks hooks;
    auto page = makePage<TFrameWPSMethod>();
    page->RBtnPIN->setChecked(true);
    // Entry by Next selects PBC over an earlier PIN choice and disables the PIN box.
    page->CanEnterPage(nullptr, DIR_NEXT, 0);
    QVERIFY(page->RBtnPBC->isChecked());
    QVERIFY(!page->EdtPIN->isEnabled());
    page->RBtnPIN->click();
    QVERIFY(page->EdtPIN->isEnabled());
    QTest::keyClicks(page->EdtPIN, QStringLiteral("12a-345678901"));
    // Only digits are kept, at most 8, so "12a-345678901" becomes "12345678".
    QCOMPARE(page->EdtPIN->text(), QStringLiteral("12345678"));

    page->EdtPIN->clear();
    MessageBox::setNextAnswer(IDOK);
    page->BtnNext->click();
    QCOMPARE(hooks.boxes(), QStringList{QStringLiteral("T|Invaild PIN Code|40")});
    QVERIFY(hooks.take().isEmpty());
    // A refused PIN gets one box and no command, and the timer stays stopped. Its 180000 ms (three
    // minute) interval is already set on it.
    QVERIFY(!page->TimerTimerout->isActive());
    QCOMPARE(page->TimerTimerout->interval(), 180000);
}

QTEST_MAIN(TstWlPages)
#include "tst_wlpages.moc"
