#pragma once

// Runs a program the way its users do and keeps what it printed, for tests
// of the command-line tools.

#include <juce_core/juce_core.h>

struct ProgramRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

/** Runs `command` (the program, then its arguments) and waits up to
    `timeoutMs` for it to end. A program that cannot start gives exit code -1
    and says so in the output. */
inline ProgramRun runProgram (const juce::StringArray& command, int timeoutMs)
{
    juce::ChildProcess process;

    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    return { (int)process.getExitCode(), output };
}
