// Ownership of controls and the text and layout overrides of the settings file, on a window that
// holds a page of its own.

#include "controls/Paintpanel.h"
#include "tests/common/SettingsFixture.h"
#include "controls/Sortlistview.h"
#include "app/gui/Uloaders.h"
#include "app/gui/Uowner.h"
#include "controls/Utrifacebtn.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {

// A 40 x 16 face with a fuchsia top-left pixel; with autoShape on, BtnNext keeps this size instead
// of a size taken from the settings.
QPixmap buttonFace()
{
    QImage image(40, 16, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, QColor(255, 0, 255));
    return QPixmap::fromImage(image);
}

// A page: owns its own controls.
class TFramePage : public QWidget
{
public:
    explicit TFramePage(QWidget* parent)
        : QWidget(parent)
    {
        // Marking the page as an owner makes its controls belong to it and keeps them out of the
        // window's owned list.
        MarkOwner(this);
        setObjectName(QStringLiteral("FramePage1"));
        setGeometry(0, 104, 600, 323);
        LbInfo = new QLabel(QStringLiteral("Page info"), this);
        LbInfo->setObjectName(QStringLiteral("LbInfo"));
        LbInfo->setGeometry(10, 10, 100, 13);
        GBoxPage = new QGroupBox(QStringLiteral("Page group"), this);
        GBoxPage->setObjectName(QStringLiteral("GBoxPage"));
        BtnBack = new TTrifaceBtn(this);
        BtnBack->setObjectName(QStringLiteral("BtnBack"));
        BtnBack->setText(QStringLiteral("Back"));
        BtnBack->setGeometry(389, 288, 85, 21);
    }
    QLabel* LbInfo;
    QGroupBox* GBoxPage;
    TTrifaceBtn* BtnBack;
};

// A window with controls of every kind the loaders know, some inside a group box, and one page.
class TFormTest : public QWidget
{
public:
    TFormTest()
    {
        // The window is an owner; its owned list follows creation order and reaches into the group
        // box, which is not an owner.
        MarkOwner(this);
        setObjectName(QStringLiteral("FormTest"));
        setWindowTitle(QStringLiteral("Application"));
        resize(600, 450);
        LbTitle = new QLabel(QStringLiteral("Title"), this);
        LbTitle->setObjectName(QStringLiteral("LbTitle"));
        LbTitle->setGeometry(10, 10, 100, 13);
        GBoxInfo = new QGroupBox(QStringLiteral("Info"), this);
        GBoxInfo->setObjectName(QStringLiteral("GBoxInfo"));
        GBoxInfo->setGeometry(10, 30, 300, 200);
        // ChkAccept, RBtnAuto, LvList and EdtName are children of GBoxInfo, but the window owns
        // them.
        ChkAccept = new QCheckBox(QStringLiteral("Accept"), GBoxInfo);
        ChkAccept->setObjectName(QStringLiteral("ChkAccept"));
        ChkAccept->setGeometry(8, 20, 100, 17);
        RBtnAuto = new QRadioButton(QStringLiteral("Auto"), GBoxInfo);
        RBtnAuto->setObjectName(QStringLiteral("RBtnAuto"));
        RBtnAuto->setGeometry(8, 40, 100, 17);
        LvList = new TSortListView(GBoxInfo);
        LvList->setObjectName(QStringLiteral("LvList"));
        LvList->setColumnCount(2);
        LvList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("MAC Address")});
        LvList->setGeometry(8, 60, 280, 100);
        EdtName = new QLineEdit(QStringLiteral("keep"), GBoxInfo);
        EdtName->setObjectName(QStringLiteral("EdtName"));
        EdtName->setGeometry(8, 170, 100, 21);
        PlSearch = new TPaintPanel(this);
        PlSearch->setObjectName(QStringLiteral("PlSearch"));
        PlSearch->setText(QStringLiteral("Searching..."));
        PlSearch->setGeometry(320, 30, 100, 26);
        BtnNext = new TTrifaceBtn(this);
        BtnNext->setObjectName(QStringLiteral("BtnNext"));
        BtnNext->setText(QStringLiteral("Next"));
        BtnNext->setGeometry(492, 400, 85, 21);
        BtnNext->setFace(buttonFace());
        BtnNext->setAutoShape(true);
        // An action and a timer are not widgets, yet they appear in the owned list and can be
        // renamed or hidden.
        ActHelp = new QAction(QStringLiteral("Help"), this);
        ActHelp->setObjectName(QStringLiteral("ActHelp"));
        TimerPoll = new QTimer(this);
        TimerPoll->setObjectName(QStringLiteral("TimerPoll"));
        // The page is created last and so comes last in the window's owned list, without its own
        // controls.
        FramePage1 = new TFramePage(this);
    }
    QLabel* LbTitle;
    QGroupBox* GBoxInfo;
    QCheckBox* ChkAccept;
    QRadioButton* RBtnAuto;
    TSortListView* LvList;
    QLineEdit* EdtName;
    TPaintPanel* PlSearch;
    TTrifaceBtn* BtnNext;
    QAction* ActHelp;
    QTimer* TimerPoll;
    TFramePage* FramePage1;
};

