#include "app/core/Uthreadini.h"

#include "app/core/Uutility.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArray trimBlanks(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return QByteArray(begin, int(end - begin));
}

QString foldName(const QByteArray& name)
{
    return AnsiToText(name).toCaseFolded();
}

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

TIniFile::Stamp TIniFile::currentStamp() const
{
    Stamp s;
#ifdef Q_OS_WIN
    const QFileInfo info(m_fileName);
    s.exists = info.isFile();
    if (s.exists) {
        s.size = info.size();
        s.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
        s.ctimeNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    }
#else
    struct stat st;
    const QByteArray native = QFile::encodeName(m_fileName);
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        s.inode = st.st_ino;
    }
#endif
    return s;
}

void TIniFile::refresh()
{
    const Stamp now = currentStamp();
    if (m_loaded && now == m_stamp)
        return;
    m_stamp = now;
    m_loaded = true;
    m_sections.clear();
    if (!now.exists)
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    parse(file.readAll());
    ++m_parseCount;
}

void TIniFile::parse(const QByteArray& data)
{
    QHash<QString, QString>* current = nullptr;
    const char* p = data.constData();
    const char* const end = p + data.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        const QByteArray line = trimBlanks(p, lineEnd);
        p = lineEnd;
        while (p < end && (*p == '\n' || *p == '\r'))
            ++p;
        if (line.isEmpty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            int close = line.indexOf(']');
            if (close < 0)
                close = line.size();
            const QString name = foldName(trimBlanks(line.constData() + 1, line.constData() + close));
            // A repeated section is never looked at: the first one with that name answers.
            if (m_sections.contains(name)) {
                current = nullptr;
            } else {
                current = &m_sections[name];
            }
            continue;
        }
        if (!current)
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray keyBytes = trimBlanks(line.constData(), line.constData() + eq);
        if (keyBytes.isEmpty())
            continue;
        const QString key = foldName(keyBytes);
        if (current->contains(key))
            continue;
        QByteArray value = trimBlanks(line.constData() + eq + 1, line.constData() + line.size());
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value[value.size() - 1] == value[0])
            value = value.mid(1, value.size() - 2);
        // A value ends at a zero byte, as the system's strings do.
        const int nul = value.indexOf('\0');
        if (nul >= 0)
            value.truncate(nul);
        if (value.size() > MaxValueLength)
            value.truncate(MaxValueLength);
        current->insert(key, AnsiToText(value));
    }
}

const QString* TIniFile::find(const QString& section, const QString& key)
{
    refresh();
    const auto s = m_sections.constFind(section.trimmed().toCaseFolded());
    if (s == m_sections.constEnd())
        return nullptr;
    const auto k = s->constFind(key.trimmed().toCaseFolded());
    return k == s->constEnd() ? nullptr : &*k;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    const QString* value = find(section, key);
    return value ? *value : defaultValue;
}

qint32 TIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue)
{
    const QString* text = find(section, key);
    qint32 value;
    return text && TextToInt(*text, value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section)
{
    refresh();
    return m_sections.contains(section.trimmed().toCaseFolded());
}

bool TIniFile::ValueExists(const QString& section, const QString& key)
{
    return find(section, key) != nullptr;
}

CThreadIni::CThreadIni(const QString& fileName, const QString& mutexName)
    : m_fileName(fileName)
    , m_mutexName(mutexName)
    , m_hasMutexName(!mutexName.isEmpty())
    , m_ini(std::make_unique<TIniFile>(fileName))
{
}

CThreadIni::~CThreadIni() = default;

TIniFile* CThreadIni::Lock()
{
    m_mutex.lock();
    return m_ini.get();
}

void CThreadIni::Unlock()
{
    m_mutex.unlock();
}

QString CThreadIni::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    CIniLock lock(this);
    return m_ini->ReadString(section, key, defaultValue);
}

bool CThreadIni::ReadBool(const QString& section, const QString& key, bool defaultValue)
{
    CIniLock lock(this);
    return m_ini->ReadBool(section, key, defaultValue);
}

qint32 CThreadIni::ReadInteger(const QString& section, const QString& key, qint32 defaultValue)
{
    CIniLock lock(this);
    return m_ini->ReadInteger(section, key, defaultValue);
}

CIniLock::CIniLock(CThreadIni* ini)
    : m_ini(ini)
{
    if (m_ini)
        m_ini->Lock();
}

CIniLock::~CIniLock()
{
    if (m_ini)
        m_ini->Unlock();
}
