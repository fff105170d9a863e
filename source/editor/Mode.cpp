#include "Mode.h"

#include "HostContextMenu.h"
#include "ParameterLookup.h"

namespace controls
{
namespace
{
    constexpr int keyGap = 18;
}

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

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->onClick = [this, i] { attachment.setValueAsCompleteGesture ((float)i); };
        buttons[i]->onContextMenu = [this] { showHostMenuForParameter (*this, parameter); };
        addAndMakeVisible (*buttons[i]);
    }

    attachment.sendInitialUpdate();
}

void Mode::showChoice (float value)
{
    // No range test: a value outside the choices lights no key.
    currentIndex = (int)value;

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState ((int)i == currentIndex, juce::dontSendNotification);
}

juce::String Mode::getCurrentName() const
{
    // An index outside the choices names nothing.
    return juce::isPositiveAndBelow (currentIndex, choiceNames.size()) ? choiceNames[currentIndex]
                                                                       : juce::String();
}

void Mode::resized()
{
    const auto keyWidth = (getWidth() - 2 * keyGap) / 3;

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((keyWidth + keyGap) * (int)i, 0, keyWidth, getHeight());
}
} // namespace controls
