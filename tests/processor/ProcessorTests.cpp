/*
 * Drives the processor directly, without a host, and checks its answers, its bus layouts and its
 * sound. Most audio tests set parameters, prepare, push seeded noise through run() and compare the
 * result with a reference instance or with the delayed input. Many comparisons are exact to the
 * bit, so both sides must receive the same samples in the same order. Signal state stays in the
 * processor between calls to run(), which lets a test continue one signal over several of them.
 */
#include "TestSignals.h"
#include "processor/GruxProcessor.h"
#include "processor/Parameters.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
constexpr int delay = 256;

// Takes the value in the parameter's own units and converts it, because setValueNotifyingHost()
// expects the 0 to 1 range. The id must exist, as the pointer is used unchecked.
void setPlain (GruxProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Parameter values that make every stage of the engine audible. */
void setBusyParameters (GruxProcessor& processor)
{
    setPlain (processor, "amount", 100.0f);
    setPlain (processor, "bitcrush", 60.0f);
    setPlain (processor, "output", 9.0f);
    setPlain (processor, "lowGain", 12.0f);
    setPlain (processor, "highGain", -12.0f);
    setPlain (processor, "lowCrossover", 400.0f);
    setPlain (processor, "mode", 2.0f);
}

enum class Callback
{
    normal,
    bypassed
};

// Takes the buffer by value, so the caller's input stays intact for later comparison. The last
// block may be shorter: 1300 samples in blocks of 512 give 512, 512 and 276.
juce::AudioBuffer<float> run (GruxProcessor& processor, juce::AudioBuffer<float> buffer, Callback callback,
                              int blockSize = 512)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // This buffer refers to the samples of the larger one without copying them, so processing
        // a block in place fills in the result.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (blockSize, buffer.getNumSamples() - start));

        if (callback == Callback::normal)
            processor.processBlock (block, midi);
        else
            processor.processBlockBypassed (block, midi);
    }

    return buffer;
}

// Compares with exact zero, so even a tiny residue counts as sound.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude (c, 0, buffer.getNumSamples()) != 0.0f)
            return false;

    return true;
}
} // namespace

TEST (Processor, AnswersTheHostsFixedQueries)
{
    GruxProcessor processor;
    EXPECT_EQ (processor.getName(), GRUX_PLUGIN_NAME);
    EXPECT_EQ (processor.getLatencySamples(), 256);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // There is a single program, so choosing another index or renaming it must change nothing. The
    // loop below also asks for indices outside the range.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (const int index : { 0, 1, 3, -1 })
        EXPECT_EQ (processor.getProgramName (index), "Default");

    // The tail is the crossover's impulse response, 513 samples, told in seconds.
    EXPECT_EQ (processor.getTailLengthSeconds(), 513.0);
    // Sets the rate without preparing, which shows that the tail follows the current rate: 513 /
    // 48000 is 0.0106875 s. Before any rate is set, the check above expects the bare 513.
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 513.0 / 44100.0);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0106875);
    // The latency is a fixed number of samples and must not grow with the rate.
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 256);
}

TEST (Processor, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },         { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },     { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },   { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false }, { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    GruxProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Goes through JUCE's own check, which compares the number of buses before it asks the
        // processor.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout without any input bus at all counts as a disabled input.
    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (Set::stereo());
    // Asks the processor directly: with no input bus, checkBusesLayoutSupported() would already
    // refuse on the bus count and the processor's own answer would go untested.
    EXPECT_FALSE (processor.isBusesLayoutSupported (outputOnly));
}

TEST (Processor, IsSilentBeforePrepareAndAfterRelease)
{
    GruxProcessor processor;
    const auto noise = makeNoise (2, 1024, 11);

    for (const auto callback : { Callback::normal, Callback::bypassed })
        EXPECT_TRUE (isSilent (run (processor, noise, callback)));

    processor.prepareToPlay (44100.0, 512);
    // Proves that the silence before came from the missing prepare and not from the input or the
    // settings.
    EXPECT_FALSE (isSilent (run (processor, noise, Callback::normal)));

    processor.releaseResources();

    for (const auto callback : { Callback::normal, Callback::bypassed })
        EXPECT_TRUE (isSilent (run (processor, noise, callback)));
}

TEST (Processor, RemembersTheRateOfTheLatestPrepare)
{
    GruxProcessor processor;
    // The value before any prepare is a default of 44100, not 0.
    EXPECT_EQ (processor.preparedSampleRate.load(), 44100.0);

    for (const auto rate : { 96000.0, 22050.0, 48000.0 })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.preparedSampleRate.load(), rate);
    }

    // Releasing must keep the last rate, here 48000 from the end of the loop.
    processor.releaseResources();
    EXPECT_EQ (processor.preparedSampleRate.load(), 48000.0);
}

