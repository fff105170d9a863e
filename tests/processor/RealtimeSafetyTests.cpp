// The audio callbacks must never allocate: a host's audio thread cannot wait
// for the heap. Each case runs the processor the way a host does, with
// parameter changes arriving between blocks, and counts the allocations
// made on the calling thread.

#include "AllocationCounter.h"
#include "TestSignals.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct RealtimeCase
{
    const char* name;
    int channels;
    int announcedBlockSize;
    int blockSize;
    bool bypassed;
};

/** Moves every parameter to a new value, so that every ramp, the crossover
    glide and the character morph are in motion during the next block. */
void moveEveryParameter (GruxProcessor& processor, int step)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost ((float)((step * 7 + parameter->getParameterIndex() * 3) % 11) /
                                          10.0f);
}
} // namespace

TEST (RealtimeSafety, AudioCallbacksNeverAllocate)
{
    if (!AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer replaces the allocator in this build";

    const RealtimeCase cases[] = {
        { "stereo", 2, 512, 512, false },
        { "stereo, bypassed", 2, 512, 512, true },
        { "mono", 1, 512, 512, false },
        { "small blocks", 2, 512, 17, false },
        { "blocks longer than announced", 2, 64, 4096, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GruxProcessor processor;
        const auto layout = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout ({ { layout }, { layout } }));
        processor.prepareToPlay (48000.0, c.announcedBlockSize);

        auto buffer = makeNoise (c.channels, c.blockSize, 5);
        juce::MidiBuffer midi;

        AllocationCounter allocations;

        for (int step = 0; step < 20; ++step)
        {
            moveEveryParameter (processor, step);

            if (c.bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        EXPECT_EQ (allocations.count(), 0);
    }
}
