#pragma once

// Component states as the VST3 wrapper saves them (the plug-in's state
// block, then the wrapper's private data behind a trailer stating its size),
// and damaged ones, for the tests of the VST3's state calls on Linux and of
// the Windows module under Wine.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes operator+ (Bytes a, const Bytes& b);

/** The characters of a text, without a terminating zero. */
Bytes textBytes (const char* characters);

/** A state block of the plug-in's own form, holding one value. */
Bytes stateBlock (const char* amount = "33.0");

/** The wrapper's private data as JUCE writes it: a tree holding the bypass. */
Bytes wrapperPrivateData (bool bypassed);

/** The state, eight zero bytes, the private data, its size (or a claimed
    one) and the magic word, as the wrapper saves them. */
Bytes withTrailer (const Bytes& state, const Bytes& privateData, std::optional<uint64_t> claimedSize = {});

struct NamedBytes
{
    std::string what;
    Bytes bytes;
};

/** Component states that must change no value through any state call: the
    finding in `testData` and damaged trailers of every kind. */
std::vector<NamedBytes> damagedComponentStates (const juce::File& testData);
