// The IP address control: typing rules, focus moves between the boxes, clean-up when the focus
// leaves, the address text in and out, and the two looks.

#include "controls/Centeredit.h"
#include "controls/Uimage.h"
#include "pages/Uframeipeditrect.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// init builds a fresh window with the IP control and a plain line edit before every test, and
// cleanup deletes it, so no focus or text carries over between tests.
class TstIPEditRect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void addressText_data();
    void addressText();
    void leavingCleansBoxes_data();
    void leavingCleansBoxes();
    void enteredOnlyFromOutside();
    void looks();

private:
    // Types each character (or named key) into whichever box has the focus at that moment.
    void type(const QString& keys);
    // Returns the 1-based number of the box that has focus, or 0 when no box of the control has
    // it.
    int focusedBox() const;

    // m_window owns m_other and m_ip. After cleanup, both child pointers dangle until the next
    // init replaces them.
    QWidget* m_window = nullptr;
    TFrameIPEditRect* m_ip = nullptr;
    QLineEdit* m_other = nullptr;
};

void TstIPEditRect::init()
{
    m_window = new QWidget;
    // m_other is a focus target outside the control at y 40, below the 21-pixel-high IP control.
    // It lets tests leave and re-enter the control.
    m_other = new QLineEdit(m_window);
    m_other->setObjectName(QStringLiteral("other"));
    m_other->setGeometry(0, 40, 100, 21);
    m_ip = new TFrameIPEditRect(m_window);
    m_ip->move(0, 0);
    m_window->resize(200, 80);
    m_window->show();
    // The window must be active for setFocus and the synthetic key clicks to reach the boxes.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TstIPEditRect::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TstIPEditRect::type(const QString& keys)
{
    for (int i = 0; i < keys.size(); ++i) {
        // The focus widget is looked up again for every key, because the control itself moves
        // focus between boxes while typing. "192" in box 1 sends the third digit's successor keys
        // to box 2.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        const QChar c = keys.at(i);
        if (c == QLatin1Char('<'))
            QTest::keyClick(target, Qt::Key_Left);
        else if (c == QLatin1Char('>'))
            QTest::keyClick(target, Qt::Key_Right);
        else if (c == QLatin1Char('#'))
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClicks(target, QString(c));
    }
}

int TstIPEditRect::focusedBox() const
{
    // Boxes() lists the four edits in address order, so position i is octet i + 1.
    const auto boxes = m_ip->Boxes();
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->hasFocus())
            return i + 1;
    }
    return 0;
}

// Keys: '<' Left, '>' Right, '#' Backspace, anything else typed as a character.
void TstIPEditRect::typing_data()
{
    // The start text and the expected box texts use the same format as SetAddress and GetOctet.
    QTest::addColumn<QString>("start");   // SetAddress before typing
    QTest::addColumn<int>("box");         // box given the focus first
    QTest::addColumn<int>("caret");       // its caret (-1: at the end)
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("focus");       // box with the focus afterwards
    QTest::addColumn<int>("caretAfter");  // caret there (-1: do not check)

    QTest::newRow("third digit moves on") << "" << 1 << 0 << "192" << QStringList{"192", "", "", ""} << 2 << -1;
    QTest::newRow("dot in an empty box stays") << "" << 1 << 0 << "." << QStringList{"", "", "", ""} << 1 << 0;
    QTest::newRow("dot after a digit moves on") << "" << 1 << 0 << "10." << QStringList{"10", "", "", ""} << 2 << -1;
    QTest::newRow("dot at the start stays") << "10.1.1.1" << 1 << 0 << "." << QStringList{"10", "1", "1", "1"} << 1 << 0;
    // "300": "3" and "0" are accepted, and the third digit makes "300", which is capped to "255"
    // and moves focus to box 2.
    QTest::newRow("300 becomes 255") << "" << 1 << 0 << "300" << QStringList{"255", "", "", ""} << 2 << -1;
    QTest::newRow("letters refused") << "" << 2 << 0 << "1a-2" << QStringList{"", "12", "", ""} << 2 << 2;
    QTest::newRow("whole address") << "" << 1 << 0 << "192.168.0.1" << QStringList{"192", "168", "0", "1"} << 4 << 1;
    QTest::newRow("no box after the fourth") << "" << 4 << 0 << "254." << QStringList{"", "", "", "254"} << 4 << 3;
    // The caret column holds 0 here, so the box-3 caret starts at the start of the empty box.
    // Backspace there moves to box 2, with the caret after "22".
    QTest::newRow("backspace in an empty box goes back") << "1.22.." << 3 << 0 << "#" << QStringList{"1", "22", "", ""} << 2 << 2;
    QTest::newRow("backspace with text deletes") << "1.22.." << 2 << -1 << "#" << QStringList{"1", "2", "", ""} << 2 << 1;
    QTest::newRow("backspace in box 1 stays") << "" << 1 << 0 << "#" << QStringList{"", "", "", ""} << 1 << 0;
    QTest::newRow("left at the start goes back") << "10.20.30.40" << 2 << 0 << "<" << QStringList{"10", "20", "30", "40"} << 1 << 2;
    QTest::newRow("right at the end goes on") << "10.20.30.40" << 1 << -1 << ">" << QStringList{"10", "20", "30", "40"} << 2 << 0;
    QTest::newRow("left at the start of box 1") << "10.20.30.40" << 1 << 0 << "<" << QStringList{"10", "20", "30", "40"} << 1 << 0;
    QTest::newRow("right at the end of box 4") << "10.20.30.40" << 4 << -1 << ">" << QStringList{"10", "20", "30", "40"} << 4 << 2;
    QTest::newRow("left inside a box moves the caret") << "10.20.30.40" << 2 << -1 << "<" << QStringList{"10", "20", "30", "40"} << 2 << 1;
}

