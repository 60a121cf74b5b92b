/*
 * Reads a settings file of sections and key=value lines into one byte buffer and indexes it: each
 * section and entry is a span of offsets into that buffer, found through two open-addressing hash
 * tables keyed by the case-folded name. Every lookup first calls refresh, which reloads and
 * reparses only when the file's stamp has changed; between BeginRun and EndRun the stamp is
 * checked once. Files with a Unicode byte-order mark are read as UTF-8, others are decoded as
 * ANSI. CThreadIni puts one TIniFile behind a mutex, and CIniLock and CIniRun are scope guards
 * that take it, the latter also bracketing a run.
 */
#include "app/core/Uthreadini.h"

#include "app/core/Uutility.h"

#include <QFile>
#include <QHashFunctions>
#include <QStringDecoder>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Narrows [begin, end) of text to its part without surrounding blanks.
void trimBlanks(const char* text, qsizetype& begin, qsizetype& end)
{
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
}

// Seeds the hash with the section index, so the same key in two sections starts at different
// slots; section names use kNoSection as their seed.
quint32 mix(quint32 section, const QString& foldedName)
{
    return quint32(qHash(foldedName, size_t(section) * 0x9E3779B9u + 1));
}

// Marks lines before any valid header and after a repeated one, whose keys are ignored; it is also
// the seed for hashing section names.
constexpr quint32 kNoSection = 0xFFFFFFFFu;

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
}

void TIniFile::clear()
{
    // Swapping with empty vectors releases their storage, not just their contents; any pointer
    // that find returned into m_entries is no longer valid after this.
    m_text = QByteArray();
    m_utf8 = false;
    std::vector<Section>().swap(m_sections);
    std::vector<Entry>().swap(m_entries);
    std::vector<quint32>().swap(m_sectionSlots);
    std::vector<quint32>().swap(m_entrySlots);
}

void TIniFile::BeginRun()
{
    // Only the outermost BeginRun resets the flag, so nested runs share a single stamp check.
    if (m_runDepth++ == 0)
        m_checkedInRun = false;
}

void TIniFile::EndRun()
{
    if (m_runDepth > 0)
        --m_runDepth;
}

void TIniFile::refresh()
{
    // Inside a run only the first call looks at the disk; later lookups in the same run use what
    // is loaded, even if the file changes in the meantime.
    if (m_runDepth > 0) {
        if (m_checkedInRun)
            return;
        m_checkedInRun = true;
    }
    const Platform::FileStamp now = Platform::fileStamp(m_fileName);
    // m_loaded forces the first load: a missing file's stamp equals the default m_stamp, and
    // without the flag that first check would count as unchanged.
    if (m_loaded && now == m_stamp)
        return;
    m_stamp = now;
    m_loaded = true;
    // The stamp is stored before reading, so a file that cannot be opened stays empty until its
    // stamp changes, instead of being retried on every lookup.
    clear();
    if (!now.exists)
        return;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_text = file.readAll();
    file.close();
    // Offsets are 32 bits: a settings file of 4 GB is no settings file.
    if (m_text.size() >= qsizetype(0xFFFFFFF0u))
        m_text.truncate(qsizetype(0xFFFFFFF0u));
    // A file saved as Unicode carries its byte-order mark; it is read as the text it holds. The
    // structure characters are the same bytes in UTF-8 as in ANSI, so one parser serves both.
    if (m_text.startsWith("\xEF\xBB\xBF")) {
        m_text.remove(0, 3);
        m_utf8 = true;
    } else if (m_text.startsWith("\xFF\xFE") || m_text.startsWith("\xFE\xFF")) {
        // FF FE marks little-endian and FE FF big-endian; the mark is skipped and the rest is
        // re-encoded as UTF-8, so parse always sees single-byte structure characters.
        const bool little = uchar(m_text[0]) == 0xFF;
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder(QByteArrayView(m_text).sliced(2));
        m_text = text.toUtf8();
        m_utf8 = true;
    }
    parse();
    ++m_parseCount;
}

void TIniFile::insertSlot(std::vector<quint32>& table, quint32 hash, quint32 index)
{
    // Tables are a power of two in size (growSlots makes them so), so masking wraps the index:
    // with 16 slots, hash 37 starts at slot 5 and moves on to 6 if 5 is taken.
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i])
        i = (i + 1) & mask;
    // Slots store the index plus one, so zero always means an empty slot.
    table[i] = index + 1;
}

