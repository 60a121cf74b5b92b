#pragma once
// What the engine saw the last time it opened its sockets: every adapter address with its mask,
// and whether the socket on it opened or why not. Kept after the engine is gone, so the support
// bundle can show it however the session ended.

#include "protocol/Uiphelp.h"

#include <QString>
#include <QStringList>

namespace AdapterTable {

// A new opening of the sockets starts a new table.
void begin();
// One adapter address and what became of its socket ("opened", or the reason it did not).
void addAddress(const ADAPTER_INFO& adapter, const IP_ADDR_ENTRY& entry, const QString& outcome);
// Anything else the opening met: an adapter without an address, the listener for broadcast replies.
void addNote(const QString& text);
// The table as lines, with the time it was taken; empty when the sockets were never opened.
QStringList lines();

} // namespace AdapterTable
