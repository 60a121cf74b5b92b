/*
 * Implements `qlmctl support-bundle`: it reads its options, takes what SupportBundle::ForThisRun
 * supplies, adds an optional protocol trace, the settings file and the adapter table, and writes
 * one zip, printing its path. The QLM_PASSWORD value, when set, is added to the secrets to be
 * masked.
 */
#include "tools/ctl/CtlSupportBundle.h"

#include "app/core/Uglobalvar.h"
#include "app/core/Umsgbox.h"
#include "app/core/Uplatform.h"
#include "app/core/Uutility.h"
#include "protocol/Uformudp.h"
#include "protocol/Usupportbundle.h"
#include "tools/ctl/CtlSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int RunSupportBundle(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "qlmctl support-bundle: one zip file with qlmctl's protocol trace, the settings file, the adapter table\n"
        "and the version, every password, pass phrase and WEP key masked."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("support-bundle"), QStringLiteral("the command"));
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("The zip file to write (default: qlmctl-support-<date>-<time>.zip here)."), QStringLiteral("file")},
        {QStringLiteral("log"), QStringLiteral("The protocol trace written with --log (default: none)."), QStringLiteral("file")},
        {QStringLiteral("settings"), QStringLiteral("The settings file (default: QLMSetup.ini beside qlmctl)."), QStringLiteral("file")},
    });
    // Parse errors and extra positional arguments end with EXIT_USAGE; --help prints the help and
    // ends with EXIT_OK.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "qlmctl: %s\nTry 'qlmctl support-bundle --help'.\n", parser.errorText().toLocal8Bit().constData());
        return EXIT_USAGE;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", parser.helpText().toLocal8Bit().constData());
        return EXIT_OK;
    }
    // The command word itself must be the only positional argument.
    if (parser.positionalArguments() != QStringList{QStringLiteral("support-bundle")}) {
        std::fprintf(stderr, "qlmctl: support-bundle takes no other arguments\n");
        return EXIT_USAGE;
    }
    // The default name uses the local time to the second and is written in the current directory.
    const QString out = parser.isSet(QStringLiteral("out"))
        ? parser.value(QStringLiteral("out"))
        : QStringLiteral("qlmctl-support-%1.zip").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));

    SupportBundle::Contents contents = SupportBundle::ForThisRun(QStringLiteral("qlmctl"));
    if (parser.isSet(QStringLiteral("log"))) {
        const QString log = parser.value(QStringLiteral("log"));
        // The trace is stored under its bare file name, read from the path given.
        contents.logFiles.append({QFileInfo(log).fileName(), log});
    }
    contents.settingsFile = parser.isSet(QStringLiteral("settings"))
        ? parser.value(QStringLiteral("settings"))
        : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QLMSetup.ini"));
    // The password qlmctl is given is the one most likely to be in the trace.
    if (qEnvironmentVariableIsSet("QLM_PASSWORD"))
        contents.secrets.append(TextToAnsi(qEnvironmentVariable("QLM_PASSWORD")));

    // The adapters as the engine sees them now: it opens its sockets and closes them again, and
    // the table says which opened and why others did not (another program on the port, say).
    SetMessageBoxHandler(nullptr);
    {
        // The engine lives only in this block, so it is destroyed before the adapter table is
        // read.
        TFormUDP engine;
        engine.OpenSockets();
        engine.CloseSockets();
    }
    contents.adapterTable = SupportBundle::AdapterTableText();

    QString reason;
    // A failed write ends with EXIT_FAILED and the reason; on success the path is printed with
    // native separators, alone on the line, so a script can take it.
    if (!SupportBundle::Write(out, contents, reason)) {
        std::fprintf(stderr, "qlmctl: cannot write %s: %s\n", out.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
        return EXIT_FAILED;
    }
    std::printf("%s\n", QDir::toNativeSeparators(out).toLocal8Bit().constData());
    return EXIT_OK;
}