bool TIniFile::growSlots(std::vector<quint32>& table, size_t count, bool sections)
{
    // At most half full, so probes stay short.
    if (table.size() >= 2 * (count + 1))
        return false;
    // Starts at 16 and doubles until the table holds at least twice count+1 slots: 7 items fit in
    // 16, while the 8th needs 18 and gives 32.
    size_t size = table.empty() ? 16 : table.size();
    while (size < 2 * (count + 1))
        size *= 2;
    std::vector<quint32>(size, 0u).swap(table);
    // A rebuild reinserts all count items, the newest included, so callers insert the newest item
    // themselves only when this returns false.
    for (size_t i = 0; i < count; ++i)
        insertSlot(table, sections ? m_sections[i].hash : m_entries[i].hash, quint32(i));
    return true;
}

qint64 TIniFile::findSection(const QString& foldedName, quint32 hash) const
{
    if (m_sectionSlots.empty())
        return -1;
    const size_t mask = m_sectionSlots.size() - 1;
    // Probing stops at the first empty slot; the hash is compared first, so folded() runs only for
    // likely matches.
    for (size_t i = hash & mask; m_sectionSlots[i]; i = (i + 1) & mask) {
        const quint32 index = m_sectionSlots[i] - 1;
        if (m_sections[index].hash == hash && folded(m_sections[index].name) == foldedName)
            return index;
    }
    return -1;
}

qint64 TIniFile::findEntry(quint32 section, const QString& foldedKey, quint32 hash) const
{
    if (m_entrySlots.empty())
        return -1;
    const size_t mask = m_entrySlots.size() - 1;
    for (size_t i = hash & mask; m_entrySlots[i]; i = (i + 1) & mask) {
        const quint32 index = m_entrySlots[i] - 1;
        const Entry& e = m_entries[index];
        // Entries of all sections share one table, so the section index must match as well.
        if (e.hash == hash && e.section == section && folded(e.key) == foldedKey)
            return index;
    }
    return -1;
}

void TIniFile::parse()
{
    const char* const text = m_text.constData();
    const qsizetype size = m_text.size();
    quint32 current = kNoSection;
    qsizetype p = 0;
    // A line ends at any run of CR and LF characters, which covers CRLF and LF endings and skips
    // empty lines; lines that trim to nothing or start with ; are skipped.
    while (p < size) {
        qsizetype lineEnd = p;
        while (lineEnd < size && text[lineEnd] != '\n' && text[lineEnd] != '\r')
            ++lineEnd;
        qsizetype begin = p, end = lineEnd;
        trimBlanks(text, begin, end);
        p = lineEnd;
        while (p < size && (text[p] == '\n' || text[p] == '\r'))
            ++p;
        if (begin == end || text[begin] == ';')
            continue;
        if (text[begin] == '[') {
            // The closing bracket is the last ] on the line: [ Main ] x gives Main, and [a]b]
            // gives a]b.
            qsizetype close = end - 1;
            while (close > begin && text[close] != ']')
                --close;
            // No closing bracket: not a header, and the keys that follow stay where they were.
            if (close == begin)
                continue;
            qsizetype nameBegin = begin + 1, nameEnd = close;
            trimBlanks(text, nameBegin, nameEnd);
            const Span name{quint32(nameBegin), quint32(nameEnd - nameBegin)};
            const QString foldedName = folded(name);
            const quint32 hash = mix(kNoSection, foldedName);
            // A repeated section is never looked at: the first one with that name answers.
            if (findSection(foldedName, hash) >= 0) {
                // Keys under a repeated header belong to no section and are dropped.
                current = kNoSection;
                continue;
            }
            current = quint32(m_sections.size());
            m_sections.push_back(Section{name, hash});
            if (!growSlots(m_sectionSlots, m_sections.size(), true))
                insertSlot(m_sectionSlots, hash, current);
            continue;
        }
        // Key lines before the first valid header are ignored.
        if (current == kNoSection)
            continue;
        qsizetype eq = begin;
        // The key ends at the first =, so any later = belongs to the value: a=b=c gives key a and
        // value b=c.
        while (eq < end && text[eq] != '=')
            ++eq;
        if (eq == end)
            continue;
        qsizetype keyBegin = begin, keyEnd = eq;
        trimBlanks(text, keyBegin, keyEnd);
        if (keyBegin == keyEnd)
            continue;
        const Span key{quint32(keyBegin), quint32(keyEnd - keyBegin)};
        const QString foldedKey = folded(key);
        const quint32 hash = mix(current, foldedKey);
        // Only the first occurrence of a key within a section is kept.
        if (findEntry(current, foldedKey, hash) >= 0)
            continue;
        qsizetype valueBegin = eq + 1, valueEnd = end;
        trimBlanks(text, valueBegin, valueEnd);
        // One pair of matching quotes around the trimmed value is removed: Name = 'a b' gives a b,
        // while a lone or mismatched quote stays part of the value.
        if (valueEnd - valueBegin >= 2 && (text[valueBegin] == '"' || text[valueBegin] == '\'') && text[valueEnd - 1] == text[valueBegin]) {
            ++valueBegin;
            --valueEnd;
        }
        // A value ends at a zero byte, as the system's strings do.
        for (qsizetype i = valueBegin; i < valueEnd; ++i) {
            if (text[i] == '\0') {
                valueEnd = i;
                break;
            }
        }
        m_entries.push_back(Entry{key, Span{quint32(valueBegin), quint32(valueEnd - valueBegin)}, current, hash});
        if (!growSlots(m_entrySlots, m_entries.size(), false))
            insertSlot(m_entrySlots, hash, quint32(m_entries.size() - 1));
    }
}

