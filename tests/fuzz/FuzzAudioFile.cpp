// Fuzz target: an audio file's bytes as grux-host reads its input (WAV and
// RF64, AIFF and AIFF-C, FLAC). Anything is refused with a HostError or read
// whole; nothing may crash, read outside the bytes, hang or allocate what
// the file merely claims.

#include "AudioFiles.h"
#include "HostError.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    try
    {
        const auto audio =
            readAudio (std::make_unique<juce::MemoryInputStream> (data, size, false), "fuzz input");

        if (audio.samples.getNumSamples() <= 0 || audio.samples.getNumChannels() <= 0)
            std::abort();
    }
    catch (const HostError&)
    {
    }

    return 0;
}
