#pragma once
// The program's application object: it reports exceptions that escape an event handler with the
// standard error box and goes on, and supplies the dialog font where the system lacks it.

#include <QApplication>

#include <exception>

class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard error box: the exception's message, or an empty message for an unknown one,
    // under the application title, shown through the program's message box.
    static void ShowException(const std::exception* error);

    // Program-wide settings of the windows, once the application object exists: captions exactly
    // as the settings give them, the dialog font, the message box.
    static void configure();

    // Registers the bundled dialog font when the system has none of that family.
    static void registerFallbackFonts();
};
