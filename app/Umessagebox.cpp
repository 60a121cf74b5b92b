/*
 * Routes the program's message boxes to a Qt dialog once install() has run. Every box is first
 * recorded as caption, text and style (hex, no prefix) joined by "|", and takeShown() drains that
 * record. A nonzero answer preset with setNextAnswer() is returned, without any dialog, by the
 * next box only.
 */
#include "Umessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace {
int g_nextAnswer = 0;
QStringList g_shown;
} // namespace

namespace MessageBox {

void install()
{
    SetMessageBoxHandler(&show);
}

void setNextAnswer(int button)
{
    g_nextAnswer = button;
}

QStringList takeShown()
{
    QStringList shown;
    shown.swap(g_shown);
    return shown;
}

int show(const QString& text, const QString& caption, unsigned style)
{
    g_shown << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(style, 16);
    // The preset is cleared before returning, so it answers exactly one box and later boxes open
    // dialogs again.
    if (g_nextAnswer) {
        const int answer = g_nextAnswer;
        g_nextAnswer = 0;
        return answer;
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // Only the low four bits select the buttons; other bits, such as the icon flag, never turn a
    // box into a question.
    const bool yesNo = (style & 0xF) == MB_YESNO;
    if (style & MB_ICONINFORMATION)
        box.setIcon(QMessageBox::Information);
    else
        box.setIcon(QMessageBox::NoIcon);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes and Escape answers No, as on the home platform.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.setObjectName(QStringLiteral("AppMessageBox"));
    box.activateWindow();
    const int result = box.exec();
    // Any way of closing a question other than Yes, including Escape, counts as IDNO.
    if (yesNo)
        return result == QMessageBox::Yes ? IDYES : IDNO;
    // A box with only OK returns IDOK however it was closed.
    return IDOK;
}

} // namespace MessageBox