void TstIPEditRect::typing()
{
    QFETCH(QString, start);
    QFETCH(int, box);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QStringList, boxes);
    QFETCH(int, focus);
    QFETCH(int, caretAfter);

    // The start address is set before focusing, so typing begins from those box texts.
    m_ip->SetAddress(start);
    TCenterEdit* first = m_ip->Boxes().at(box - 1);
    first->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(first->hasFocus());
    // Clearing any selection makes the typed keys insert at the caret instead of replacing
    // selected text.
    first->deselect();
    // A caret of -1 means the end of the box's current text.
    first->setCursorPosition(caret < 0 ? first->text().size() : caret);

    type(keys);

    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_ip->GetOctet(i + 1), boxes.at(i));
    QCOMPARE(focusedBox(), focus);
    // caretAfter -1 skips the caret check but still checks which box has focus.
    if (caretAfter >= 0) {
        TCenterEdit* now = m_ip->Boxes().at(focus - 1);
        QCOMPARE(now->cursorPosition(), caretAfter);
        QVERIFY(!now->hasSelectedText());
    }
}

void TstIPEditRect::addressText_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("address");

    QTest::newRow("full") << "192.168.0.1" << QStringList{"192", "168", "0", "1"} << "192.168.0.1";
    QTest::newRow("empty") << "" << QStringList{"", "", "", ""} << "";
    QTest::newRow("two parts") << "10.1" << QStringList{"10", "1", "", ""} << "10.1.0.0";
    QTest::newRow("last only") << "...5" << QStringList{"", "", "", "5"} << "0.0.0.5";
    QTest::newRow("third empty") << "192.168..1" << QStringList{"192", "168", "", "1"} << "192.168.0.1";
    QTest::newRow("letters cut") << "12a4.1.2.3" << QStringList{"12", "1", "2", "3"} << "12.1.2.3";
    QTest::newRow("letter first") << "a1.2.3.4" << QStringList{"", "2", "3", "4"} << "0.2.3.4";
    QTest::newRow("capped") << "256.999.1234.00000000000000000000007" << QStringList{"255", "255", "255", "255"} << "255.255.255.255";
    // The boxes keep leading zeros, while GetAddress drops them: "007" reads as 7.
    QTest::newRow("leading zeros kept while typed") << "007.0.01.1" << QStringList{"007", "0", "01", "1"} << "7.0.1.1";
    QTest::newRow("parts after the fourth ignored") << "1.2.3.4.5.6" << QStringList{"1", "2", "3", "4"} << "1.2.3.4";
}

