/*
 * Save-file and print dialogs that tests can answer ahead of time. A stored answer is used by the
 * next call in place of the dialog and then dropped, so later calls show the dialog again.
 * clearNextAnswer drops an answer that was never used.
 */
#include "app/gui/Udialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <optional>

namespace {
std::optional<QString> g_saveAnswer;
std::function<bool(QPrinter&)> g_printAnswer;
} // namespace

namespace FileDialog {

QString getSaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix)
{
    // Reset before returning, so one stored answer serves one call only.
    if (g_saveAnswer) {
        const QString answer = *g_saveAnswer;
        g_saveAnswer.reset();
        return answer;
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    // Replacing a file is what saving the settings does; the page never asks.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Cancelling, or accepting with no file selected, gives an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void setNextAnswer(const QString& fileName)
{
    g_saveAnswer = fileName;
}

void clearNextAnswer()
{
    g_saveAnswer.reset();
}

} // namespace FileDialog

namespace PrintDialog {

bool exec(QPrinter& printer, QWidget* parent)
{
    if (g_printAnswer) {
        // Moved out and cleared before the call, so a dialog opened or an answer set inside it
        // does not meet the old one.
        const auto answer = std::move(g_printAnswer);
        g_printAnswer = nullptr;
        // The answer's result counts as accepted or cancelled; it may fill the printer in place of
        // the dialog.
        return answer(printer);
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void setNextAnswer(std::function<bool(QPrinter&)> answer)
{
    g_printAnswer = std::move(answer);
}

void clearNextAnswer()
{
    g_printAnswer = nullptr;
}

} // namespace PrintDialog
