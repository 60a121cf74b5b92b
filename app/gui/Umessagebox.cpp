#include "app/gui/Umessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace {
QList<int> g_answers;
QStringList g_shown;
} // namespace

namespace MessageBox {

void install()
{
    SetMessageBoxHandler(&show);
}

void setNextAnswer(int button)
{
    if (button)
        g_answers.append(button);
    else
        g_answers.clear();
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
    if (!g_answers.isEmpty())
        return g_answers.takeFirst();

    // Held weakly: the window may close while the box is up.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(owner.data());
    box.setWindowTitle(caption);
    box.setText(text);
    const bool yesNo = (style & 0xF) == MB_YESNO;
    if ((style & 0xF0) == MB_ICONERROR)
        box.setIcon(QMessageBox::Critical);
    else if ((style & 0xF0) == MB_ICONINFORMATION)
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
    // Without a window manager nobody hands the keyboard back to the window the box stood over.
    if (owner && owner->isVisible())
        owner->activateWindow();
    if (yesNo)
        return result == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}

} // namespace MessageBox
