/*
 * Turns clicks and steps on three keys into changes of one parameter, and lights the key that
 * matches the value coming back. A button callback hands its index to the attachment as the
 * parameter's value; the attachment then calls showChoice, which stores the index, sets the toggle
 * states and notifies accessibility. No button handler lights a key itself, so clicks and host
 * changes end in the same code.
 */
#include "Mode.h"

#include "HostContextMenu.h"
#include "ParameterLookup.h"
#include "ValueAccessibility.h"

namespace controls
{
namespace
{
    constexpr int keyGap = 18;

    /** The selected choice's name, for screen readers. */
    class SelectedChoice : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit SelectedChoice (const Mode& selectorToRead)
            : selector (selectorToRead)
        {
        }

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return selector.getCurrentName(); }
        void setValueAsString (const juce::String&) override {}

    private:
        const Mode& selector;
    };
} // namespace

Mode::Mode (GruxProcessor& processor, const Typefaces& typefaces)
    : parameter (parameterFor (processor, parameter_table::mode))
    , choiceNames (parameter.getAllValueStrings())
    , smoothButton (choiceNames[0], typefaces)
    , punchButton (choiceNames[1], typefaces)
    , destroyButton (choiceNames[2], typefaces)
    , buttons { &smoothButton, &punchButton, &destroyButton }
    , attachment (parameter, [this] (float value) { showChoice (value); })
{
    setName ("Compression character");
    setTitle (getName());
    setMouseClickGrabsKeyboardFocus (false); // a press between the keys focuses none

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->onClick = [this, i] { attachment.setValueAsCompleteGesture ((float)i); };
        buttons[i]->onContextMenu = [this] { showHostMenuForParameter (*this, parameter); };
        buttons[i]->onStep = [this, i] (int direction) { stepFrom (i, direction); };
        addAndMakeVisible (*buttons[i]);
    }

    // Runs showChoice with the parameter's present value; without it no key would be lit until the
    // next change.
    attachment.sendInitialUpdate();
}

void Mode::showChoice (float value)
{
    // No range test: a value outside the choices lights no key.
    currentIndex = (int)value;

    // Sending no notification keeps onClick from firing, which would turn a reported value into a
    // new gesture.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState ((int)i == currentIndex, juce::dontSendNotification);

    notifyValueChanged (*this);
}

void Mode::stepFrom (size_t index, int direction)
{
    // Counts from the key that has the focus, not from the lit one: Right on key 0 chooses key 1
    // even while key 2 is lit.
    const auto next = (int)index + direction;

    // No wrapping: Right on the last key stays there.
    if (!juce::isPositiveAndBelow (next, (int)buttons.size()))
        return;

    buttons[(size_t)next]->grabKeyboardFocus();
    attachment.setValueAsCompleteGesture ((float)next);
}

std::unique_ptr<juce::AccessibilityHandler> Mode::createAccessibilityHandler()
{
    return std::make_unique<ValueAccessibilityHandler> (*this, juce::AccessibilityRole::group,
                                                        std::make_unique<SelectedChoice> (*this));
}

juce::String Mode::getCurrentName() const
{
    // An index outside the choices names nothing.
    return juce::isPositiveAndBelow (currentIndex, choiceNames.size()) ? choiceNames[currentIndex]
                                                                       : juce::String();
}

void Mode::resized()
{
    // At a width of 690 each key gets (690 - 36) / 3 = 218, so they start at 0, 236 and 472. The
    // division rounds down, which can leave up to two units free at the right.
    const auto keyWidth = (getWidth() - 2 * keyGap) / 3;

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((keyWidth + keyGap) * (int)i, 0, keyWidth, getHeight());
}
} // namespace controls
