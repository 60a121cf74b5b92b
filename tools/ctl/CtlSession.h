#pragma once
// qlmctl's side of the engine: the object installed as the main window, which turns the posted
// engine messages into outcomes, and the command flows, which send the same requests with the same
// waits as the wizard's pages and follow the answers to success, refusal or time-out.

#include "tools/ctl/CtlFormat.h"
#include "app/core/Umessages.h"
#include "app/core/Uwaits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QEventLoop;
class TFormUDP;

enum CtlExit {
    EXIT_OK = 0,
    EXIT_FAILED = 1,     // the device refused, or WPS failed
    EXIT_USAGE = 2,      // bad arguments, no password
    EXIT_TIMEOUT = 3,    // the device did not answer in time
    EXIT_NOT_FOUND = 4,  // no device with that MAC answered the discovery
    EXIT_NO_ADAPTER = 5, // no adapter socket could be opened
};

struct EngineMessage
{
    unsigned msg = 0;
    int wParam = 0;
    qint64 lParam = 0;
};

class CtlReceiver : public QObject
{
public:
    // Waits, pumping the event loop, for the first message that accept takes; the messages it
    // passes over are dropped, as a page drops the kinds it does not wait for. False when the
    // guard time runs out first (the engine's own timer normally ends every wait).
    bool waitFor(const std::function<bool(const EngineMessage&)>& accept, int guardMs, EngineMessage& out);

protected:
    bool event(QEvent* e) override;

private:
    QList<EngineMessage> m_queue;
    QEventLoop* m_loop = nullptr;
};

struct CtlOptions
{
    bool json = false;
    int discoverWait = WAIT_DISCOVER;
    int settleMs = -1; // -1: the wizard's pauses
};

// A set of new settings for one command.
struct SetRequest
{
    enum Kind { Lan, Wireless, WpsPbc, WpsPin } kind = Lan;
    IP_CONFIG ip{};
    bool dhcp = false;
    QByteArray ssid;
    qint32 security = 0;
    qint32 auth = 2;
    qint32 wepKeyLength = 0;
    QByteArray wepKey;
    qint32 wpaMode = 2;
    qint32 wpaCipher = 2;
    QByteArray psk;
    qint32 pin = 0;
};

// Lays a LAN or wireless request over the records that go to the device, as the address and
// wireless pages do.
void ApplyRequestToRecords(const SetRequest& request, IP_CONFIG& ip, WL_CONFIG& wl);
// How a request kind is named in messages ("LAN settings", "login", ...).
QString RequestKindName(int kind);

// `apply`: the plan file, how many devices are worked on at once, and the passwords tried on
// devices whose row names none.
struct ApplyOptions
{
    QString planPath;
    int jobs = 8;
    QStringList passwords;
};

class CtlSession
{
public:
    CtlSession(TFormUDP& engine, CtlReceiver& receiver, const CtlOptions& options);

    int discover();
    int get(const QByteArray& mac);
    int set(const QByteArray& mac, const SetRequest& request);
    // Every device of a plan (in CtlApply.cpp).
    int apply(const ApplyOptions& options);

    // What the command found, for --json; errors land in "error".
    QJsonObject result() const { return m_result; }
    // The one-line reason of a failure.
    QString error() const { return m_error; }

private:
    struct Outcome
    {
        bool timeout = false;
        qint64 result = 0;
    };

    int runDiscovery(QList<DEV_INFO>& devices);
    int chooseAndLogin(const QByteArray& mac);
    Outcome request(int kind, const std::function<void()>& send, int waitMs);
    int fail(int code, const QString& message, const QString& stage);
    int login();
    int readBack(const QString& stage);
    int followWps();
    void pause(int productMs);
    void note(const QString& line);

    TFormUDP& m_engine;
    CtlReceiver& m_receiver;
    CtlOptions m_options;
    QList<ProbeCopy> m_probes;
    QJsonObject m_result;
    QJsonArray m_events;
    QString m_error;
    bool m_configSent = false; // the configuration read after login carried settings
};
