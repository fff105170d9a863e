#pragma once

#include <stdexcept>

/** A failure the command reports in one line and exits non-zero for. */
struct SnapshotError : std::runtime_error
{
    enum class Kind
    {
        usage, // the command line was wrong: exit status 2
        failed // the work itself failed: exit status 1
    };

    SnapshotError (Kind kindOfError, const std::string& message)
        : std::runtime_error (message)
        , kind (kindOfError)
    {
    }

    Kind kind;
};
