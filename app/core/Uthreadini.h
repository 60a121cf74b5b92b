#pragma once
// The settings file reader and the lockable wrapper every part reads the settings through.

#include "app/core/Uplatform.h"

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Reads a profile file (INI) with the rules of the home platform's profile functions: section and
// key names match without regard to case, blanks around names and values are dropped, a value in
// matching quotes loses them, lines starting with ";" are comments, a section name runs to the last
// "]" of its line and a line starting with "[" without one is ignored, at most 2047 characters of a
// value are read, the first of repeated sections or keys wins, and a missing file is empty. A file
// that starts with a byte-order mark is read as Unicode (UTF-8 or UTF-16); any other as ANSI. The
// file is parsed once and again only when it changes on disk.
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

    // A run of look-ups that belong together (a window's texts and layout): within it the file on
    // disk is checked once, at the first look-up, and the look-ups see that one state of it. Runs
    // nest; outside every run each look-up checks the file again.
    void BeginRun();
    void EndRun();

    static constexpr int MaxValueLength = 2047;

private:
    // A piece of m_text.
    struct Span
    {
        quint32 offset = 0;
        quint32 length = 0;
    };
    struct Section
    {
        Span name;
        quint32 hash;
    };
    struct Entry
    {
        Span key;
        Span value;
        quint32 section; // index into m_sections
        quint32 hash;    // of the section and the folded key
    };

    void refresh();
    void clear();
    void parse();
    QString decode(Span span) const;
    QString folded(Span span) const { return decode(span).toCaseFolded(); }
    // Index of the section or entry with this folded name, or -1.
    qint64 findSection(const QString& foldedName, quint32 hash) const;
    qint64 findEntry(quint32 section, const QString& foldedKey, quint32 hash) const;
    const Entry* find(const QString& section, const QString& key);
    static void insertSlot(std::vector<quint32>& table, quint32 hash, quint32 index);
    bool growSlots(std::vector<quint32>& table, size_t count, bool sections);

    QString m_fileName;
    Platform::FileStamp m_stamp;
    bool m_loaded = false;
    int m_runDepth = 0;
    bool m_checkedInRun = false;
    int m_parseCount = 0;

    // The file's text, held once: ANSI bytes, or UTF-8 when the file is Unicode. Names and values
    // are spans of it, decoded when read, so memory stays a small multiple of the file's size
    // however many sections it has.
    QByteArray m_text;
    bool m_utf8 = false;
    std::vector<Section> m_sections;
    std::vector<Entry> m_entries;
    // Open-addressed look-up tables of indices + 1 (0 is empty), sized to powers of two.
    std::vector<quint32> m_sectionSlots;
    std::vector<quint32> m_entrySlots;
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

// Holds the settings lock for a run of look-ups that belong together (TIniFile::BeginRun): the
// file is checked for changes once in the run instead of at every look-up.
class CIniRun
{
public:
    explicit CIniRun(CThreadIni* ini);
    ~CIniRun();
    CIniRun(const CIniRun&) = delete;
    CIniRun& operator=(const CIniRun&) = delete;

private:
    CThreadIni* m_ini;
    TIniFile* m_file = nullptr;
};