TEST (Processor, ClearsSurplusChannelsOnlyWhenNotBypassed)
{
    GruxProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    // Four channels for a processor that handles at most two, so channels 2 and 3 are the surplus
    // ones.
    const auto input = makeNoise (4, 1024, 12);

    const auto normal = run (processor, input, Callback::normal);
    EXPECT_EQ (normal.getMagnitude (2, 0, 1024), 0.0f);
    EXPECT_EQ (normal.getMagnitude (3, 0, 1024), 0.0f);

    const auto bypassed = run (processor, input, Callback::bypassed);

    // run() worked on a copy, so the input still holds the original samples to compare with.
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (bypassed.getSample (c, i), input.getSample (c, i));
}

TEST (Processor, BypassGlidesToTheDelayedInputWhateverTheSettings)
{
    GruxProcessor processor;
    setBusyParameters (processor);
    processor.prepareToPlay (44100.0, 512);

    const auto input = makeNoise (2, 44100, 13);
    auto processed = run (processor, input, Callback::normal, 512);
    // Makes sure the settings really alter the sound; otherwise the bypass check below would pass
    // without showing anything.
    EXPECT_GT (maxErrorAgainstDelayed (processed, input, delay), 0.1f);

    // Continue the same signal in bypass: the output glides over 30 ms (1323
    // samples) to the input delayed by 256 samples at unity gain.
    auto bypassedInput = makeNoise (2, 8192, 14);
    const auto bypassed = run (processor, bypassedInput, Callback::bypassed, 512);

    // The parts are joined because the delay reaches back across the switch: the first 256
    // bypassed samples correspond to the end of the earlier input.
    juce::AudioBuffer<float> joinedInput (2, input.getNumSamples() + bypassedInput.getNumSamples());
    juce::AudioBuffer<float> joinedOutput (2, joinedInput.getNumSamples());

    for (int c = 0; c < 2; ++c)
    {
        joinedInput.copyFrom (c, 0, input, c, 0, input.getNumSamples());
        joinedInput.copyFrom (c, input.getNumSamples(), bypassedInput, c, 0, bypassedInput.getNumSamples());
        joinedOutput.copyFrom (c, 0, processed, c, 0, processed.getNumSamples());
        joinedOutput.copyFrom (c, input.getNumSamples(), bypassed, c, 0, bypassed.getNumSamples());
    }

    const auto bypassStart = input.getNumSamples();
    // Straight after the switch an error must still be there, which rules out a sudden jump. From
    // 0.03 * 44100 = 1323 samples on, the match has to be exact.
    EXPECT_GT (maxErrorAgainstDelayed (joinedOutput, joinedInput, delay, bypassStart), 0.05f);
    EXPECT_EQ (maxErrorAgainstDelayed (joinedOutput, joinedInput, delay, bypassStart + 1323), 0.0f);

    // Leaving bypass glides back to the processed sound.
    const auto resumed = run (processor, makeNoise (2, 4096, 15), Callback::normal, 512);
    EXPECT_TRUE (allFinite (resumed));
}

TEST (Processor, LeavingBypassGlidesBackToExactlyTheProcessedSound)
{
    // One instance is bypassed for a while, the other never; the bands'
    // dynamics keep running through the bypass, so 30 ms after it ends both
    // sound exactly the same again. (Without the crusher, whose hold phase
    // would otherwise differ.)
    GruxProcessor bypassedOnce, reference;
    for (auto* p : { &bypassedOnce, &reference })
    {
        setBusyParameters (*p);
        setPlain (*p, "bitcrush", 0.0f);
        p->prepareToPlay (44100.0, 512);
    }

    const auto before = makeNoise (2, 44100, 19), during = makeNoise (2, 22050, 20),
               after = makeNoise (2, 22050, 21);
    // Both instances get the same three signals in the same order, and only the callback for the
    // middle one differs. Changing a length or seed for one alone would break the exact comparison
    // at the end.
    run (bypassedOnce, before, Callback::normal);
    run (reference, before, Callback::normal);
    run (bypassedOnce, during, Callback::bypassed);
    run (reference, during, Callback::normal);
    const auto resumed = run (bypassedOnce, after, Callback::normal);
    const auto expected = run (reference, after, Callback::normal);

    // The larger difference of the two channels at one sample.
    const auto differenceAt = [&] (int i)
    {
        return std::max (std::abs (resumed.getSample (0, i) - expected.getSample (0, i)),
                         std::abs (resumed.getSample (1, i) - expected.getSample (1, i)));
    };

    float firstMs = 0.0f, lastMs = 0.0f;
    // 44 samples are about 1 ms at 44100 Hz, and the second loop covers the last 43 samples of the
    // glide.
    for (int i = 0; i < 44; ++i)
        firstMs = std::max (firstMs, differenceAt (i));
    for (int i = 1280; i < 1323; ++i)
        lastMs = std::max (lastMs, differenceAt (i));

    EXPECT_GT (firstMs, 0.05f);         // it starts from the dry sound...
    // A straight-line glide would have at most 43 / 1323, about 3 %, left here; the limit of 10 %
    // allows for noise whose level varies from sample to sample.
    EXPECT_LT (lastMs, firstMs * 0.1f); // ...moves steadily over...

    for (int i = 1323; i < after.getNumSamples(); ++i) // ...and lands exactly after 30 ms
        ASSERT_EQ (differenceAt (i), 0.0f) << i;
}

