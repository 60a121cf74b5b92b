#pragma once
// The save and print dialogs as the pages ask for them, with hooks that let tests give the next
// answer instead of a person.

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace FileDialog {

// The save dialog: a file name, or empty text when the user cancels. defaultSuffix is added to a
// name typed without one.
QString getSaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix);

// The next save dialog is not shown but answered with this file name (empty: cancelled). Tests
// only; the answer is used once.
void setNextAnswer(const QString& fileName);
void clearNextAnswer();

} // namespace FileDialog

namespace PrintDialog {

// The print dialog for the printer; true when the user chose to print.
bool exec(QPrinter& printer, QWidget* parent);

// The next print dialog is not shown; the function sets the printer up (a PDF file, say) and
// gives the answer. Tests only; used once.
void setNextAnswer(std::function<bool(QPrinter&)> answer);
void clearNextAnswer();

} // namespace PrintDialog
