#pragma once
// The support bundle: one zip file a user sends when a setup goes wrong. It holds the program's
// version, the adapter table the engine saw, the settings file and the debug log, with every
// password, pass phrase and WEP key masked wherever it shows: in the packet dumps of the log, in
// its text lines and in the settings file, raw or written out in hex, base64 or URL form.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace SupportBundle {

// What stands in for a secret.
inline constexpr char kMask[] = "********";

// What goes in: files are read when the bundle is written; a path that is empty or cannot be
// read is named in the bundle's contents list instead.
struct Contents
{
    QString program;                              // the program the bundle comes from ("QLMSetup", "qlmctl")
    QList<QPair<QString, QString>> logFiles;      // name in the archive, path on disk
    QString settingsFile;                         // path on disk
    QStringList adapterTable;                     // as the engine recorded it
    QList<QByteArray> secrets;                    // known secrets, as the program holds them
};

// The secrets this run of the program holds: the login password and the WEP keys and pass phrases
// of the profile read from the device and of the one being set up.
QList<QByteArray> SessionSecrets();

// Every known secret of at least kMinSearchLength bytes, in every form a log or a file may carry
// it, replaced by the mask. Shorter ones would mask half the text; they are masked only where
// their place is known (packet records, settings keys, log fields).
inline constexpr int kMinSearchLength = 4;
QByteArray MaskKnownSecrets(const QByteArray& text, const QList<QByteArray>& secrets);

// A debug log: the key, pass phrase and PIN records of every dumped packet, the fields of the
// text lines that name a secret, and the known secrets anywhere.
QByteArray MaskLog(const QByteArray& log, const QList<QByteArray>& secrets);

// A settings file: the values of keys that hold a secret (a preset password or key), and the
// known secrets anywhere.
QByteArray MaskSettings(const QByteArray& ini, const QList<QByteArray>& secrets);

// The program's version, the Qt it runs on and the system, as text.
QString VersionText(const QString& program);

// The adapter table of the last socket opening, or a note that there was none this run.
QStringList AdapterTableText();

// What this run of the program has: the debug log it writes (when the log is on), the settings
// file it read, the engine's adapter table and the session's secrets.
Contents ForThisRun(const QString& program);

// Writes the bundle to path; false, with the reason, when it cannot. An existing file is replaced
// only once the new one is complete.
bool Write(const QString& path, const Contents& contents, QString& error);

} // namespace SupportBundle
