// What careless or unusual hosts do to the built VST3, through its real
// loading path: lifecycle calls out of order, sample rates from 8 kHz to
// 384 kHz and odd ones, block sizes changing at every call, a layout the
// plug-in refuses. It must never crash, emit anything but finite samples,
// or sound different for the same input.

#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray busySettings { "amount=100", "bitcrush=40", "output=6", "up=180",
                                       "lowGain=9",  "highGain=-7", "mode=2" };

class Vst3Abuse : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 44100.0, int blockSize = 512)
    {
        auto instance = host.load (GRUX_TEST_VST3, {}, rate, blockSize);
        applyParameterAssignments (*instance, busySettings);
        useChannelCount (*instance, 2);
        return instance;
    }

    /** Processes the input in the given sequence of block sizes, repeated. */
    static juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& instance,
                                                     juce::AudioBuffer<float> buffer,
                                                     const std::vector<int>& blockSizes)
    {
        juce::MidiBuffer midi;
        size_t next = 0;

        for (int start = 0; start < buffer.getNumSamples();)
        {
            const auto length =
                std::min (blockSizes[next++ % blockSizes.size()], buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            instance.processBlock (block, midi);
            start += length;
        }

        return buffer;
    }

    static void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ", " << i;
    }

    PluginHost host;
};
} // namespace

TEST_F (Vst3Abuse, BlockSizesChangingAtEveryCallSoundTheSame)
{
    const auto input = makeNoise (2, 60000, 61);

    auto steady = load (48000.0, 8192);
    steady->prepareToPlay (48000.0, 8192);
    const auto expected = processInBlocks (*steady, input, { 512 });

    // From nothing to the announced maximum, in an order no host would choose.
    auto erratic = load (48000.0, 8192);
    erratic->prepareToPlay (48000.0, 8192);
    const auto output =
        processInBlocks (*erratic, input, { 0, 1, 8192, 7, 0, 333, 4096, 2, 31, 33, 1000, 0, 64 });

    expectSameSamples (output, expected);
}

TEST_F (Vst3Abuse, LifecycleCallsOutOfOrder)
{
    const auto input = makeNoise (2, 20000, 62);
    auto fresh = load();
    fresh->prepareToPlay (44100.0, 512);
    const auto expected = processInBlocks (*fresh, input, { 512 });

    // Prepared twice in a row: the second preparation starts afresh.
    auto twice = load();
    twice->prepareToPlay (48000.0, 256);
    processInBlocks (*twice, makeNoise (2, 5000, 63), { 256 });
    twice->prepareToPlay (44100.0, 512);
    expectSameSamples (processInBlocks (*twice, input, { 512 }), expected);

    // Released, then asked to process anyway: silence or the input, never
    // anything else; prepared again it works as new.
    twice->releaseResources();
    const auto afterRelease = processInBlocks (*twice, input, { 512 });
    EXPECT_TRUE (allFinite (afterRelease));
    twice->prepareToPlay (44100.0, 512);
    expectSameSamples (processInBlocks (*twice, input, { 512 }), expected);
}

TEST_F (Vst3Abuse, EverySampleRateFromEightKilohertzTo384AndOddOnes)
{
    for (const auto rate : { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                             192000.0, 352800.0, 384000.0, 1234.5678, 1234567.8 })
    {
        SCOPED_TRACE (rate);
        auto instance = load (rate, 512);
        instance->prepareToPlay (rate, 512);
        EXPECT_EQ (instance->getLatencySamples(), 256);

        const auto output = processInBlocks (*instance, makeNoise (2, 8192, 64), { 512 });
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (output.getMagnitude (0, 1024, 7168), 0.01f); // it plays
    }
}

TEST_F (Vst3Abuse, ARefusedLayoutLeavesTheLayoutItHad)
{
    auto instance = load();
    const auto before = instance->getBusesLayout();

    for (const auto& [in, out] :
         { std::pair (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()),
           { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() },
           { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1() } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_FALSE (instance->setBusesLayout (layout))
            << in.getDescription() << " to " << out.getDescription();
        EXPECT_EQ (instance->getBusesLayout(), before);
    }

    instance->prepareToPlay (44100.0, 512);
    const auto input = makeNoise (2, 8192, 65);
    const auto output = processInBlocks (*instance, input, { 512 });
    EXPECT_TRUE (allFinite (output));
    EXPECT_GT (output.getMagnitude (1, 1024, 7168), 0.01f);
}
