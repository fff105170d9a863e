#include "Panel.h"

#include "BinaryData.h"
#include "ParameterLookup.h"
#include "processor/GruxProcessor.h"

namespace
{
constexpr int timerHz = 15;

/** The plate on the upper screen that shows the mode name, and the slightly
    larger region repainted when the mode changes. */
const juce::Rectangle<float> modePlate { 644.0f, 202.0f, 145.0f, 29.0f };
const juce::Rectangle<int> modeNameRegion { 640, 198, 155, 38 };

/** An image resampled to another size. JUCE's own Image::rescaled leaves a
    copy without alpha uncleared, and the copy's last column, which the
    resampled image covers only in part, would then mix in whatever the
    memory held before: the window's right edge would differ from one
    opening to the next. */
juce::Image resampled (const juce::Image& image, int width, int height)
{
    juce::Image copy (image.getFormat(), width, height, true);
    juce::Graphics g (copy);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float)width / (float)image.getWidth(),
                                                                 (float)height / (float)image.getHeight()));
    return copy;
}
} // namespace

GruxEditor::Panel::Panel (GruxProcessor& processorToShow)
    : processor (processorToShow)
    , knobImage (juce::ImageFileFormat::loadFrom (BinaryData::knob_png, BinaryData::knob_pngSize))
    , amountKnob (parameterFor (processor, parameter_table::amount), typefaces, controls::Control::knob,
                  "AMOUNT", knobImage)
    , bitcrushKnob (parameterFor (processor, parameter_table::bitcrush), typefaces, controls::Control::knob,
                    "BITCRUSH", knobImage)
    , outputKnob (parameterFor (processor, parameter_table::output), typefaces, controls::Control::knob,
                  "OUTPUT", knobImage)
    , upBar (parameterFor (processor, parameter_table::up), typefaces, controls::Control::percentBar, "UP",
             {})
    , downBar (parameterFor (processor, parameter_table::down), typefaces, controls::Control::percentBar,
               "DOWN", {})
    , lowGainBar (parameterFor (processor, parameter_table::lowGain), typefaces, controls::Control::gainBar,
                  "L", {})
    , midGainBar (parameterFor (processor, parameter_table::midGain), typefaces, controls::Control::gainBar,
                  "M", {})
    , highGainBar (parameterFor (processor, parameter_table::highGain), typefaces, controls::Control::gainBar,
                   "H", {})
    , lowGainFader (parameterFor (processor, parameter_table::lowGain), typefaces,
                    controls::Control::gainFader, "L", {})
    , midGainFader (parameterFor (processor, parameter_table::midGain), typefaces,
                    controls::Control::gainFader, "M", {})
    , highGainFader (parameterFor (processor, parameter_table::highGain), typefaces,
                     controls::Control::gainFader, "H", {})
    , crossover (processor, typefaces)
    , mode (processor, typefaces)
{
    // Later children lie on top.
    for (auto* child : std::initializer_list<juce::Component*> {
             &amountKnob, &bitcrushKnob, &outputKnob, &upBar, &downBar, &lowGainBar, &midGainBar,
             &highGainBar, &crossover, &lowGainFader, &midGainFader, &highGainFader, &mode })
        addAndMakeVisible (child);

    // The tab order reads the panel from the top; the crossover display sits
    // beside the gain bars and comes after them.
    int focusOrder = 0;
    for (auto* child : std::initializer_list<juce::Component*> {
             &upBar, &downBar, &lowGainBar, &midGainBar, &highGainBar, &crossover, &amountKnob, &bitcrushKnob,
             &outputKnob, &lowGainFader, &midGainFader, &highGainFader, &mode })
        child->setExplicitFocusOrder (++focusOrder);

    // Tab goes round the controls and stays among them.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setMouseClickGrabsKeyboardFocus (false);

    setSize (designWidth, designHeight);
    renderBackground();
    startTimerHz (timerHz);
}

GruxEditor::Panel::~Panel()
{
    stopTimer();
}

void GruxEditor::Panel::resized()
{
    amountKnob.setBounds (65, 535, 220, 290);
    bitcrushKnob.setBounds (340, 535, 220, 290);
    outputKnob.setBounds (615, 535, 220, 290);
    upBar.setBounds (100, 284, 700, 39);
    downBar.setBounds (100, 323, 700, 39);
    lowGainBar.setBounds (100, 370, 365, 40);
    midGainBar.setBounds (100, 412, 365, 40);
    highGainBar.setBounds (100, 454, 365, 40);
    crossover.setBounds (465, 371, 332, 125);
    lowGainFader.setBounds (324, 873, 84, 350);
    midGainFader.setBounds (408, 873, 84, 350);
    highGainFader.setBounds (492, 873, 84, 350);
    mode.setBounds (105, 1281, 690, 78);
}

void GruxEditor::Panel::focusControlAtEnd (bool first)
{
    if (const auto traverser = createKeyboardFocusTraverser())
    {
        const auto controls = traverser->getAllComponents (this);

        if (!controls.empty())
            (first ? controls.front() : controls.back())->grabKeyboardFocus();
    }
}

void GruxEditor::Panel::drawBackground (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float)designWidth * scale);
    const auto height = juce::roundToInt ((float)designHeight * scale);

    if (width < 1 || height < 1)
        return;

    if (scaledBackground.getWidth() != width || scaledBackground.getHeight() != height)
        scaledBackground = resampled (background, width, height);

    // Maps the copy's pixels one to one onto the window's, which the renderer
    // draws as a plain copy.
    g.drawImageTransformed (scaledBackground,
                            juce::AffineTransform::scale ((float)designWidth / (float)width,
                                                          (float)designHeight / (float)height));
}

void GruxEditor::Panel::paint (juce::Graphics& g)
{
    drawBackground (g);

    drawScreenText (typefaces, g, "GRUX!", { 101.0f, 174.0f, 470.0f, 78.0f }, 78.0f, inkColour,
                    juce::Justification::centredLeft);
    drawScreenText (typefaces, g, "MULTIBAND COMPRESSOR", { 101.0f, 251.0f, 450.0f, 28.0f }, 24.0f, inkColour,
                    juce::Justification::centredLeft);

    g.setColour (inkColour.withAlpha (0.75f));
    g.fillRoundedRectangle (modePlate, 3.0f);
    drawScreenText (typefaces, g, mode.getCurrentName(), modePlate, 23.0f, juce::Colour (0xffa9b696),
                    juce::Justification::centred);
}

void GruxEditor::Panel::timerCallback()
{
    const auto index = mode.getCurrentIndex();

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
        crossover.repaint();
    }
}
