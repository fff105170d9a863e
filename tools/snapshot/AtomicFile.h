#pragma once

#include <juce_core/juce_core.h>

/** Writes the bytes into the file. The file appears complete or not at all:
    the bytes go to a temporary file beside it, which then replaces it.
    Throws a SnapshotError when it cannot. */
void writeFileAtomically (const juce::MemoryBlock& bytes, const juce::File& destination);

/** Throws a SnapshotError when the file plainly cannot be written: its folder
    is missing, or it is a folder itself. */
void checkCanBeWritten (const juce::File& destination);
