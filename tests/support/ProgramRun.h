#pragma once

// Runs a program the way its users do and keeps what it printed, for tests
// of the command-line tools.

#include <juce_core/juce_core.h>

#include <future>
#include <memory>
#include <thread>

struct ProgramRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

/** Runs `command` (the program, then its arguments) and waits up to
    `timeoutMs` for it to end. A program that cannot start, or is still
    running when the time is up (it is then killed), gives exit code -1 and
    says so in the output. */
inline ProgramRun runProgram (const juce::StringArray& command, int timeoutMs)
{
    auto process = std::make_shared<juce::ChildProcess>();

    if (!process->start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };

    // Reading blocks until the program closes its output, so it happens on a
    // thread of its own while this one keeps the time.
    std::packaged_task<juce::String()> readOutput ([process] { return process->readAllProcessOutput(); });
    auto output = readOutput.get_future();
    std::thread reader (std::move (readOutput));

    if (output.wait_for (std::chrono::milliseconds (timeoutMs)) != std::future_status::ready)
    {
        process->kill();

        // Something the program started may still hold its output open; the
        // reader then stays behind, keeping the process object alive.
        if (output.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
        {
            reader.detach();
            return { -1, command.joinIntoString (" ") + " did not finish within " + juce::String (timeoutMs) +
                             " ms and was killed" };
        }

        reader.join();
        return { -1, output.get() + "\n" + command.joinIntoString (" ") + " did not finish within " +
                         juce::String (timeoutMs) + " ms and was killed" };
    }

    reader.join();
    process->waitForProcessToFinish (timeoutMs);
    return { (int)process->getExitCode(), output.get() };
}
