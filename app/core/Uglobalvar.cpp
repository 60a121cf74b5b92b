/*
 * Holds the program's single global state object. The constructor zeroes the device and
 * configuration records and sets the built-in English texts. Load() derives the settings file from
 * the program path, reads product and setting values, then lets [String] entries replace the
 * built-in texts. ReadString and ReadBool answer the defaults until Load has created Ini. The
 * message helpers take text from [Message] and show it captioned with MsgTitle through
 * AppMessageBox.
 */
#include "app/core/Uglobalvar.h"

#include "app/core/Uplatform.h"
#include "app/core/Uutility.h"

#include <QFileInfo>

CGlobalVar GlobalVar;

namespace {
const QString kProduct = QStringLiteral("Product");
const QString kSetting = QStringLiteral("Setting");
const QString kString = QStringLiteral("String");
const QString kMessage = QStringLiteral("Message");
} // namespace

bool operator==(const IP_CONFIG& a, const IP_CONFIG& b)
{
    return a.IP_MODE == b.IP_MODE && a.LAN_IP == b.LAN_IP && a.LAN_NETMASK == b.LAN_NETMASK && a.LAN_GATEWAY == b.LAN_GATEWAY
        && a.DNS1 == b.DNS1 && a.DNS2 == b.DNS2;
}

CGlobalVar::CGlobalVar()
{
    // Zeroing leaves every text field of the records empty and terminated, and every number 0.
    std::memset(&CurDevice, 0, sizeof CurDevice);
    std::memset(&CurIPConfig, 0, sizeof CurIPConfig);
    std::memset(&NewIPConfig, 0, sizeof NewIPConfig);
    std::memset(&CurWlConfig, 0, sizeof CurWlConfig);
    std::memset(&NewWlConfig, 0, sizeof NewWlConfig);
    // Set before Load so each text already holds the default Load's [String] loop falls back on.
    setBuiltInTexts();
}

CGlobalVar::~CGlobalVar() = default;

void CGlobalVar::setBuiltInTexts()
{
    SecurityNone = QStringLiteral("None");
    SecurityWEP = QStringLiteral("WEP");
    SecurityWPAPSK = QStringLiteral("WPA-PSK");
    AuthenOpen = QStringLiteral("Open");
    AuthenShared = QStringLiteral("Shared");
    AuthenAuto = QStringLiteral("Auto");
    WEP64 = QStringLiteral("64 bit");
    WEP128 = QStringLiteral("128 bit");
    WPA_WPA = QStringLiteral("WPA Only");
    WPA_WPA2 = QStringLiteral("WPA2 Only");
    WPA_WPAAuto = QStringLiteral("WPA or WPA2");
    CipherTKIP = QStringLiteral("TKIP");
    CipherAES = QStringLiteral("AES");
    CipherAuto = QStringLiteral("TKIP and AES");
}

void CGlobalVar::resetForTest()
{
    ExeDir.clear();
    // With Ini gone, ReadString and ReadBool return their defaults until the next Load.
    Ini.reset();
    ShortName.clear();
    MutexName.clear();
    AppTitle.clear();
    MsgTitle.clear();
    AcrobatReaderPath.clear();
    AcrobatReaderTitle.clear();
    Password.clear();
    NonWorking = false;
    SetupMode = WlMethod = WpsMethod = 0;
    std::memset(&CurDevice, 0, sizeof CurDevice);
    std::memset(&CurIPConfig, 0, sizeof CurIPConfig);
    std::memset(&NewIPConfig, 0, sizeof NewIPConfig);
    std::memset(&CurWlConfig, 0, sizeof CurWlConfig);
    std::memset(&NewWlConfig, 0, sizeof NewWlConfig);
    setBuiltInTexts();
}

