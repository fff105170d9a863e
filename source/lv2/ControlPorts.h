#pragma once

#include "Lv2Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class GruxProcessor;

/** The parameter ports as the audio thread reads them. A port's value
    reaches its parameter when the host changes it: clamped to the
    parameter's range (a value that is not a number takes the default) and
    held as the parameter would hold it, it becomes the value the engine
    reads at the next block. Nothing here allocates, locks or waits.

    A restored state wins over the ports' present values: those count as
    seen, and only a later change of a port overrides what the state set. */
class ControlPorts
{
public:
    explicit ControlPorts (GruxProcessor& processor);

    void connect (uint32_t port, const float* data) noexcept;

    /** Applies every connected port whose value changed since the last call
        (every connected port, the first time). Audio thread. */
    void apply() noexcept;

    /** After a state restore: the values the ports hold at the next `apply`
        leave the parameters as restored. Never concurrent with `apply`. */
    void keepRestoredValues() noexcept { keepPortsAsSeen = true; }

    /** What a parameter holds for a value a host sent. */
    static float heldValue (const juce::RangedAudioParameter& parameter, float value) noexcept;

private:
    struct Port
    {
        const float* data = nullptr;
        float lastSeen = 0.0f;
        bool seen = false;
        const juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* rawValue = nullptr; // what the engine reads
    };

    std::array<Port, lv2_ports::numParameterPorts> ports;
    bool keepPortsAsSeen = false;
};
