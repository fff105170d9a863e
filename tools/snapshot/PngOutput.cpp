/*
 * Encodes an image as PNG in memory, then puts it in place on disk through a temporary file. The
 * destination and its folder are checked first, so a hopeless path costs no encoding. Each failure
 * becomes a SnapshotError of kind failed.
 */
#include "PngOutput.h"

#include "SnapshotError.h"

namespace
{
[[noreturn]] void writeFailed (const juce::File& destination, const juce::String& why)
{
    throw SnapshotError (SnapshotError::Kind::failed,
                         ("cannot write " + destination.getFullPathName() + ": " + why).toStdString());
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;

    if (!png.writeImageToStream (image, encoded))
        throw SnapshotError (SnapshotError::Kind::failed, "the image could not be encoded as PNG");

    return encoded.getMemoryBlock();
}
} // namespace

void writePngAtomically (const juce::Image& image, const juce::File& destination)
{
    const auto folder = destination.getParentDirectory();

    if (!folder.isDirectory())
        writeFailed (destination, "the folder does not exist");

    if (destination.isDirectory())
        writeFailed (destination, "it is a folder");

    // Encoding comes before the temporary file is created, so a failure here touches nothing on
    // disk.
    const auto bytes = encodePng (image);

    // The temporary file is deleted again if anything below fails.
    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);

    if (!temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        writeFailed (destination, "the folder is not writable or the disk is full");

    // Until this call succeeds, a file already at the destination keeps its old content.
    if (!temporary.overwriteTargetFileWithTemporary())
        writeFailed (destination, "the file could not be replaced");
}
