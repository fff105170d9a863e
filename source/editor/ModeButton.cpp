/*
 * Draws one key and sorts its input into clicks, steps and context-menu presses. Mouse, keyboard
 * and screen reader presses all end in the button's ordinary click, while arrows and menu presses
 * leave through the two callbacks. Painting reads the toggle state set from outside and builds the
 * key from back to front: well, side, face, textures, rim, caption and focus ring.
 */
#include "ModeButton.h"

#include "HostContextMenu.h"

namespace controls
{
namespace
{
    // The grain on a key's cap is the same pattern on every repaint.
    constexpr int grainSeed = 491;
    constexpr int grainSpecks = 420;

    void paintGrain (juce::Graphics& g, juce::Rectangle<float> cap)
    {
        // Seeding anew on each call repeats the pattern. Each speck takes three numbers in the
        // order x, y, alpha; adding or reordering a draw changes the whole grain.
        juce::Random random (grainSeed);

        for (int i = 0; i < grainSpecks; ++i)
        {
            const auto x = random.nextFloat() * cap.getWidth() + cap.getX();
            const auto y = random.nextFloat() * cap.getHeight() + cap.getY();
            const auto alpha = random.nextFloat() * 0.12f;
            g.setColour (creamColour.withAlpha (alpha));
            g.fillEllipse (x, y, 1.3f, 1.0f);
        }
    }

    void paintGlow (juce::Graphics& g, juce::Rectangle<float> cap)
    {
        // The gradient is circular and reaches 8 units past the cap's right edge. On a cap 206
        // wide the radius is 103 + 8 = 111, so the edge lies at 0.93 of it and keeps a faint tint.
        juce::ColourGradient glow (juce::Colour (0xffffd18a), cap.getCentreX(), cap.getCentreY(),
                                   juce::Colours::transparentBlack, cap.getRight() + 8.0f, cap.getCentreY(),
                                   true);
        glow.addColour (0.43, juce::Colour (0xffec9445).withAlpha (0.72f));
        glow.addColour (0.8, juce::Colour (0xffb5612c).withAlpha (0.23f));
        g.setGradientFill (glow);
        g.fillRect (cap);
    }

    void paintSheen (juce::Graphics& g, juce::Rectangle<float> cap)
    {
        g.setGradientFill (juce::ColourGradient (creamColour.withAlpha (0.27f), cap.getX(), cap.getY(),
                                                 creamColour.withAlpha (0.0f), cap.getX(),
                                                 cap.getY() + 0.44f * cap.getHeight(), false));
        g.fillRect (cap);
    }

    // Keeps sizes from going below zero when a key is smaller than its margins: a width of 10
    // gives a well of 4 and a cap of 4 - 6 = -2, which becomes 0.
    juce::Rectangle<float> nonNegative (float x, float y, float width, float height)
    {
        return { x, y, std::max (width, 0.0f), std::max (height, 0.0f) };
    }

    /** A key of the selector for screen readers: one radio button of the
        group, checked while its choice is selected; pressing it chooses. */
    class KeyAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit KeyAccessibility (juce::Button& keyToWrap)
            : juce::AccessibilityHandler (
                  keyToWrap, juce::AccessibilityRole::radioButton,
                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                          [&keyToWrap] { keyToWrap.triggerClick(); }))
            , key (keyToWrap)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return key.getToggleState() ? state.withChecked() : state;
        }

        juce::String getTitle() const override { return key.getButtonText(); }

    private:
        juce::Button& key;
    };
} // namespace

