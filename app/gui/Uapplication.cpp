#include "app/gui/Uapplication.h"

#include "app/core/Udebug.h"
#include "app/core/Uexception.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(&error);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void TApplication::ShowException(const std::exception* error)
{
    QString text;
    if (const auto* graphics = dynamic_cast<const EGraphicsError*>(error))
        text = graphics->message();
    else if (error)
        text = QString::fromLocal8Bit(error->what());
    LogPrintf("Exception: %s", text.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, applicationName(), text, QMessageBox::Ok, activeWindow());
    box.setObjectName(QStringLiteral("ExceptionBox"));
    box.exec();
}

void TApplication::registerFallbackFonts()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
        return;
    static const char* const folders[] = {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine", "/usr/share/fonts/wine"};
    for (const char* folder : folders) {
        bool found = false;
        for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
            const QString path = QDir(QString::fromLatin1(folder)).filePath(QString::fromLatin1(file));
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
                found = true;
        }
        if (found)
            return;
    }
}
