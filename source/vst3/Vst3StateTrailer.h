#pragma once

// The VST3 component's state as JUCE's VST3 wrapper saves it: the plug-in's
// own state block, then the wrapper's private data (the host's bypass, as a
// JUCE ValueTree in its binary form) and a trailer saying how long that is:
//
//   state | 8 zero bytes | private data (P bytes) | P (int64) | "JUCEPrivateData"
//
// JUCE's wrapper believes the trailer's size and parses the private data
// without looking at how many bytes the host passed; the build patches its
// copy of the wrapper to split the bytes here instead (cmake/Vst3StateGuard.cmake).
// The command-line host checks preset files with the same reader.
//
// Plain C++: nothing here reads the bytes with JUCE.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vst3_state_trailer
{
/** The three parts of a component state, each within its bytes. */
struct Parts
{
    size_t stateSize = 0;                 // the plug-in's own state, from the start
    const uint8_t* privateData = nullptr; // the wrapper's private data, if any
    size_t privateDataSize = 0;
};

/** The parts of a component state: the whole of it when it ends without the
    trailer; nothing when the trailer is damaged: its size reaches outside
    the bytes, the zero bytes before the private data are not zero, or the
    private data is not a tree that JUCE can read without stepping outside
    it, allocating whatever it claims or recursing without end. */
std::optional<Parts> split (const void* data, size_t size);
} // namespace vst3_state_trailer
