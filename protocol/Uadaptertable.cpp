/*
 * Keeps one process-wide list of text lines describing a socket opening: begin() replaces the list
 * with a timestamped heading line, addAddress() and addNote() append to it, and lines() hands back
 * a copy. One mutex guards the list, so threads may add and read at the same time.
 */
#include "protocol/Uadaptertable.h"

#include "app/core/Uutility.h"
#include "protocol/Upacket.h"

#include <QDateTime>

#include <mutex>

namespace {

std::mutex g_lock;
QStringList g_lines;

QString dotted(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address >> 24).arg((address >> 16) & 0xFF).arg((address >> 8) & 0xFF).arg(address & 0xFF);
}

} // namespace

namespace AdapterTable {

void begin()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_lines = QStringList{QStringLiteral("Sockets opened at %1").arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))};
}

void addAddress(const ADAPTER_INFO& adapter, const IP_ADDR_ENTRY& entry, const QString& outcome)
{
    // One pass over the pattern: an adapter name with "%1" in it stays as it is.
    const QString line = QStringLiteral("Iface=%1 Index=%2 MAC=%3 IP=%4 Mask=%5 Gateway=%6 UDP %7: %8")
                             .arg(adapter.Description, QString::number(adapter.Index), MacToText(adapter.Address), dotted(entry.Address),
                                  dotted(entry.Mask), dotted(adapter.Gateway), QString::number(UDP_CLIENT_PORT), outcome);
    // The line is formatted before the lock is taken, so the lock covers only the append.
    std::lock_guard<std::mutex> guard(g_lock);
    g_lines.append(line);
}

void addNote(const QString& text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_lines.append(text);
}

QStringList lines()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Returns a copy, so the caller reads it after the lock is released.
    return g_lines;
}

} // namespace AdapterTable
