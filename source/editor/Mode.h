#pragma once

#include "ModeButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class GruxProcessor;

namespace controls
{
/** The three keys that choose the compression character. A click only asks
    the "mode" parameter for a new value; which key is lit always follows the
    value the parameter reports back, whether it came from a click, host
    automation or a restored state. */
class Mode : public juce::Component
{
public:
    Mode (GruxProcessor& processor, const Typefaces& typefaces);

    void resized() override;

    /** The choice the parameter last reported (1 before the first report). */
    int getCurrentIndex() const noexcept { return currentIndex; }
    /** The name of that choice, or nothing for an index outside the choices. */
    juce::String getCurrentName() const;

private:
    void showChoice (float value);

    juce::RangedAudioParameter& parameter;
    const juce::StringArray choiceNames; // the keys' captions, by index
    ModeButton smoothButton;
    ModeButton punchButton;
    ModeButton destroyButton;
    std::array<ModeButton*, 3> buttons;
    int currentIndex = 1;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mode)
};
} // namespace controls