bool CGlobalVar::Load()
{
    const QFileInfo program(Platform::programFilePath());
    // The trailing "/" lets file names from the settings be joined by plain concatenation.
    ExeDir = program.path() + QLatin1Char('/');
    const QString fileName = program.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "/opt/qlm/Setup.exe" gives the settings file "/opt/qlm/Setup.ini" and "Setup" as the default
    // AppTitle.
    const QString baseName = dot > 0 ? fileName.left(dot) : fileName;
    Ini = std::make_unique<CThreadIni>(ExeDir + baseName + QStringLiteral(".ini"));
    // The values of one start, from one state of the file.
    CIniRun run(Ini.get());

    ShortName = Ini->ReadString(kProduct, QStringLiteral("ShortName"), QStringLiteral("QLM-205WX"));
    MutexName = ShortName + QStringLiteral("_Mutex");
    AppTitle = Ini->ReadString(kProduct, QStringLiteral("AppTitle"), baseName);
    // Defaults chain: MsgTitle falls back to AppTitle, which falls back to the program's base
    // name.
    MsgTitle = Ini->ReadString(kProduct, QStringLiteral("MsgTitle"), AppTitle);
    const QString reader = Ini->ReadString(kProduct, QStringLiteral("AcrobatReader"), QString());
    // An empty setting stays empty rather than becoming the bare program folder.
    AcrobatReaderPath = reader.isEmpty() ? QString() : ExeDir + reader;
    AcrobatReaderTitle = Ini->ReadString(kProduct, QStringLiteral("AcrobatReaderTitle"), QStringLiteral("Adobe Reader 7.0.5 - Setup"));

    Password = QStringLiteral("qovex");
    NonWorking = Ini->ReadBool(kSetting, QStringLiteral("NonWorking"), false);

    struct
    {
        const char* key;
        QString* field;
    } const strings[] = {
        {"SecurityNone", &SecurityNone}, {"SecurityWEP", &SecurityWEP}, {"SecurityWPAPSK", &SecurityWPAPSK},
        {"AuthenOpen", &AuthenOpen},     {"AuthenShared", &AuthenShared}, {"AuthenAuto", &AuthenAuto},
        {"WEP64", &WEP64},               {"WEP128", &WEP128},           {"WPA_WPA", &WPA_WPA},
        {"WPA_WPA2", &WPA_WPA2},         {"WPA_WPAAuto", &WPA_WPAAuto}, {"CipherTKIP", &CipherTKIP},
        {"CipherAES", &CipherAES},       {"CipherAuto", &CipherAuto},
    };
    // Each field's current text is its default, so a key missing from [String] keeps the built-in
    // text.
    for (const auto& s : strings)
        *s.field = Ini->ReadString(kString, QString::fromLatin1(s.key), *s.field);
    // No failure is reported: missing keys simply take their defaults.
    return true;
}

QString CGlobalVar::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    return Ini ? Ini->ReadString(section, key, defaultValue) : defaultValue;
}

bool CGlobalVar::ReadBool(const QString& section, const QString& key, bool defaultValue)
{
    return Ini ? Ini->ReadBool(section, key, defaultValue) : defaultValue;
}

int CGlobalVar::OpenUserGuide()
{
    const QString guide = ReadString(kProduct, QStringLiteral("UserGuide"), QString());
    // Return codes: 2 for no guide setting, no such file or a failed open, 3 when nothing can open
    // it, 0 when opened.
    if (guide.isEmpty())
        return 2;
    // Relative to the program's folder by plain joining, as every file name of the settings.
    const QString path = ExeDir + guide;
    if (!QFileInfo(path).isFile())
        return 2;
    if (!Shell().hasProgramFor(path))
        return 3;
    return Shell().openDocument(path) ? 0 : 2;
}

void CGlobalVar::ResetIPConfig(IP_CONFIG& config)
{
    // Mode 1 is "obtained automatically", with all addresses cleared.
    config.IP_MODE = 1;
    config.LAN_IP = 0;
    config.LAN_NETMASK = 0;
    config.LAN_GATEWAY = 0;
    config.DNS1 = 0;
    config.DNS2 = 0;
}

void CGlobalVar::ResetWlConfig(WL_CONFIG& config)
{
    // The SSID is cut to 32 characters, and SetRecordText again cuts its bytes to 32, so WL_SSID
    // keeps its terminator.
    const QString ssid = ReadString(kSetting, QStringLiteral("SSID"), QStringLiteral("wireless")).left(32);
    SetRecordText(config.WL_SSID, TextToAnsi(ssid));
    config.WL_STD_CH = 0;
    config.WL_EXT_CH = 0;
    std::memset(config.WL_CH_LIST, 0, sizeof config.WL_CH_LIST);
    config.WL_SECURITY_MODE = 0;
    config.WL_AUTH_MODE = 2;
    config.WL_WEPKEY_LEN = 0;
    config.WL_WEPKEY_INDEX = 1;
    std::memset(config.WL_WEPKEY, 0, sizeof config.WL_WEPKEY);
    config.WL_WPA_MODE = 2;
    config.WL_WPA_CIPHER = 2;
    std::memset(config.WL_WPA_PSK, 0, sizeof config.WL_WPA_PSK);
    config.WL_WPS_PIN = 0;
    config.WL_WPS_CLIENT_PIN = 0;
}

QString MessageText(const QString& key, const QString& defaultText)
{
    return GlobalVar.ReadString(kMessage, key, defaultText);
}

int ShowMessageBox(const QString& key, const QString& defaultText, unsigned style)
{
    // Before Load, both the caption and the text are the built-in ones: MsgTitle is still empty.
    return AppMessageBox(MessageText(key, defaultText), GlobalVar.MsgTitle, style);
}

QString MessageText(const MessageDef& message)
{
    return MessageText(QString::fromLatin1(message.key), QString::fromLatin1(message.text));
}

int ShowMessageBox(const MessageDef& message)
{
    return ShowMessageBox(QString::fromLatin1(message.key), QString::fromLatin1(message.text), message.style);
}