// Only a pointer to the typefaces is kept and every paint reads it, so they must outlive the key.
ModeButton::ModeButton (const juce::String& caption, const Typefaces& typefacesToUse)
    : juce::TextButton (caption)
    , typefaces (&typefacesToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ModeButton::mouseDown (const juce::MouseEvent& event)
{
    // Returning before the base class sees the press keeps the key from going down or clicking.
    if (isContextMenuClick (event))
    {
        if (onContextMenu != nullptr)
            onContextMenu();
        return;
    }

    juce::TextButton::mouseDown (event);
}

void ModeButton::mouseUp (const juce::MouseEvent& event)
{
    // The base class saw no press for a context-menu click, so it is not given the release either.
    if (!isContextMenuClick (event))
        juce::TextButton::mouseUp (event);
}

bool ModeButton::keyPressed (const juce::KeyPress& key)
{
    // These comparisons match only without modifiers; Shift+Space, for one, goes on to the base
    // class.
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
    {
        triggerClick();
        return true;
    }

    for (const auto direction : { -1, 1 })
    {
        if (key == (direction < 0 ? juce::KeyPress::leftKey : juce::KeyPress::rightKey))
        {
            if (onStep != nullptr)
                onStep (direction);
            // The arrow counts as handled even when the step leads nowhere, so it does not travel
            // on to a parent component.
            return true;
        }
    }

    return juce::TextButton::keyPressed (key);
}

std::unique_ptr<juce::AccessibilityHandler> ModeButton::createAccessibilityHandler()
{
    return std::make_unique<KeyAccessibility> (*this);
}

void ModeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A held key looks pressed at once, before the parameter has reported the new choice.
    const auto lit = down || getToggleState();
    const auto width = (float)getWidth(), height = (float)getHeight();

    // The well the key sits in, and the cap, which sinks 5 units when lit.
    const auto well = nonNegative (3.0f, 4.0f, width - 6.0f, height - 8.0f);
    const auto cap = nonNegative (well.getX() + 3.0f, well.getY() + (lit ? 9.0f : 4.0f),
                                  well.getWidth() - 6.0f, well.getHeight() - 14.0f);

    g.setColour (juce::Colours::black.withAlpha (0.66f));
    g.fillRoundedRectangle (
        nonNegative (well.getX() - 2.0f, well.getY() + 1.0f, well.getWidth() + 4.0f, well.getHeight() + 4.0f),
        11.0f);
    g.setColour (juce::Colour (0xff0a0b0a));
    g.fillRoundedRectangle (well, 9.0f);

    g.setColour (juce::Colour (lit ? 0xff6b3319 : 0xff25241f));
    // The key's side, drawn under the face. Its offset makes up for the cap's sinking, so the base
    // stays put: at a height of 78 the cap ends at 64 unlit and 69 lit, and 64 + 6 = 69 + 1 = 70.
    g.fillRoundedRectangle (cap.translated (0.0f, lit ? 1.0f : 6.0f), 7.0f);

    auto faceTop = juce::Colour (lit ? 0xff9f5b28 : 0xff51483a);
    if (highlighted && !lit)
        faceTop = faceTop.brighter (0.14f);
    g.setGradientFill (juce::ColourGradient (faceTop, cap.getX(), cap.getY(),
                                             juce::Colour (lit ? 0xff5a2c16 : 0xff24231e), cap.getX(),
                                             cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 7.0f);

    // The glow and sheen fill plain rectangles and grain specks can overhang the edge, so all
    // three are clipped to the rounded cap. Restoring the state lifts the clip before the rim is
    // drawn.
    g.saveState();
    juce::Path capOutline;
    capOutline.addRoundedRectangle (cap, 7.0f);
    g.reduceClipRegion (capOutline);
    if (lit)
        paintGlow (g, cap);
    paintGrain (g, cap);
    paintSheen (g, cap);
    g.restoreState();

    g.setColour (creamColour.withAlpha (lit ? 0.12f : 0.28f));
    g.drawRoundedRectangle (
        nonNegative (cap.getX() + 0.7f, cap.getY() + 0.7f, cap.getWidth() - 1.4f, cap.getHeight() - 1.4f),
        6.0f, 1.0f);

    drawPanelText (*typefaces, g, getButtonText(), cap, 31.0f, lit ? juce::Colour (0xff28170f) : creamColour);

    if (hasKeyboardFocus (false))
        drawFocusRing (g, nonNegative (cap.getX() + 3.0f, cap.getY() + 3.0f, cap.getWidth() - 6.0f,
                                       cap.getHeight() - 6.0f));
}
} // namespace controls
