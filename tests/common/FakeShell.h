#pragma once
// Stands in for the system shell: records what is opened and answers the questions as told.

#include "app/core/Uplatform.h"

#include <QStringList>

// Records what the program asks of the system shell.
struct FakeShell : IShell
{
    bool hasProgram = true;
    bool openResult = true;
    bool installerWindow = false;
    QStringList opened;
    int windowQueries = 0;
    bool openDocument(const QString& target) override
    {
        opened << target;
        return openResult;
    }
    bool hasProgramFor(const QString&) override { return hasProgram; }
    bool topLevelWindowExists(const QString&) override
    {
        ++windowQueries;
        return installerWindow;
    }
};
