#pragma once

#include "ParameterTable.h"
#include "engine/MultibandEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The host-facing audio processor: owns the parameters and the engine, hands
    the engine each block's parameter values, and answers the host's queries.
*/
class GruxProcessor : public juce::AudioProcessor
{
public:
    GruxProcessor();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The current parameter values, with any non-finite value replaced by 0. */
    EngineSettings makeEngineSettings() const noexcept;

    juce::AudioProcessorValueTreeState parameters;

    /** The rate of the latest prepareToPlay (44100 before the first); read by
        the editor on the message thread. */
    std::atomic<double> preparedSampleRate { 44100.0 };

private:
    void runEngine (juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept;

    std::array<std::atomic<float>*, numParameters> rawValues {};
    MultibandEngine engine;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GruxProcessor)
};
