#pragma once
// Stands in for the system shell: records what is opened and answers the questions as told.

#include "tests/common/Guards.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

// Records what the program asks of the system shell. Not installed by itself: see ScopedFakeShell.
struct FakeShell : IShell
{
    bool hasProgram = true;
    bool openResult = true;
    bool installerWindow = false;
    QStringList opened;  // documents and addresses
    QStringList started; // program files
    int windowQueries = 0;
    // With holdAnswers, window look-ups are answered only by answerHeld(), as a slow window
    // system would.
    bool holdAnswers = false;
    QList<std::function<void(bool)>> held;
    void answerHeld(bool found)
    {
        const auto answers = std::exchange(held, {});
        for (const auto& answer : answers)
            answer(found);
    }
    bool openDocument(const QString& target) override
    {
        opened << target;
        return openResult;
    }
    bool startProgram(const QString& file) override
    {
        started << file;
        return openResult;
    }
    bool hasProgramFor(const QString&) override { return hasProgram; }
    void findTopLevelWindow(const QString&, QObject*, std::function<void(bool)> answer) override
    {
        ++windowQueries;
        if (holdAnswers)
            held << answer;
        else
            answer(installerWindow);
    }
};

// A fake shell that is the program's shell for as long as it lives.
struct ScopedFakeShell : FakeShell
{
    ShellGuard guard{this};
};
