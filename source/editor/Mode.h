#pragma once

#include "EditsParameter.h"
#include "ModeButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class GruxProcessor;

namespace controls
{
/** The three keys that choose the compression character. A click only asks
    the "mode" parameter for a new value; which key is lit always follows the
    value the parameter reports back, whether it came from a click, host
    automation or a restored state.

    Each key is a stop of the tab order; Space or Return choose the focused
    key, Left and Right choose the neighbour and move the focus there. For
    screen readers the selector is a group of radio buttons whose value is
    the selected choice's name. */
class Mode : public juce::Component, public EditsParameter
{
public:
    Mode (GruxProcessor& processor, const Typefaces& typefaces);

    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::RangedAudioParameter& getEditedParameter() const override { return parameter; }

    /** The choice the parameter last reported (1 before the first report). */
    int getCurrentIndex() const noexcept { return currentIndex; }
    /** The name of that choice, or nothing for an index outside the choices. */
    juce::String getCurrentName() const;

private:
    void showChoice (float value);
    void stepFrom (size_t index, int direction);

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
