// Screen texts print a final percent sign in a bold face and everything else
// in the blocky screen typeface. Which face a glyph came from is judged by how
// much ink it leaves: the bold sign is clearly heavier than the screen face's.

#include "ImageProbe.h"

#include "JuceCompat.h"
#include "editor/DrawingKit.h"
#include "editor/PercentSignFont.h"

#include <gtest/gtest.h>

namespace
{
constexpr float textHeight = 40.0f;
const juce::Rectangle<float> textArea { 10.0f, 5.0f, 380.0f, 50.0f };

juce::Image drawnOnScreen (const Typefaces& typefaces, const juce::String& text)
{
    return renderOnWhite (400, 60,
                          [&] (juce::Graphics& g) {
                              drawScreenText (typefaces, g, text, textArea, textHeight, inkColour,
                                              juce::Justification::centredLeft);
                          });
}

/** The text set entirely in the screen typeface, as a reference. */
juce::Image allInScreenFace (const Typefaces& typefaces, const juce::String& text)
{
    return renderOnWhite (400, 60,
                          [&] (juce::Graphics& g)
                          {
                              g.setColour (inkColour);
                              g.setFont (compat::fontFromTypeface (typefaces.screen, textHeight));
                              g.drawText (text, textArea.toNearestInt(), juce::Justification::centredLeft);
                          });
}
} // namespace

TEST (ScreenText, PercentSignFaceIsBoldEvenWithoutConsolas)
{
    const auto typeface = percentSignFont (textHeight).getTypefacePtr();

    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getStyle().containsIgnoreCase ("bold"))
        << "the percent sign came out in '" << typeface->getName() << "' style '" << typeface->getStyle()
        << "'";
}

TEST (ScreenText, OnlyTheLastPercentSignIsBold)
{
    const Typefaces typefaces;
    const auto screenPercent = inkOnWhite (allInScreenFace (typefaces, "%"));
    const auto boldPercent = inkOnWhite (drawnOnScreen (typefaces, "%"));

    // The comparisons below only mean something if the two faces differ.
    ASSERT_GT (boldPercent, screenPercent * 1.15) << "the bold percent sign is missing or not heavier";

    struct Case
    {
        const char* text;
        const char* screenPart; // what must come out in the screen typeface
        bool endsBold;
    };

    const Case cases[] = {
        { "50 %", "50 ", true },         { "50 %%", "50 %", true },       { "%%", "%", true },
        { "12.0 dB", "12.0 dB", false }, { "100% up", "100% up", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto extraInk = inkOnWhite (drawnOnScreen (typefaces, c.text)) -
                              inkOnWhite (allInScreenFace (typefaces, c.screenPart));

        if (c.endsBold)
            EXPECT_NEAR (extraInk, boldPercent, (boldPercent - screenPercent) * 0.3);
        else
            EXPECT_NEAR (extraInk, 0.0, (boldPercent - screenPercent) * 0.3);
    }
}
