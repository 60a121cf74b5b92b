// Posting to and sending through the application's message layer.

#include "app/core/Umessages.h"

#include <QCoreApplication>
#include <QTest>

namespace {
class Recorder : public QObject
{
public:
    QList<QList<qint64>> seen;
    // Handles only application messages: it records msg, wParam and lParam, sets the result to 42
    // and reports the event handled. Every other event goes on to QObject.
    bool event(QEvent* e) override
    {
        if (CAppMessage* m = CAppMessage::from(e)) {
            seen.append({qint64(m->msg), qint64(m->wParam), qint64(m->lParam)});
            // The value SendAppMessage hands back to its caller, as the synchronous test checks.
            m->result = 42;
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // Pins the numeric values of the message, request and command constants, so a renumbering
    // fails here.
    void numbersStayAsTheHomePlatformHasThem()
    {
        QCOMPARE(unsigned(UM_WIZARD_CMD), 0x8064u);
        QCOMPARE(unsigned(UM_UDP_SOCKET), 0x8065u);
        QCOMPARE(unsigned(UM_UDP_RESULT), 0x8066u);
        QCOMPARE(unsigned(UM_UDP_TIMEOUT), 0x8067u);
        QCOMPARE(unsigned(UM_UDP_EVENT), 0x8068u);
        QCOMPARE(int(REQ_WPS_PIN), 8);
        QCOMPARE(int(WIZCMD_BACK), 3);
    }

    void postedMessagesArriveInOrderAfterTheCurrentHandler()
    {
        Recorder main;
        SetMainWindow(&main);
        // Posting only queues the message: nothing arrives until the event loop delivers posted
        // events, and the two messages arrive in the order they were posted.
        QVERIFY(PostToMainWindow(UM_UDP_RESULT, REQ_LOGIN, 1));
        QVERIFY(PostToMainWindow(UM_UDP_EVENT, 150, -1));
        QVERIFY(main.seen.isEmpty());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(main.seen.size(), 2);
        QCOMPARE(main.seen[0], (QList<qint64>{UM_UDP_RESULT, REQ_LOGIN, 1}));
        QCOMPARE(main.seen[1], (QList<qint64>{UM_UDP_EVENT, 150, -1}));
        // Cleared because main lives on the stack and is destroyed when this test returns.
        SetMainWindow(nullptr);
    }

    void sendIsSynchronousAndReturnsTheResult()
    {
        Recorder target;
        // Delivered before the call returns, with the handler's result as the return value.
        QCOMPARE(SendAppMessage(&target, UM_WIZARD_CMD, WIZCMD_NEXT, 0), LPARAM(42));
        QCOMPARE(target.seen.size(), 1);
    }

    void noMainWindowMeansNothingIsPosted()
    {
        SetMainWindow(nullptr);
        QVERIFY(!PostToMainWindow(UM_UDP_RESULT, 0, 0));
        // With no main window, posting reports false; sending to a null target returns 0.
        QCOMPARE(SendAppMessage(nullptr, UM_UDP_RESULT, 0, 0), LPARAM(0));
    }

    void aDestroyedMainWindowIsForgotten()
    {
        auto* main = new Recorder;
        SetMainWindow(main);
        // Deleting the window clears the stored main window by itself, so later posts fail rather
        // than reach a destroyed object.
        delete main;
        QCOMPARE(MainWindow(), nullptr);
        QVERIFY(!PostToMainWindow(UM_UDP_RESULT, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
