/*
 * Connects the host's calls to the engine. The constructor binds each parameter's atomic value to
 * a slot in table order, and each block gathers those slots into an EngineSettings for the engine.
 * prepareToPlay must come first, or blocks come out silent. Saved state travels separately, as the
 * parameter tree's XML in a binary block.
 */
#include "GruxProcessor.h"

#include "JuceCompat.h"
#include "Parameters.h"
#include "StateBlock.h"
#include "editor/GruxEditor.h"

namespace
{
const juce::Identifier stateType { StateBlock::stateType };
} // namespace

GruxProcessor::GruxProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, stateType, createParameterLayout())
{
    compat::syncStateWithParameters (parameters);

    // Slot i belongs to the table's entry i, which makeEngineSettings relies on. Looking the
    // pointers up once spares each block a search by ID.
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = parameters.getRawParameterValue (parameter_table::inOrder[i]->id);

    setLatencySamples (MultibandEngine::latencySamples);
}

const juce::String GruxProcessor::getName() const
{
    return JucePlugin_Name;
}

void GruxProcessor::prepareToPlay (double sampleRate, int)
{
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    engine.prepare (sampleRate, makeEngineSettings());
    // Set only after the engine is prepared, since runEngine takes it as leave to call the engine.
    prepared = true;
}

void GruxProcessor::releaseResources()
{
    prepared = false;
}

void GruxProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();

    // Channels beyond the inputs may hold leftover data, so they are silenced before the engine
    // sees the buffer.
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    runEngine (buffer, makeEngineSettings());
}

void GruxProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    midi.clear();

    // The engine keeps running so that the output glides to the delayed input
    // and the latency stays the same while bypassed.
    auto settings = makeEngineSettings();
    // Only this local copy changes, so the next normal block picks up the parameters' own values
    // again. For the output, 0 means 0 dB, not silence.
    settings.amount = 0.0f;
    settings.bitcrush = 0.0f;
    settings.output = 0.0f;
    runEngine (buffer, settings);
}

void GruxProcessor::runEngine (juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept
{
    if (!prepared)
    {
        buffer.clear();
        return;
    }

    engine.updateSettings (settings);
    engine.process (buffer);
}

EngineSettings GruxProcessor::makeEngineSettings() const noexcept
{
    EngineSettings settings;

    // The definition's member pointer selects the field to fill: slot 0 writes amount.
    for (size_t i = 0; i < rawValues.size(); ++i)
        settings.*parameter_table::inOrder[i]->setting = rawValues[i]->load (std::memory_order_relaxed);

    return withNonFiniteReplaced (settings);
}

double GruxProcessor::getTailLengthSeconds() const
{
    // The floor of 1 avoids a division by zero while no sample rate is set.
    return MultibandEngine::tailSamples / juce::jmax (getSampleRate(), 1.0);
}

juce::AudioProcessorEditor* GruxProcessor::createEditor()
{
    return new GruxEditor (*this);
}

void GruxProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void GruxProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A damaged or foreign block is ignored: every parameter keeps its value.
    if (const auto state = StateBlock::read (data, sizeInBytes, stateType); state.isValid())
        parameters.replaceState (state);
}

bool GruxProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // Mono into stereo is refused, though either layout is accepted on both sides.
    if (in != out)
        return false;

    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GruxProcessor();
}
