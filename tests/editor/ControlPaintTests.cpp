// What a control shows, read off its rendering the way a person reads it:
// where the knob's pointer points and how many rows of a fader are lit.

#include "ImageProbe.h"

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

    // A value lights the rows it covers to the nearest row: +0.48 dB (0.52)
    // stays at 12, +0.6 dB (0.525) reaches 13.
    const std::pair<float, int> cases[] = { { 0.0f, 0 },   { 0.5f, 12 },  { 0.52f, 12 }, { 0.525f, 13 },
                                            { 0.75f, 18 }, { 0.98f, 24 }, { 1.0f, 24 } };

    for (const auto& [normalised, rows] : cases)
    {
        SCOPED_TRACE (normalised);
        EXPECT_EQ (countLitRows (render ("lowGain", Control::gainFader, "L", normalised, 84, 350)), rows);
    }
}

TEST_F (ControlPaint, ReadoutsRoundToTheDigitsShown)
{
    // A readout shows exactly what the nearer of two whole readings would:
    // 45.67 % reads "46 %", never "45 %".
    struct Case
    {
        const char* id;
        Control::Style style;
        const char* caption;
        juce::Rectangle<int> size, readout;
        float value, roundedTo, truncatedTo;
    };

    const Case cases[] = {
        { "amount", Control::knob, "AMOUNT", { 220, 290 }, { 14, 231, 192, 40 }, 45.67f, 46.0f, 45.0f },
        { "output", Control::knob, "OUTPUT", { 220, 290 }, { 14, 231, 192, 40 }, -3.46f, -3.5f, -3.4f },
        { "up", Control::percentBar, "UP", { 700, 39 }, { 603, 0, 97, 39 }, 45.67f, 46.0f, 45.0f },
        { "lowGain", Control::gainFader, "L", { 84, 350 }, { 0, 285, 84, 29 }, 0.67f, 0.7f, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto readoutAt = [&] (float value)
        {
            const auto normalised = processor.parameters.getParameter (c.id)->convertTo0to1 (value);
            return render (c.id, c.style, c.caption, normalised, c.size.getWidth(), c.size.getHeight())
                .getClippedImage (c.readout);
        };

        const auto shown = readoutAt (c.value);
        EXPECT_EQ (countChangedPixels (shown, readoutAt (c.roundedTo)), 0);
        EXPECT_GT (countChangedPixels (shown, readoutAt (c.truncatedTo)), 0);
    }
}
} // namespace