QString TIniFile::decode(Span span) const
{
    // Spans are byte offsets into m_text, so they hold only until the next refresh reloads it.
    const char* data = m_text.constData() + span.offset;
    if (m_utf8)
        return QString::fromUtf8(data, qsizetype(span.length));
    // fromRawData does not copy, so m_text must stay unchanged while AnsiToText runs.
    return AnsiToText(QByteArray::fromRawData(data, qsizetype(span.length)));
}

const TIniFile::Entry* TIniFile::find(const QString& section, const QString& key)
{
    refresh();
    // Lookup names are trimmed and case-folded the same way as names in the file, so MAIN with
    // surrounding blanks finds [main].
    const QString foldedSection = section.trimmed().toCaseFolded();
    const qint64 s = findSection(foldedSection, mix(kNoSection, foldedSection));
    if (s < 0)
        return nullptr;
    const QString foldedKey = key.trimmed().toCaseFolded();
    const qint64 e = findEntry(quint32(s), foldedKey, mix(quint32(s), foldedKey));
    // The pointer points into m_entries and holds only until a later refresh reloads the file.
    return e < 0 ? nullptr : &m_entries[size_t(e)];
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue)
{
    const Entry* entry = find(section, key);
    if (!entry)
        return defaultValue;
    QString value = decode(entry->value);
    if (value.size() > MaxValueLength)
        value.truncate(MaxValueLength);
    return value;
}

qint32 TIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue)
{
    const Entry* entry = find(section, key);
    qint32 value;
    // A missing key, or a value TextToInt does not accept, gives defaultValue.
    return entry && TextToInt(decode(entry->value).left(MaxValueLength), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue)
{
    // Any nonzero number reads as true; the default goes in as 1 or 0, so it comes back unchanged.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section)
{
    refresh();
    const QString foldedSection = section.trimmed().toCaseFolded();
    return findSection(foldedSection, mix(kNoSection, foldedSection)) >= 0;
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

// Returns with the mutex held; each Lock needs a matching Unlock, which CIniLock and CIniRun
// provide.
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
    // The lock covers both refresh and lookup, so another thread cannot reload the file between
    // them.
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
    // A null ini makes the guard do nothing, both here and in the destructor.
    if (m_ini)
        m_ini->Lock();
}

CIniLock::~CIniLock()
{
    if (m_ini)
        m_ini->Unlock();
}

CIniRun::CIniRun(CThreadIni* ini)
    : m_ini(ini)
{
    if (m_ini) {
        m_file = m_ini->Lock();
        // BeginRun comes after the mutex is taken and EndRun before it is released, so the run
        // state changes only under the lock and lookups in the guard's scope share one stamp
        // check.
        m_file->BeginRun();
    }
}

CIniRun::~CIniRun()
{
    if (m_ini) {
        m_file->EndRun();
        m_ini->Unlock();
    }
}
