// The program's application object with its real windows: captions exactly as the settings give
// them, and the error box of a graphics exception that escapes an event handler.

#include "tests/common/ProgramFixture.h"
#include "app/gui/Uapplication.h"
#include "app/core/Uexception.h"

#include <QMessageBox>
#include <QWindow>

namespace {
// A control whose picture cannot be made, as an unreadable replacement picture gives.
// Fails as a shaped button does when its window region cannot be made: in its resize handler.
// (Not from a mouse handler: the toolkit copies a mouse event on its way to the widget, and that
// copy is never freed when an exception passes it.)
class BrokenPicture : public QWidget
{
public:
    bool broken = false;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (broken)
            throw EGraphicsError(QStringLiteral("Bitmap image is not valid"));
    }
};

// The caption of the message box shown now, from its window as the window system gets it; the
// box is then closed with OK.
QStringList captionOfShownBox()
{
    QStringList caption;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            caption << box->windowTitle() << (box->windowHandle() ? box->windowHandle()->title() : QStringLiteral("<no window>"));
            box->button(QMessageBox::Ok)->click();
        }
    }
    return caption;
}
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TApplication::configure(); }

    void captionsAreExactlyTheSettings()
    {
        ProgramFixture fx("[Product]\nAppTitle=QLM Caption Test\nMsgTitle=QLM Messages\n[FormAutorun]\nFormAutorun=QLM Launcher\n");
        // Nothing the window system would add to every caption.
        QVERIFY(!QGuiApplication::applicationDisplayName().contains(QLatin1String("QLM")));
        QCOMPARE(fx.autorun->windowTitle(), QStringLiteral("QLM Launcher"));
        QTRY_VERIFY(fx.autorun->windowHandle());
        QCOMPARE(fx.autorun->windowHandle()->title(), QStringLiteral("QLM Launcher"));
        QCOMPARE(fx.main->windowTitle(), QStringLiteral("QLM Caption Test"));
    }

    void messageBoxCaption_data()
    {
        QTest::addColumn<QByteArray>("msgTitle");
        QTest::addColumn<QString>("caption");
        QTest::newRow("message title") << QByteArray("MsgTitle=QLM Messages\n") << QStringLiteral("QLM Messages");
        QTest::newRow("empty message title") << QByteArray("MsgTitle=\n") << QString();
        QTest::newRow("no message title: the application title") << QByteArray() << QStringLiteral("QLM Caption Test");
    }
    void messageBoxCaption()
    {
        QFETCH(QByteArray, msgTitle);
        QFETCH(QString, caption);
        ProgramFixture fx("[Product]\nAppTitle=QLM Caption Test\nUserGuide=Missing.pdf\n" + msgTitle);
        // The real box, not an answer from the queue.
        QStringList seen;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            seen = captionOfShownBox();
        });
        fx.autorun->BtnUG->click();
        QCOMPARE(seen, (QStringList{caption, caption}));
    }

    void graphicsExceptionInAnEventHandlerReachesTheMessageBox()
    {
        ProgramFixture fx("[Product]\nAppTitle=QLM Caption Test\nMsgTitle=QLM Messages\n");
        BrokenPicture picture;
        picture.resize(40, 40);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        MessageBox::setNextAnswer(IDOK);
        // A box that passes the hook by would wait for a person: close it so the check can fail.
        QTimer::singleShot(5000, &picture, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        picture.broken = true;
        picture.resize(60, 60);
        // The standard error box: the message under the application title, an error icon and OK.
        QCOMPARE(MessageBox::takeShown(), QStringList{QStringLiteral("QLM Caption Test|Bitmap image is not valid|10")});
        // The program goes on.
        QVERIFY(fx.autorun->isVisible());
    }
};

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
