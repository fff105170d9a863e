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

    A restored state wins over the values the ports hold at the restore:
    those count as seen, and only a later change of a port overrides what the
    state set (projects saved before the plug-in had ports reopen with their
    values). A port not yet connected then keeps the first value it shows. */
class ControlPorts
{
public:
    explicit ControlPorts (GruxProcessor& processor);

    void connect (uint32_t port, const float* data) noexcept;

    /** Applies every connected port whose value changed since the last call
        (every connected port, the first time). Audio thread. */
    void apply() noexcept;

    /** After a state restore: the values the ports hold now leave the
        parameters as restored. Never concurrent with `apply`. */
    void keepRestoredValues() noexcept;

    /** The value the parameter in table order runs with from the next block
        on: a port's change not yet applied, otherwise what the engine reads
        now. A state saved before a block has run then holds what the host
        set. Any thread. */
    float valueToRunWith (size_t parameterIndex) const noexcept;

    /** What a parameter holds for a value a host sent. */
    static float heldValue (const juce::RangedAudioParameter& parameter, float value) noexcept;

private:
    struct Port
    {
        const float* data = nullptr;
        std::atomic<uint32_t> lastSeen { 0 }; // the value's bits
        std::atomic<bool> seen { false };
        std::atomic<bool> keepFirstValue { false }; // not connected at a restore
        const juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* rawValue = nullptr; // what the engine reads
    };

    std::array<Port, lv2_ports::numParameterPorts> ports;
    /** Whether the port holds a value that `apply` has yet to take. */
    bool hasChange (const Port& port, float value) const noexcept;
};
