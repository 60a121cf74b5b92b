#pragma once
// The program's windows in one process with the real engine in the PC's network namespace, and
// the steps a user takes through the device pages, for tests that drive the wizard's pages against
// qlm-devsim. Every hook (time scale, message-box answers, the log, the send hook) is set by a
// guard that puts it back.

#include "tests/common/ProgramFixture.h"
#include "tests/net/common/DevsimProcess.h"
#include "tests/net/common/NetnsEnter.h"
#include "tests/net/common/NetnsFixture.h"

#include "app/core/Udebug.h"
#include "app/core/Uutility.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframepassword.h"
#include "pages/Uframesetupmethod.h"
#include "pages/Uframesetwlmethod.h"
#include "protocol/Uformudp.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

inline const QString DEVSIM = QStringLiteral(QLM_BIN_DIR "/qlm-devsim");
inline const QString MAC_A = QStringLiteral("02:51:4C:00:00:0A");
inline const QString MAC_B = QStringLiteral("02:51:4C:00:00:0B");
inline const QString MAC_C = QStringLiteral("02:51:4C:00:00:0C");

inline const QByteArray kIni = "[Setting]\nSkipLicense=1\nSkipTutorial=1\n";
inline const QByteArray kDemoIni = "[Setting]\nSkipLicense=1\nSkipTutorial=1\nNonWorking=1\n";

// Search 800 ms, login and first read 400 ms each: ample inside the namespaces.
constexpr double kSearchScale = 0.2;

inline const QString ER_LOGIN = QStringLiteral("Unable to login the deivce.");
inline const QString ER_CONNECT = QStringLiteral("Unable to connect to the device.");

// Sets the time scale and puts the earlier one back, whatever happens in between.
class ScaleGuard
{
public:
    explicit ScaleGuard(double scale)
        : m_old(Timing::scale())
    {
        Timing::setScale(scale);
    }
    ~ScaleGuard() { Timing::setScale(m_old); }
    ScaleGuard(const ScaleGuard&) = delete;
    ScaleGuard& operator=(const ScaleGuard&) = delete;

private:
    double m_old;
};

// Every message box of a case is answered OK without being shown, and none is left queued.
class MessageAnswers
{
public:
    MessageAnswers()
    {
        MessageBox::setNextAnswer(0);
        MessageBox::takeShown();
        for (int i = 0; i < 8; ++i)
            MessageBox::setNextAnswer(IDOK);
    }
    ~MessageAnswers()
    {
        MessageBox::setNextAnswer(0);
        MessageBox::takeShown();
    }
    MessageAnswers(const MessageAnswers&) = delete;
    MessageAnswers& operator=(const MessageAnswers&) = delete;

    // The texts of the boxes shown since the last call.
    static QStringList texts()
    {
        QStringList out;
        for (const QString& line : MessageBox::takeShown())
            out.append(line.section(QLatin1Char('|'), 1, 1));
        return out;
    }
};

// The program's log, switched on as a user does it (an empty QLMSetup.Log beside the program),
// and off again afterwards.
class LogFile
{
public:
    explicit LogFile(const SettingsFixture& settings)
    {
        m_path = CDebug::mainLogName(settings.programPath());
        QFile f(m_path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.close();
        DebugLog().reopen(settings.programPath());
    }
    ~LogFile() { DebugLog().reopen(QString()); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return DebugLog().isOpen(); }
    qint64 size() const { return QFileInfo(m_path).size(); }
    QString text() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private:
    QString m_path;
};

// Sees every request copy the engine sends; removed again when the guard goes.
class SendHookGuard
{
public:
    SendHookGuard(TFormUDP& engine, TFormUDP::SendHook hook)
        : m_engine(engine)
    {
        m_engine.setSendHook(std::move(hook));
    }
    ~SendHookGuard() { m_engine.setSendHook(nullptr); }
    SendHookGuard(const SendHookGuard&) = delete;
    SendHookGuard& operator=(const SendHookGuard&) = delete;

private:
    TFormUDP& m_engine;
};

// The program's windows with an engine whose sockets live in the PC's namespace. Members go in
// reverse order: the engine closes its sockets before the thread leaves the namespace.
class Session
{
public:
    explicit Session(const QByteArray& ini)
        : fx(ini)
    {
    }
    ~Session()
    {
        engine.reset();
        ns.leave();
        if (FormMain)
            FormMain->hide();
    }

    bool start(const QString& pcNamespace, QString& error)
    {
        if (!ns.enter(pcNamespace, error))
            return false;
        engine = std::make_unique<TFormUDP>();
        FormMain->show();
        FormMain->activateWindow();
        if (!QTest::qWaitForWindowActive(FormMain)) {
            error = QStringLiteral("the wizard window did not become active");
            return false;
        }
        return true;
    }

    ProgramFixture fx;
    MessageAnswers answers;
    ScaleGuard scale{kSearchScale};
    NetnsEnter ns;
    std::unique_ptr<TFormUDP> engine;
};

inline void press(QAbstractButton* button)
{
    QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 2, button->height() / 2));
}

// Replaces the text of an edit box as a user does: select everything, type over it.
inline void retype(QLineEdit* edit, const QString& text)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

// Picks an item of a select-only list by its value with the arrow keys.
inline void chooseByKeys(QComboBox* combo, int value)
{
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentData().toInt() != value; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentData().toInt(), value);
}

