#pragma once
// A program folder with a given settings file: points the program path into a temporary folder,
// writes the INI bytes and loads the global settings from it.

#include "app/core/Uglobalvar.h"
#include "app/core/Uplatform.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class SettingsFixture
{
public:
    explicit SettingsFixture(const QString& programName = QStringLiteral("QLMSetup"))
    {
        m_programPath = m_dir.path() + QLatin1Char('/') + programName;
        Platform::setProgramFilePath(m_programPath);
        GlobalVar.resetForTest();
    }

    ~SettingsFixture()
    {
        GlobalVar.resetForTest();
        Platform::setProgramFilePath(QString());
    }

    // Writes the settings file (raw bytes, so tests control line ends and encoding) and loads it.
    void load(const QByteArray& ini)
    {
        writeIni(ini);
        GlobalVar.Load();
    }

    void loadWithoutFile() { GlobalVar.Load(); }

    void writeIni(const QByteArray& ini) { writeFile(iniName(), ini); }

    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        QFile f(m_dir.path() + QLatin1Char('/') + relative);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }

    QString dir() const { return m_dir.path(); }
    QString programPath() const { return m_programPath; }
    QString iniName() const { return QFileInfo(m_programPath).fileName().section(QLatin1Char('.'), 0, 0) + QStringLiteral(".ini"); }

private:
    QTemporaryDir m_dir;
    QString m_programPath;
};
