#pragma once
// qlmctl support-bundle: the support bundle of this tool's own side: the protocol trace it wrote
// with --log, the settings file of the program beside it, and the adapter table its engine sees
// when it opens its sockets now.

#include <QStringList>

// arguments: the whole command line ("qlmctl support-bundle [--out FILE] ..."). Answers the exit status.
int RunSupportBundle(const QStringList& arguments);