// Everything the loaders may change, to compare before and after.
QStringList snapshot(QWidget* owner)
{
    // Records the title, then one line per owned component in ownership order: its name, geometry
    // and hidden flag for widgets, and every text that a matching cast exposes, including header
    // columns and action visibility.
    QStringList out;
    out << owner->windowTitle();
    for (QObject* o : OwnedComponents(owner)) {
        QString line = o->objectName();
        if (auto* w = qobject_cast<QWidget*>(o))
            line += QStringLiteral(" %1,%2,%3,%4 %5").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()).arg(w->isHidden());
        if (auto* l = qobject_cast<QLabel*>(o))
            line += QLatin1Char(' ') + l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            line += QLatin1Char(' ') + b->text();
        if (auto* g = qobject_cast<QGroupBox*>(o))
            line += QLatin1Char(' ') + g->title();
        if (auto* a = qobject_cast<QAction*>(o))
            line += QStringLiteral(" %1 %2").arg(a->text()).arg(a->isVisible());
        if (auto* t = qobject_cast<QTreeWidget*>(o))
            for (int c = 0; c < t->columnCount(); ++c)
                line += QLatin1Char(' ') + t->headerItem()->text(c);
        if (auto* e = qobject_cast<QLineEdit*>(o))
            line += QLatin1Char(' ') + e->text();
        out << line;
    }
    return out;
}

QStringList names(const QList<QObject*>& objects)
{
    QStringList out;
    // Object names in the order of the given list.
    for (QObject* o : objects)
        out << o->objectName();
    return out;
}

} // namespace

class TestLoaders : public QObject
{
    Q_OBJECT

private slots:
    void ownershipFollowsCreationOrder()
    {
        TFormTest form;
        // Raising a control reorders Qt's children but not ownership.
        form.LbTitle->raise();
        form.GBoxInfo->lower();
        const QStringList expected{"LbTitle", "GBoxInfo", "ChkAccept", "RBtnAuto", "LvList", "EdtName",
                                   "PlSearch", "BtnNext", "ActHelp", "TimerPoll", "FramePage1"};
        QCOMPARE(names(OwnedComponents(&form)), expected);
        QVERIFY(IsOwner(&form));
        QVERIFY(IsOwner(form.FramePage1));
        // The group box is not an owner, which is why its children are in the window's list.
        QVERIFY(!IsOwner(form.GBoxInfo));
        QCOMPARE(names(OwnedComponents(form.FramePage1)), (QStringList{"LbInfo", "GBoxPage", "BtnBack"}));
    }