void TstIPEditRect::addressText()
{
    QFETCH(QString, set);
    QFETCH(QStringList, boxes);
    QFETCH(QString, address);

    m_ip->SetAddress(QStringLiteral("9.9.9.9"));
    m_ip->SetAddress(set);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_ip->GetOctet(i + 1), boxes.at(i));
    QCOMPARE(m_ip->GetAddress(), address);
    // GetOctet is 1-based; 0 and 5 are out of range and give an empty string.
    QCOMPARE(m_ip->GetOctet(0), QString());
    QCOMPARE(m_ip->GetOctet(5), QString());

    // The change rule applies to text put into a box by any means.
    m_ip->Boxes().at(0)->setText(QStringLiteral("12a4"));
    QCOMPARE(m_ip->GetOctet(1), QStringLiteral("12"));
}

void TstIPEditRect::leavingCleansBoxes_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("empty boxes become 0") << "...5" << QStringList{"0", "0", "0", "5"};
    QTest::newRow("leading zeros dropped") << "007.010.0.000" << QStringList{"7", "10", "0", "0"};
    // With every box empty, nothing is filled with 0.
    QTest::newRow("all empty stays empty") << "" << QStringList{"", "", "", ""};
}

void TstIPEditRect::leavingCleansBoxes()
{
    QFETCH(QString, set);
    QFETCH(QStringList, after);

    m_ip->SetAddress(set);
    // The focus starts in box 2. This is inside the control, so it is not leaving yet.
    m_ip->Boxes().at(1)->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(m_ip->Boxes().at(1)->hasFocus());
    // Moving between the boxes is not leaving the control.
    m_ip->Boxes().at(2)->setFocus(Qt::TabFocusReason);
    // No clean-up has happened yet, so box 1 still holds its raw text. For the "" and "...5" rows,
    // split gives an empty first part.
    QCOMPARE(m_ip->GetOctet(1), set.split('.').value(0));

    // Focus moves to a widget outside the control, which is what triggers the clean-up checked
    // below.
    m_other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_other->hasFocus());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_ip->GetOctet(i + 1), after.at(i));
}

void TstIPEditRect::enteredOnlyFromOutside()
{
    QSignalSpy entered(m_ip, &TFrameIPEditRect::entered);
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    // Emissions from showing the window or focusing m_other are discarded, so only the move from
    // outside counts.
    entered.clear();
    m_ip->Boxes().at(0)->setFocus(Qt::TabFocusReason);
    // The count is read without waiting, so entered must be emitted synchronously during setFocus.
    QCOMPARE(entered.count(), 1);
    type(QStringLiteral("123"));
    // Typing "123" moves focus from box 1 to box 2 inside the control, and this must not count as
    // entering again.
    QCOMPARE(focusedBox(), 2);
    QCOMPARE(entered.count(), 1);
}

void TstIPEditRect::looks()
{
    QCOMPARE(m_ip->size(), QSize(116, 21));
    QVERIFY(m_ip->ImgEnableBG->isVisible());
    QVERIFY(!m_ip->ImgDisableBG->isVisible());

    // SetEnabled, not setEnabled, switches both the enabled state and the background images.
    m_ip->SetEnabled(false);
    QVERIFY(!m_ip->isEnabled());
    QVERIFY(!m_ip->ImgEnableBG->isVisible());
    QVERIFY(m_ip->ImgDisableBG->isVisible());
    for (TCenterEdit* box : m_ip->Boxes())
        QVERIFY(!box->isEnabled());
    // What the user sees: a box's middle is silver, not the style's disabled grey.
    const QImage shot = m_ip->grab().toImage();
    // The same point, (36, 6), is sampled in both states: silver when disabled, white when
    // enabled.
    QCOMPARE(QColor(shot.pixel(6 + 28 + 2, 6)), QColor(0xC0, 0xC0, 0xC0));

    m_ip->SetEnabled(true);
    QVERIFY(m_ip->isEnabled());
    QVERIFY(m_ip->ImgEnableBG->isVisible());
    const QImage lit = m_ip->grab().toImage();
    QCOMPARE(QColor(lit.pixel(6 + 28 + 2, 6)), QColor(Qt::white));
}

QTEST_MAIN(TstIPEditRect)
#include "tst_ipeditrect.moc"
