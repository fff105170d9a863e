// What a control shows, read off its rendering the way a person reads it:
// where the knob's pointer points and how many rows of a fader are lit.

#include "editor/Control.h"
#include "processor/GruxProcessor.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using controls::Control;

class ControlPaint : public testing::Test
{
protected:
    juce::Image render (const char* id, Control::Style style, const char* caption, float normalised,
                        int width, int height)
    {
        auto& parameter = *processor.parameters.getParameter (id);
        parameter.setValueNotifyingHost (normalised);
        Control control (parameter, typefaces, style, caption, knobImage);
        control.setBounds (0, 0, width, height);
        return control.createComponentSnapshot (control.getLocalBounds());
    }

    GruxProcessor processor;
    Typefaces typefaces;
    const juce::Image knobImage =
        juce::ImageFileFormat::loadFrom (BinaryData::knob_png, BinaryData::knob_pngSize);
};

/** The direction of the knob's light pointer line, clockwise from 12 o'clock:
    the mean direction of the bright pixels between the cap's centre and its
    rim (the cap's glossy edge and the scale marks lie further out). */
float pointerAngle (const juce::Image& knob)
{
    const juce::Point<float> centre { 110.0f, 88.0f };
    double sumX = 0.0, sumY = 0.0;

    for (int y = 28; y < 148; ++y)
    {
        for (int x = 50; x < 170; ++x)
        {
            const auto offset = juce::Point<float> ((float)x, (float)y) - centre;
            const auto radius = offset.getDistanceFromOrigin();
            const auto pixel = knob.getPixelAt (x, y);

            if (radius > 8.0f && radius < 40.0f && pixel.getBrightness() > 0.6f && pixel.getAlpha() > 200)
            {
                sumX += offset.x;
                sumY += offset.y;
            }
        }
    }

    return (float)std::atan2 (sumX, -sumY);
}

TEST_F (ControlPaint, KnobPointsAlongItsScale)
{
    const struct
    {
        float normalised, angle;
    } cases[] = {
        { 0.0f, -2.36f }, // about 7:30
        { 0.5f, 0.0f },   // 12 o'clock
        { 0.7f, 0.944f }, // AMOUNT's default, 70 %
        { 1.0f, 2.36f },  // about 4:30
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        const auto image = render ("amount", Control::knob, "AMOUNT", c.normalised, 220, 290);
        EXPECT_NEAR (pointerAngle (image), c.angle, 0.08f);
    }
}

TEST_F (ControlPaint, FaderLightsItsRowsFromTheBottom)
{
    // The fader's 24 rows at its design size: the bottom row at y = 270.8,
    // then up by 9.21 per row; a lit dot is nearly opaque ink, an unlit one
    // a faint trace.
    const auto countLitRows = [] (const juce::Image& fader)
    {
        int lit = 0;
        const auto pitch = (280.0f - 59.0f) / 24.0f;
        for (int row = 0; row < 24; ++row)
        {
            const auto y = 280.0f - ((float)row + 0.5f) * pitch;
            if (fader.getPixelAt (17, juce::roundToInt (y)).getAlpha() > 150)
                ++lit;
        }
        return lit;
    };

    const std::pair<float, int> cases[] = {
        { 0.0f, 0 }, { 0.5f, 12 }, { 0.52f, 12 }, { 0.75f, 18 }, { 1.0f, 24 }
    };

    for (const auto& [normalised, rows] : cases)
    {
        SCOPED_TRACE (normalised);
        EXPECT_EQ (countLitRows (render ("lowGain", Control::gainFader, "L", normalised, 84, 350)), rows);
    }
}
} // namespace
