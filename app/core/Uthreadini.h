#pragma once
// The settings file reader and the lockable wrapper every part reads the settings through.

#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>

// Reads a profile file (INI) with the rules of the home platform's profile functions: section and
// key names match without regard to case, blanks around names and values are dropped, a value in
// matching quotes loses them, lines starting with ";" are comments, at most 2047 characters of a
// value are read, the first of repeated sections or keys wins, and a missing file is empty. The file
// is parsed once and again only when it changes on disk.
class TIniFile
{
public:
    explicit TIniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue);
    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& key);

    // How many times the file has been parsed (for the look-up benchmark and tests).
    int parseCount() const { return m_parseCount; }

    static constexpr int MaxValueLength = 2047;

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp& o) const
        {
            return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs && inode == o.inode;
        }
    };

    Stamp currentStamp() const;
    void refresh();
    void parse(const QByteArray& data);
    const QString* find(const QString& section, const QString& key);

    QString m_fileName;
    Stamp m_stamp;
    bool m_loaded = false;
    int m_parseCount = 0;
    QHash<QString, QHash<QString, QString>> m_sections; // case-folded names
};

class CThreadIni
{
public:
    explicit CThreadIni(const QString& fileName, const QString& mutexName = QString());
    ~CThreadIni();
    CThreadIni(const CThreadIni&) = delete;
    CThreadIni& operator=(const CThreadIni&) = delete;

    // Brackets a group of reads; the lock is recursive, so the single reads below may be used inside.
    TIniFile* Lock();
    void Unlock();

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue);
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue);

    QString FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QString m_mutexName;
    bool m_hasMutexName = false;
    std::unique_ptr<TIniFile> m_ini;
    QRecursiveMutex m_mutex;
};

// Holds the settings lock for a scope, releasing it also when an exception passes.
class CIniLock
{
public:
    explicit CIniLock(CThreadIni* ini);
    ~CIniLock();
    CIniLock(const CIniLock&) = delete;
    CIniLock& operator=(const CIniLock&) = delete;

private:
    CThreadIni* m_ini;
};
