#include "Panel.h"

#include "BinaryData.h"
#include "processor/GruxProcessor.h"

namespace
{
constexpr int timerHz = 15;

/** The plate on the upper screen that shows the mode name, and the slightly
    larger region repainted when the mode changes. */
const juce::Rectangle<float> modePlate { 644.0f, 202.0f, 145.0f, 29.0f };
const juce::Rectangle<int> modeNameRegion { 640, 198, 155, 38 };

/** Where the crossover display sits; the timer repaints it when the sample
    rate changes, since its curves are designed for the rate. */
const juce::Rectangle<int> crossoverRegion { 465, 371, 332, 125 };

juce::String modeName (int index)
{
    const juce::StringArray names { "SMOOTH", "PUNCH", "DESTROY" };
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
}

juce::RangedAudioParameter& parameterById (GruxProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

GruxEditor::Panel::Panel (GruxProcessor& processorToShow)
    : processor (processorToShow)
    , knobImage (juce::ImageFileFormat::loadFrom (BinaryData::knob_png, BinaryData::knob_pngSize))
    , modeAttachment (parameterById (processor, "mode"),
                      [this] (float value) { modeIndex = static_cast<int> (value); })
{
    modeAttachment.sendInitialUpdate();

    setSize (designWidth, designHeight);
    renderBackground();
    startTimerHz (timerHz);
}

GruxEditor::Panel::~Panel()
{
    stopTimer();
}

void GruxEditor::Panel::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);

    drawScreenText (typefaces, g, "GRUX!", { 101.0f, 174.0f, 470.0f, 78.0f }, 78.0f, inkColour,
                    juce::Justification::centredLeft);
    drawScreenText (typefaces, g, "MULTIBAND COMPRESSOR", { 101.0f, 251.0f, 450.0f, 28.0f }, 24.0f, inkColour,
                    juce::Justification::centredLeft);

    const auto name = modeName (currentModeIndex());
    g.setColour (inkColour.withAlpha (0.75f));
    g.fillRoundedRectangle (modePlate, 3.0f);
    drawScreenText (typefaces, g, name, modePlate, 23.0f, juce::Colour (0xffa9b696),
                    juce::Justification::centred);
}

void GruxEditor::Panel::timerCallback()
{
    const auto index = currentModeIndex();

    if (index != lastModeIndex)
    {
        lastModeIndex = index;
        repaint (modeNameRegion);
    }

    // A NaN on either side compares unequal, so it counts as a change.
    const auto sampleRate = processor.preparedSampleRate.load (std::memory_order_relaxed);

    if (!(sampleRate == lastSampleRate))
    {
        lastSampleRate = sampleRate;
        repaint (crossoverRegion);
    }
}
