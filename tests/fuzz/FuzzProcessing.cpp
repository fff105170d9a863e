// Fuzz target: arbitrary bytes as a host's doings. Each step takes a byte
// that says what to do: set a parameter to any float bit pattern (NaN,
// infinities, huge, denormal values included), process or bypass a block of
// any length with any sample values, prepare at any rate, release. Every
// sample that comes out must be finite.

#include "JuceOnce.h"
#include "processor/GruxProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
/** Reads the fuzzer's bytes as a stream of values; past the end, zeros. */
class Bytes
{
public:
    Bytes (const uint8_t* d, size_t s)
        : data (d)
        , size (s)
    {
    }

    bool empty() const { return position >= size; }

    template <typename T>
    T next()
    {
        T value {};
        const auto count = std::min (sizeof (T), size - std::min (size, position));
        std::memcpy (&value, data + position, count);
        position += sizeof (T);
        return value;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

void checkFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseJuceOnce();

    GruxProcessor processor;
    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;
    Bytes bytes (data, size);

    for (int step = 0; step < 64 && !bytes.empty(); ++step)
    {
        const auto action = bytes.next<uint8_t>() % 6;

        if (action == 0)
        {
            // Straight into the parameter's value, as a host's automation may.
            auto* parameter = processor.getParameters()[bytes.next<uint8_t>() % 11];
            parameter->setValue (bytes.next<float>());
        }
        else if (action == 1)
        {
            processor.prepareToPlay (bytes.next<double>(), 1 + bytes.next<uint16_t>() % 8192);
        }
        else if (action == 2)
        {
            processor.releaseResources();
        }
        else
        {
            const auto channels = 1 + bytes.next<uint8_t>() % 2;
            const auto length = bytes.next<uint16_t>() % 8193;
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, 0, length);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                    block.setSample (c, i, i < 64 ? bytes.next<float>() : block.getSample (c, i - 64) * 0.9f);

            if (action == 5)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            checkFinite (block);
        }
    }

    return 0;
}