    void overridesMoveResizeHideAndRename()
    {
        SettingsFixture settings;
        // [FormTest] holds texts keyed by object name, with the window's own name for its title
        // and <list>_Col<n> for header columns; _CtrlPos holds x, y, width, height; _Visible holds
        // 0 or 1; the page's layout sections add its object name to the window's section name.
        settings.load("[FormTest]\r\n"
                      "FormTest=Renamed window\r\n"
                      "LbTitle=New title\r\n"
                      "ChkAccept=I agree\r\n"
                      "RBtnAuto=Automatic\r\n"
                      "LvList_Col0=Device\r\n"
                      "LvList_Col1=Hardware address\r\n"
                      "LvList_Col2=no such column\r\n"
                      "GBoxInfo=Details\r\n"
                      "PlSearch=Looking...\r\n"
                      "BtnNext=Forward\r\n"
                      "ActHelp=Manual\r\n"
                      "EdtName=not for edit boxes\r\n"
                      "LbInfo=not the page's\r\n"
                      "[FormTest_CtrlPos]\r\n"
                      "LbTitle=11, 12, 213, 14\r\n"
                      "ChkAccept=5 x 7\r\n"
                      "RBtnAuto=30,31\r\n"
                      "LvList=1,2,3,4,5\r\n"
                      "BtnNext=300 350 500 500\r\n"
                      "PlSearch=   \r\n"
                      "[FormTest_Visible]\r\n"
                      "PlSearch=0\r\n"
                      "ActHelp=0\r\n"
                      "[FormTest_FramePage1_CtrlPos]\r\n"
                      "LbInfo=20,21\r\n"
                      "[FormTest_FramePage1_Visible]\r\n"
                      "BtnBack=0\r\n"
                      "[TFramePage]\r\n"
                      "LbInfo=Page text\r\n"
                      "GBoxPage=Page box\r\n");
        TFormTest form;
        LoadTexts(&form, QStringLiteral("FormTest"));
        LoadLayout(&form, QStringLiteral("FormTest"));

        QCOMPARE(form.windowTitle(), QStringLiteral("Renamed window"));
        QCOMPARE(form.LbTitle->text(), QStringLiteral("New title"));
        QCOMPARE(form.ChkAccept->text(), QStringLiteral("I agree"));
        QCOMPARE(form.RBtnAuto->text(), QStringLiteral("Automatic"));
        QCOMPARE(form.LvList->headerItem()->text(0), QStringLiteral("Device"));
        QCOMPARE(form.LvList->headerItem()->text(1), QStringLiteral("Hardware address"));
        QCOMPARE(form.LvList->columnCount(), 2);
        // A group box title gets one space of padding on each side.
        QCOMPARE(form.GBoxInfo->title(), QStringLiteral(" Details "));
        QCOMPARE(form.PlSearch->text(), QStringLiteral("Looking..."));
        QCOMPARE(form.BtnNext->text(), QStringLiteral("Forward"));
        QCOMPARE(form.ActHelp->text(), QStringLiteral("Manual"));
        // Edit boxes keep their text even when an entry names them.
        QCOMPARE(form.EdtName->text(), QStringLiteral("keep"));
        // Texts do not reach into the page; the page loads its own.
        QCOMPARE(form.FramePage1->LbInfo->text(), QStringLiteral("Page info"));

        // Four numbers set x, y, width and height.
        QCOMPARE(form.LbTitle->geometry(), QRect(11, 12, 213, 14));
        // A letter among the numbers is skipped and the next number moves up.
        QCOMPARE(form.ChkAccept->geometry(), QRect(5, 7, 100, 17));
        // Two numbers move without resizing; a fifth is ignored.
        QCOMPARE(form.RBtnAuto->geometry(), QRect(30, 31, 100, 17));
        QCOMPARE(form.LvList->geometry(), QRect(1, 2, 3, 4));
        // A shaped button keeps its face size.
        QCOMPARE(form.BtnNext->geometry(), QRect(300, 350, 40, 16));
        // A blank value leaves the geometry unchanged, and Visible=0 hides the panel.
        QCOMPARE(form.PlSearch->geometry(), QRect(320, 30, 100, 26));
        QVERIFY(form.PlSearch->isHidden());
        // Visible=0 applies to actions too; LbTitle, which has no Visible entry, keeps its state.
        QVERIFY(!form.ActHelp->isVisible());
        QVERIFY(!form.LbTitle->isHidden());
        // The page got its own layout section.
        QCOMPARE(form.FramePage1->LbInfo->geometry(), QRect(20, 21, 100, 13));
        QVERIFY(form.FramePage1->BtnBack->isHidden());
        // Hiding a control inside the page does not hide the page.
        QVERIFY(!form.FramePage1->isHidden());

        // Page texts come from the section named in this call, not from the window's section.
        LoadTexts(form.FramePage1, QStringLiteral("TFramePage"));
        QCOMPARE(form.FramePage1->LbInfo->text(), QStringLiteral("Page text"));
        QCOMPARE(form.FramePage1->GBoxPage->title(), QStringLiteral(" Page box "));
        // A page is no top-level window: no caption key.
        QCOMPARE(form.windowTitle(), QStringLiteral("Renamed window"));
    }

