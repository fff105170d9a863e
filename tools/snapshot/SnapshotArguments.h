#pragma once

#include <juce_core/juce_core.h>

/** What one run of grux-snapshot is asked to do. */
struct SnapshotArguments
{
    bool showHelp = false;
    int width = 0;
    juce::File output;
    /** Where to write the controls' places (CSV); none when not given. */
    juce::File controls;
};

/** Reads the command line (without the program name); throws a usage
    SnapshotError that says what is wrong. */
SnapshotArguments parseSnapshotArguments (const juce::StringArray& arguments);
