/*
 * Replaces a file through a temporary one beside it, and turns each failed step into a
 * SnapshotError that names the destination and the reason.
 */
#include "AtomicFile.h"

#include "SnapshotError.h"

namespace
{
[[noreturn]] void writeFailed (const juce::File& destination, const juce::String& why)
{
    throw SnapshotError (SnapshotError::Kind::failed,
                         ("cannot write " + destination.getFullPathName() + ": " + why).toStdString());
}
} // namespace

void checkCanBeWritten (const juce::File& destination)
{
    if (!destination.getParentDirectory().isDirectory())
        writeFailed (destination, "the folder does not exist");

    if (destination.isDirectory())
        writeFailed (destination, "it is a folder");
}

void writeFileAtomically (const juce::MemoryBlock& bytes, const juce::File& destination)
{
    // Checked here too, since the folder can vanish between a caller's own check and this write.
    checkCanBeWritten (destination);

    // The temporary file is deleted again if anything below fails.
    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);

    if (!temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        writeFailed (destination, "the folder is not writable or the disk is full");

    // Until this call an existing destination is untouched, so a failed write above leaves it
    // whole.
    if (!temporary.overwriteTargetFileWithTemporary())
        writeFailed (destination, "the file could not be replaced");
}
