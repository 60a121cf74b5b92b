#pragma once
// The program's global state: what the settings file says, the wizard's choices, the login
// password, the chosen device and the device's configuration records.

#include "app/core/Umsgbox.h"
#include "app/core/Uthreadini.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <memory>

// One device found on the network.
struct DEV_INFO
{
    quint32 AdapterIP;   // local address whose socket received the reply
    quint32 AdapterMask; // that address's netmask
    quint32 DevIP;       // source address of the reply
    quint8 DevMAC[6];
    char DevName[34];    // zero-terminated, at most 33 characters
};

// LAN settings; addresses with the first dotted part most significant.
struct IP_CONFIG
{
    qint32 IP_MODE; // 1 obtained automatically, 0 static
    quint32 LAN_IP;
    quint32 LAN_NETMASK;
    quint32 LAN_GATEWAY;
    quint32 DNS1; // kept for the address page, never sent
    quint32 DNS2;
};

// Wireless settings.
struct WL_CONFIG
{
    char WL_SSID[33];
    quint8 WL_STD_CH;
    quint8 WL_EXT_CH;
    quint8 WL_CH_LIST[256]; // channel numbers, zero-terminated
    qint32 WL_SECURITY_MODE;
    qint32 WL_AUTH_MODE;
    qint32 WL_WEPKEY_LEN;
    qint32 WL_WEPKEY_INDEX;
    char WL_WEPKEY[128];
    qint32 WL_WPA_MODE;
    qint32 WL_WPA_CIPHER;
    char WL_WPA_PSK[128];
    quint32 WL_WPS_PIN;        // the device's own PIN
    qint32 WL_WPS_CLIENT_PIN;  // the PIN the user enters for WPS
};

bool operator==(const IP_CONFIG& a, const IP_CONFIG& b);
inline bool operator!=(const IP_CONFIG& a, const IP_CONFIG& b) { return !(a == b); }

// Text of a fixed-size record field: up to its terminator, never past the field.
template <size_t N>
QByteArray RecordText(const char (&field)[N])
{
    const void* nul = std::memchr(field, 0, N);
    return QByteArray(field, nul ? int(static_cast<const char*>(nul) - field) : int(N));
}

// Stores a text into a fixed-size record field, cut to leave room for the terminator; the rest of
// the field is cleared.
template <size_t N>
void SetRecordText(char (&field)[N], const QByteArray& text)
{
    const size_t n = std::min(size_t(text.size()), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), n);
}

// Security modes, WEP and WPA enumerations as stored in the records and sent on the wire.
enum : qint32 {
    SECURITY_NONE = 0,
    SECURITY_WEP = 1,
    SECURITY_WPAPSK = 2,
};

class CGlobalVar
{
public:
    CGlobalVar();
    ~CGlobalVar();
    CGlobalVar(const CGlobalVar&) = delete;
    CGlobalVar& operator=(const CGlobalVar&) = delete;

    QString ExeDir; // directory of the program file, with a trailing separator
    std::unique_ptr<CThreadIni> Ini;
    QString ShortName;
    QString MutexName;
    QString AppTitle;
    QString MsgTitle;
    QString AcrobatReaderPath;
    QString AcrobatReaderTitle;
    QString Password;
    bool NonWorking = false;
    DEV_INFO CurDevice;
    qint32 SetupMode = 0;
    qint32 WlMethod = 0;
    qint32 WpsMethod = 0;
    IP_CONFIG CurIPConfig;
    IP_CONFIG NewIPConfig;
    WL_CONFIG CurWlConfig;
    WL_CONFIG NewWlConfig;

    QString SecurityNone;
    QString SecurityWEP;
    QString SecurityWPAPSK;
    QString AuthenOpen;
    QString AuthenShared;
    QString AuthenAuto;
    QString WEP64;
    QString WEP128;
    QString WPA_WPA;
    QString WPA_WPA2;
    QString WPA_WPAAuto;
    QString CipherTKIP;
    QString CipherAES;
    QString CipherAuto;

    bool Load();
    int OpenUserGuide();
    void ResetIPConfig(IP_CONFIG& config);
    void ResetWlConfig(WL_CONFIG& config);

    // Reads a setting, answering the default before the settings are loaded.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue);

    // Puts the object back into its state at program start (tests that load several settings files).
    void resetForTest();

private:
    void setBuiltInTexts();
};

extern CGlobalVar GlobalVar;

// Message box texts come from the [Message] section by key, with a built-in default.
QString MessageText(const QString& key, const QString& defaultText);
// Shows the message box of a key with the caption MsgTitle; returns the button pressed.
int ShowMessageBox(const QString& key, const QString& defaultText, unsigned style);

// The program's message boxes: key in [Message], built-in text and style.
struct MessageDef
{
    const char* key;
    const char* text;
    unsigned style;
};

namespace Msg {
constexpr unsigned Info = MB_ICONINFORMATION;
constexpr unsigned YesNo = MB_YESNO;
constexpr MessageDef MSG_Exit{"MSG_Exit", "Do you want to exit the Setup Wizard?", YesNo};
constexpr MessageDef ER_CONNECT{"ER_CONNECT", "Unable to connect to the device.", Info};
constexpr MessageDef ER_LOGIN{"ER_LOGIN", "Unable to login the deivce.", Info};
constexpr MessageDef ER_FILE_UG{"ER_FILE_UG", "Unable to open the user guide.", Info};
constexpr MessageDef MSG_InstAcrobat{"MSG_InstAcrobat", "Acrobat Reader is not installed. Would you like to install it now?", YesNo};
constexpr MessageDef ER_FILE_Acrobat{"ER_FILE_Acrobat", "Unable to find Acrobat Reader setup file.", Info};
constexpr MessageDef ER_Empty_SSID{"ER_Empty_SSID", "No SSID", Info};
constexpr MessageDef ER_WEPKey{"ER_WEPKey", "You have entered an incorrect WEP key. Please try again.", Info};
constexpr MessageDef ER_PSKKeyHex{"ER_PSKKeyHex", "Passphrase should be 64 hex digits.", Info};
constexpr MessageDef ER_PSKKey{"ER_PSKKey", "Passphrase should be between 8 to 63 charachers in ASCII format.", Info};
constexpr MessageDef ER_PIN_Code{"ER_PIN_Code", "Invaild PIN Code", Info};
// The settings sheet could not be written; the file name and the system's reason follow the text.
constexpr MessageDef ER_SaveFile{"ER_SaveFile", "Unable to save the configuration settings.", Info};
constexpr MessageDef ER_Ethr_Interface{"ER_Ethr_Interface", "Unable to initialize adapter interface.", MB_OK};
} // namespace Msg

QString MessageText(const MessageDef& message);
int ShowMessageBox(const MessageDef& message);
