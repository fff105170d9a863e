/*
 * Encodes an image into memory, so that a failed encoding throws before the caller has bytes to
 * write.
 */
#include "PngOutput.h"

#include "SnapshotError.h"

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;

    if (!png.writeImageToStream (image, encoded))
        throw SnapshotError (SnapshotError::Kind::failed, "the image could not be encoded as PNG");

    return encoded.getMemoryBlock();
}