    void hostilePositions_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QRect>("expected");
        // Negative width and height become 0 while negative positions stay; the largest ints come
        // out as QWIDGETSIZE_MAX and the smallest as -QWIDGETSIZE_MAX, with the size kept when
        // only two numbers are given; only the first four of twenty numbers count; text with no
        // numbers keeps the constructed (10,10,100,13); "$10" and "0x20" are read as hexadecimal
        // 16 and 32.
        QTest::newRow("negative size") << QByteArray("-5,-6,-100,-100") << QRect(-5, -6, 0, 0);
        QTest::newRow("largest numbers") << QByteArray("2147483647,2147483647,2147483647,2147483647")
                                         << QRect(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QTest::newRow("smallest numbers") << QByteArray("-2147483648,-2147483648") << QRect(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX, 100, 13);
        QTest::newRow("more than sixteen numbers") << QByteArray("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20")
                                                   << QRect(1, 2, 3, 4);
        QTest::newRow("only letters") << QByteArray("left, top") << QRect(10, 10, 100, 13);
        QTest::newRow("hexadecimal") << QByteArray("$10, 0x20") << QRect(16, 32, 100, 13);
    }
    void hostilePositions()
    {
        QFETCH(QByteArray, value);
        QFETCH(QRect, expected);
        SettingsFixture settings;
        settings.load("[FormTest_CtrlPos]\r\nLbTitle=" + value + "\r\n");
        TFormTest form;
        LoadLayout(&form, QStringLiteral("FormTest"));
        QCOMPARE(form.LbTitle->geometry(), expected);
    }

    void shownControlComesBackFromHidden()
    {
        SettingsFixture settings;
        // Visible=1 shows again a control that was hidden in code.
        settings.load("[FormTest_Visible]\r\nPlSearch=1\r\n");
        TFormTest form;
        form.PlSearch->hide();
        LoadLayout(&form, QStringLiteral("FormTest"));
        QVERIFY(!form.PlSearch->isHidden());
    }

    void withoutSettingsOnlyGroupBoxesChange_data()
    {
        QTest::addColumn<bool>("loaded");
        // Covers both a load with no settings file and no load at all.
        QTest::newRow("no settings file") << true;
        QTest::newRow("settings not loaded yet") << false;
    }
    void withoutSettingsOnlyGroupBoxesChange()
    {
        QFETCH(bool, loaded);
        SettingsFixture settings;
        if (loaded)
            settings.loadWithoutFile();
        TFormTest form;
        QStringList expected = snapshot(&form);
        // The title changes from "Info" to " Info ", so that line's " Info" becomes "  Info "; no
        // other line holds " Info", and the snapshot must otherwise stay the same.
        expected.replaceInStrings(QStringLiteral(" Info"), QStringLiteral("  Info "));
        LoadTexts(&form, QStringLiteral("FormTest"));
        LoadLayout(&form, QStringLiteral("FormTest"));
        QCOMPARE(snapshot(&form), expected);
        QCOMPARE(form.GBoxInfo->title(), QStringLiteral(" Info "));
        // Padding is not applied twice.
        LoadTexts(&form, QStringLiteral("FormTest"));
        QCOMPARE(form.GBoxInfo->title(), QStringLiteral(" Info "));
    }
};

QTEST_MAIN(TestLoaders)
#include "tst_loaders.moc"
