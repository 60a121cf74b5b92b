#pragma once
// What the simulated access point is told to be: its devices (name, MAC, password, starting LAN and
// wireless settings) and how it behaves on the wire (ports, interfaces, broadcast or unicast
// answers, refused and silent request kinds, delays, the WPS status script, connect-timeout events).
// Read from a JSON file first, then from the command line, which overrides the file.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class QCommandLineParser;

// The requests a device tells apart. Set-configuration requests are told apart by their first record.
enum class RequestKind { Discover, Login, Logout, GetConfig, SetLan, SetWl, WpsPbc, WpsPin, Unknown };

QString kindName(RequestKind kind);
bool kindFromName(const QString& name, RequestKind& kind);

enum class ReplyMode { Broadcast, Unicast };

using MacAddress = std::array<quint8, 6>;

struct LanSettings
{
    quint8 mode = 1; // 1 obtained automatically, 0 static
    quint32 ip = 0xC0A80001;      // 192.168.0.1
    quint32 mask = 0xFFFFFF00;    // 255.255.255.0
    quint32 gateway = 0;
};

struct WirelessSettings
{
    QByteArray ssid = "QLM-205WX";
    quint8 stdChannel = 6;
    quint8 extChannel = 0;
    QByteArray channels = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 11);
    quint8 security = 0;   // 0 none, 1 WEP, 2 WPA-PSK
    quint8 auth = 2;       // 0 open, 1 shared, 2 automatic
    quint8 wepKeyLength = 0; // 0 64-bit, 1 128-bit
    quint8 wepKeyIndex = 1;
    QByteArray wepKey;
    quint8 wpaMode = 2;    // 0 WPA, 1 WPA2, 2 either
    quint8 wpaCipher = 2;  // 0 TKIP, 1 AES, 2 both
    QByteArray psk;
    quint32 wpsPin = 12345670;
};

struct DeviceSettings
{
    QString name = QStringLiteral("QLM-205WX");
    MacAddress mac{{0x02, 0x51, 0x4C, 0x00, 0x00, 0x01}};
    QByteArray password = "qovex";
    ReplyMode reply = ReplyMode::Broadcast;
    LanSettings lan;
    WirelessSettings wireless;
};

struct WpsStep
{
    int delayMs = 0; // after the previous step (the first: after the accepting reply)
    quint32 status = 0;
};

struct SimSettings
{
    quint16 port = 5432;
    quint16 sessionPort = 0; // named in login replies and listened on too; 0: none
    QStringList interfaces;  // empty: every interface
    QString journal;
    QSet<RequestKind> refuse;
    QSet<RequestKind> silent;
    QHash<RequestKind, int> silentAfter; // answer this many of a kind, then keep silent
    int delayMs = 0;
    QHash<RequestKind, int> kindDelays;
    QList<WpsStep> wpsScript{{100, 3}, {200, 9}, {200, 34}};
    int connectTimeoutAfterMs = 0; // idle time of a session before the device ends it; 0: never
    QSet<RequestKind> connectTimeoutOn; // end the session right after answering these kinds
    bool sessionCheck = true;      // session requests need a login first
    bool emptyConfig = false;      // configuration reads are answered with an empty payload
    bool exitWithParent = false;
    QList<DeviceSettings> devices{DeviceSettings()};

    int delayFor(RequestKind kind) const { return kindDelays.value(kind, delayMs); }
};

// Applies a JSON configuration file on top of the defaults. False with a message on bad content.
bool loadSettingsFile(const QString& path, SimSettings& settings, QString& error);
bool applySettingsJson(const QJsonObject& json, SimSettings& settings, QString& error);

// Declares the command-line options; applyCommandLine then lays them over the file's values.
void addCommandLineOptions(QCommandLineParser& parser);
bool applyCommandLine(const QCommandLineParser& parser, SimSettings& settings, QString& error);

// Several devices from one: names from a pattern ("%d" is the 1-based number), consecutive MACs.
void expandDevices(SimSettings& settings, int count, const QString& namePattern);
