#pragma once

#include "Control.h"
#include "Crossover.h"
#include "DrawingKit.h"
#include "GruxEditor.h"
#include "Mode.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The whole user interface, drawn at the editor's one design size
    (designWidth by designHeight units). The editor scales it as a whole, so
    every coordinate in here is in design units whatever the window size.

    The static artwork is rendered once into `background`; `paint` draws that
    image and the lettering of the upper screen. The controls repaint
    themselves from their parameters; a slow timer notices the two outside
    changes that need a repaint of the panel's own: the mode name and the
    sample rate the crossover display draws its curves for.

    Tab and shift-tab go round the controls in reading order: the upper
    screen's bars, the two crossover handles, the knobs, the faders and the
    mode keys. */
class GruxEditor::Panel : public juce::Component, private juce::Timer
{
public:
    explicit Panel (GruxProcessor& processor);
    ~Panel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Focuses the first control of the tab order, or the last. */
    void focusControlAtEnd (bool first);

private:
    void timerCallback() override;
    void renderBackground();
    void drawBackground (juce::Graphics& g);

    GruxProcessor& processor;
    Typefaces typefaces;
    juce::Image knobImage;

    controls::Control amountKnob;
    controls::Control bitcrushKnob;
    controls::Control outputKnob;
    controls::Control upBar;
    controls::Control downBar;
    controls::Control lowGainBar;
    controls::Control midGainBar;
    controls::Control highGainBar;
    controls::Control lowGainFader;
    controls::Control midGainFader;
    controls::Control highGainFader;
    controls::Crossover crossover;
    controls::Mode mode;

    juce::Image background;
    // `background` resampled once to the window's pixel size, so that a paint
    // copies pixels instead of resampling the artwork every time.
    juce::Image scaledBackground;
    int lastModeIndex = 1;
    double lastSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
