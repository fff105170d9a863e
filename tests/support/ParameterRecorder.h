#pragma once

// Watches a processor's parameters the way a host does: every value change
// and every gesture begin and end, in the order they arrive.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class ParameterRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Event
    {
        Kind kind;
        int parameterIndex;
        float normalised;
    };

    explicit ParameterRecorder (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    const std::vector<Event>& getEvents() const noexcept { return events; }
    void clear() { events.clear(); }

    /** The events as a short text, e.g. "( v v )" for a gesture with two value
        changes; a parameter other than `index` shows up as "?". */
    juce::String describe (int index) const
    {
        juce::StringArray words;

        for (const auto& event : events)
            words.add (event.parameterIndex != index ? "?"
                       : event.kind == Kind::begin   ? "("
                       : event.kind == Kind::end     ? ")"
                                                     : "v");

        return words.joinIntoString (" ");
    }

    /** True when every event concerns `index` and they form whole gestures:
        no value change outside a gesture, no gesture inside another, every
        gesture closed. */
    bool isBalanced (int index) const
    {
        bool open = false;

        for (const auto& event : events)
        {
            if (event.parameterIndex != index)
                return false;

            if (event.kind == Kind::begin)
            {
                if (open)
                    return false;
                open = true;
            }
            else if (event.kind == Kind::end)
            {
                if (!open)
                    return false;
                open = false;
            }
            else if (!open)
            {
                return false;
            }
        }

        return !open;
    }

private:
    void parameterValueChanged (int index, float newValue) override
    {
        events.push_back ({ Kind::value, index, newValue });
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ starting ? Kind::begin : Kind::end, index, 0.0f });
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};