inline TFrameBase* page(TFrameBase* p)
{
    return p;
}

// The requests a device heard and took up (answered or refused), in order, searches left out;
// only those sent from the given PC address when one is given.
inline QStringList requestsTaken(const DevsimProcess* sim, const QString& from = QString())
{
    QStringList out;
    for (const QJsonObject& e : sim->entries(QStringLiteral("rx"))) {
        if (!from.isEmpty() && e.value(QStringLiteral("from")).toString().section(QLatin1Char(':'), 0, 0) != from)
            continue;
        const QString op = e.value(QStringLiteral("op")).toString();
        const QString action = e.value(QStringLiteral("action")).toString();
        if (op != QLatin1String("discover") && (action == QLatin1String("answer") || action == QLatin1String("refuse")))
            out.append(op);
    }
    return out;
}

inline QStringList tlvNames(const QJsonObject& entry)
{
    QStringList out;
    for (const QJsonValue& v : entry.value(QStringLiteral("tlvs")).toArray())
        out.append(v.toObject().value(QStringLiteral("name")).toString());
    return out;
}

// Milliseconds between the last journal entry matching `before` and the first `after` entry
// following it; -1 when either is missing.
inline qint64 journalGap(const DevsimProcess* sim, const QString& beforeDir, const QString& beforeOp, const QString& afterDir, const QString& afterOp)
{
    const QList<QJsonObject> all = sim->journal();
    int from = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].value(QStringLiteral("dir")).toString() == beforeDir && all[i].value(QStringLiteral("op")).toString() == beforeOp)
            from = i;
    }
    if (from < 0)
        return -1;
    for (int i = from + 1; i < all.size(); ++i) {
        if (all[i].value(QStringLiteral("dir")).toString() == afterDir && all[i].value(QStringLiteral("op")).toString() == afterOp)
            return all[i].value(QStringLiteral("t")).toInteger() - all[from].value(QStringLiteral("t")).toInteger();
    }
    return -1;
}

// Position of the first journal entry with this direction and request kind; -1 when none.
inline int firstIndex(const DevsimProcess* sim, const QString& dir, const QString& op)
{
    const QList<QJsonObject> all = sim->journal();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].value(QStringLiteral("dir")).toString() == dir && all[i].value(QStringLiteral("op")).toString() == op)
            return i;
    }
    return -1;
}

inline quint32 ip(const char* text)
{
    return TextToIP(QString::fromLatin1(text));
}

// The simulated devices of one test case, each in its namespace, stopped when cleared; and the
// JSON files that give them their starting settings.
class DevsimSet
{
public:
    DevsimProcess* start(const QString& ns, const QString& mac, const QStringList& extra = {})
    {
        QStringList args{QStringLiteral("--mac"), mac, QStringLiteral("--name"), QStringLiteral("QLM-205WX")};
        auto sim = std::make_unique<DevsimProcess>(DEVSIM, args + extra, ns);
        QString error;
        if (!sim->start(error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        m_sims.push_back(std::move(sim));
        return m_sims.back().get();
    }

    QString jsonFile(const QByteArray& json)
    {
        const QString path = m_files.filePath(QStringLiteral("dev%1.json").arg(++m_count));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return path;
    }

    void clear() { m_sims.clear(); }

private:
    QTemporaryDir m_files;
    int m_count = 0;
    std::vector<std::unique_ptr<DevsimProcess>> m_sims;
};

// Device list: search, choose the row of `mac`, Configure; the login page follows.
inline void searchAndConfigure(const QString& mac, int expectedRows = 1)
{
    TFrameDevList* list = FormMain->FrameDevList1;
    QTRY_COMPARE(FormMain->CurPage, page(list));
    press(list->BtnRefresh);
    QVERIFY(list->PlSearch->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!list->PlSearch->isVisible() && list->BtnRefresh->isEnabled(), 5000);
    QCOMPARE(list->LvDevList->topLevelItemCount(), expectedRows);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->LvDevList->topLevelItemCount(); ++i) {
        if (list->LvDevList->topLevelItem(i)->text(1) == mac)
            row = list->LvDevList->topLevelItem(i);
    }
    QVERIFY2(row, qPrintable(mac));
    QTest::mouseClick(list->LvDevList->viewport(), Qt::LeftButton, Qt::NoModifier, list->LvDevList->visualItemRect(row).center());
    QVERIFY(row->isSelected());
    press(list->BtnCfg);
    QTRY_COMPARE(FormMain->CurPage, page(FormMain->FramePassword1));
}

// Login page: type the password, press Login; the setup-method page follows.
inline void login(const QString& password = QStringLiteral("qovex"))
{
    TFramePassword* p = FormMain->FramePassword1;
    retype(p->EdtPassword, password);
    press(p->BtnLogin);
    QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetupMethod1));
}

// From the start to the setup-method page of device C.
inline void reachSetupMethod()
{
    searchAndConfigure(MAC_C);
    if (QTest::currentTestFailed())
        return;
    login();
}

// From the setup-method page of a device in automatic addressing to the wireless method page:
// Dynamic sends nothing then.
inline void reachWirelessMethod()
{
    reachSetupMethod();
    if (QTest::currentTestFailed())
        return;
    press(FormMain->FrameSetupMethod1->BtnNext);
    QTRY_COMPARE(FormMain->CurPage, page(FormMain->FrameSetWlMethod1));
}
