#pragma once
// The simulator's journal: one JSON object per line for every datagram heard, answered, ignored or
// dropped, written and flushed line by line so a test can read it while the simulator runs.

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class DevJournal
{
public:
    bool open(const QString& path, QString& error);
    bool isOpen() const { return m_file.isOpen(); }
    // Adds "t" (milliseconds since start) and writes the line.
    void write(QJsonObject entry);

private:
    QFile m_file;
    qint64 m_startMs = 0;
};

// The records of a payload in plain, decoded by type (addresses dotted, texts as text, numbers as
// numbers). A record cut short ends the list with {"truncated": true}.
QJsonArray decodeTlvs(const QByteArray& payload);
// The record name without its family prefix ("IP_MODE"), or "0x.." for a type the protocol lacks.
QString tlvName(quint8 type);
