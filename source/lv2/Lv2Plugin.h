#pragma once

#include "ControlPorts.h"
#include "Lv2Features.h"
#include "Lv2State.h"
#include "processor/GruxProcessor.h"

#include <array>
#include <memory>

/** One LV2 instance of the plug-in, mono or stereo: the processor driven
    from the host's ports. It starts no thread of its own; JUCE's message
    manager exists (JUCE's objects expect one) but only an open editor runs
    its messages, from the host's idle calls. */
class Lv2Plugin
{
public:
    /** A new instance, or nullptr (with the reason in the host's log) when the
        host asks for something it cannot run. */
    static std::unique_ptr<Lv2Plugin> create (int channels, double sampleRate,
                                              const LV2_Feature* const* features);

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t frames) noexcept;
    void deactivate();

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    Lv2Plugin (int channels, double sampleRate, const LV2_Feature* const* features, const LV2_URID_Map* map);

    void processChunk (uint32_t start, uint32_t length) noexcept;

    // Samples staged at a time: inputs may share their buffers with other
    // ports' outputs, so they are copied aside before anything is written.
    static constexpr uint32_t chunkFrames = 1024;

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int channels;
    const double sampleRate;
    const int maximumBlockSize;
    GruxProcessor processor;
    ControlPorts controlPorts;
    Lv2State state;

    bool preparePending = false;
    const float* enabledPort = nullptr;
    float* latencyPort = nullptr;
    std::array<const float*, MultibandEngine::maxChannels> inputs {};
    std::array<float*, MultibandEngine::maxChannels> outputs {};
    std::array<std::array<float, chunkFrames>, MultibandEngine::maxChannels> staged {};
    std::array<float*, MultibandEngine::maxChannels> stagedPointers {};
    juce::MidiBuffer midi;
};
