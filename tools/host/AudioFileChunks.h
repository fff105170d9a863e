#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

/** The chunks of a WAV (RIFF, RF64) or AIFF (AIFF, AIFF-C) file, walked
    before JUCE's readers see the file. Those readers believe every size
    they find (a chunk claiming gigabytes the file does not hold becomes
    silence to render, or an allocation that fails), and they read the
    metadata chunks' text with JUCE's strings, which step outside bytes that
    are not valid UTF-8. So every chunk must lie inside the file, and the
    readers are shown only the chunks that say how the audio is stored and
    the audio itself. */
namespace audio_file_chunks
{
/** A file as JUCE's readers are to see it: a header (its size fitted to
    what follows), then byte ranges of the file. */
struct Selection
{
    juce::MemoryBlock header;
    std::vector<juce::Range<juce::int64>> ranges;
    juce::int64 audioBytes = 0; // what the audio chunks hold
};

struct Walk
{
    std::optional<Selection> selection; // none for files of other formats
    std::string problem;                // why a WAV or AIFF file is damaged
};

Walk walk (juce::InputStream& file);

/** A stream of the selection's bytes, read from the file as asked for. */
std::unique_ptr<juce::InputStream> selectedStream (std::unique_ptr<juce::InputStream> file,
                                                   Selection selection);
} // namespace audio_file_chunks