TEST (Processor, HandlesEmptyBlocksAndBlocksLongerThanAnnounced)
{
    GruxProcessor reference, odd;
    setBusyParameters (reference);
    setBusyParameters (odd);
    reference.prepareToPlay (44100.0, 512);
    // Announces 16 samples but later receives 5000 at once, so the processor has to cope with
    // blocks far beyond the prepared size.
    odd.prepareToPlay (44100.0, 16);

    const auto input = makeNoise (2, 10000, 16);
    const auto expected = run (reference, input, Callback::normal, 512);

    auto buffer = input;
    juce::MidiBuffer midi;
    // A block of no samples must leave the state alone, both before any audio and between two
    // blocks.
    juce::AudioBuffer<float> empty (2, 0);
    odd.processBlock (empty, midi);
    // Both halves refer to the memory of `buffer`, 5000 + 5000 samples, so it holds the whole
    // output afterwards. It must equal the run in blocks of 512, meaning that block borders have
    // no effect on the sound.
    juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 0, 5000);
    juce::AudioBuffer<float> second (buffer.getArrayOfWritePointers(), 2, 5000, 5000);
    odd.processBlock (first, midi);
    odd.processBlock (empty, midi);
    odd.processBlock (second, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i));
}

TEST (Processor, ASecondPrepareResetsTheSignalState)
{
    struct Case
    {
        const char* what;
        double firstRate;
        int firstSamples;
        // Left empty when the mode stays as setBusyParameters() chose it.
        std::optional<float> modeAfterwards;
    };

    const Case cases[] = {
        { "a new rate", 48000.0, 5000, {} },
        // A length that is no whole number of the character's update
        // intervals leaves its schedule part of the way through one: a mode
        // change must still morph on the same samples as in a fresh instance.
        { "a mode change after a part-used interval", 44100.0, 5003, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GruxProcessor used, fresh;
        setBusyParameters (used);
        setBusyParameters (fresh);

        used.prepareToPlay (c.firstRate, 512);
        // Leaves filters, delays and ramps filled with old signal, which the next prepare has to
        // clear completely.
        run (used, makeNoise (2, c.firstSamples, 17), Callback::normal);
        used.prepareToPlay (44100.0, 512);
        fresh.prepareToPlay (44100.0, 512);

        // Comes after the prepare, so the change from mode 2 to 0 happens while running and is not
        // simply taken as the starting value. Both instances get it at the same point.
        if (c.modeAfterwards)
            for (auto* processor : { &used, &fresh })
                setPlain (*processor, "mode", *c.modeAfterwards);

        const auto input = makeNoise (2, 5000, 18);
        const auto a = run (used, input, Callback::normal);
        const auto b = run (fresh, input, Callback::normal);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << i;
    }
}

TEST (Processor, NonFiniteParameterValuesReachTheEngineAsZero)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (const auto* definition : parameter_table::inOrder)
        for (const auto value : bad)
        {
            // A new processor for each pair, because the bad value would otherwise stay in place
            // and spoil the next `before`.
            GruxProcessor processor;
            const auto before = processor.makeEngineSettings();
            // Writes straight into the stored value, past the conversion and limits a host's
            // change would go through.
            processor.parameters.getRawParameterValue (definition->id)->store (value);
            const auto settings = processor.makeEngineSettings();

            // Walks over the settings by member pointer: the one this parameter feeds must be 0,
            // and the others must keep their earlier values, so one bad number cannot spread.
            for (const auto field : engineSettingFields)
                EXPECT_EQ (settings.*field, field == definition->setting ? 0.0f : before.*field)
                    << definition->id;

            processor.prepareToPlay (44100.0, 512);
            EXPECT_TRUE (allFinite (run (processor, makeNoise (2, 2048, 19), Callback::normal)));
        }
}

TEST (Processor, TakesEachBlocksParameterValues)
{
    GruxProcessor processor;
    setPlain (processor, "amount", 0.0f);
    processor.prepareToPlay (44100.0, 512);

    // At 0 % amount the output is the delayed input; a change of the output
    // gain between blocks reaches the signal through its ramp.
    const auto input = makeConstant (2, 2048, 0.25f);
    // Fills the delay with the constant, so the next run starts at 0.25 rather than with the
    // silence of an empty delay.
    run (processor, input, Callback::normal);
    setPlain (processor, "output", -6.0f);
    const auto out = run (processor, input, Callback::normal);
    // The first sample has already begun to fall but is still above 0.2, so the gain moves at once
    // without jumping. By sample 2000 it has settled at about 0.25 * 0.501 = 0.125.
    EXPECT_LT (out.getSample (0, 0), 0.25f);
    EXPECT_GT (out.getSample (0, 0), 0.2f);
    EXPECT_FLOAT_EQ (out.getSample (0, 2000), 0.25f * juce::Decibels::decibelsToGain (-6.0f));
}
