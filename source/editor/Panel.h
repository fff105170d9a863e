#pragma once

#include "DrawingKit.h"
#include "GruxEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The whole user interface, drawn at one design size of 900 by 1400 units.
    The editor scales it as a whole, so every coordinate in here is in design
    units whatever the window size.

    The static artwork is rendered once into `background`; `paint` draws that
    image and the lettering of the upper screen. A slow timer notices the two
    outside changes that need a repaint: the mode and the sample rate. */
class GruxEditor::Panel : public juce::Component, private juce::Timer
{
public:
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 1400;

    explicit Panel (GruxProcessor& processor);
    ~Panel() override;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void renderBackground();
    int currentModeIndex() const noexcept { return modeIndex; }

    GruxProcessor& processor;
    Typefaces typefaces;
    juce::Image knobImage;

    // Until the mode keys exist, the panel follows "mode" through an attachment
    // of its own. The mode selector will hold this index (1 before its first
    // update) and take the attachment over.
    int modeIndex = 1;
    juce::ParameterAttachment modeAttachment;

    juce::Image background;
    int lastModeIndex = 1;
    double lastSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
