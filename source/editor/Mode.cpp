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
    : smoothButton ("SMOOTH", typefaces)
    , punchButton ("PUNCH", typefaces)
    , destroyButton ("DESTROY", typefaces)
    , buttons { &smoothButton, &punchButton, &destroyButton }
    , attachment (parameterById (processor, "mode"), [this] (float value) { showChoice (value); })
{
    setName ("Compression character");
    setTitle (getName());

    auto& parameter = parameterById (processor, "mode");

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->onClick = [this, i] { attachment.setValueAsCompleteGesture ((float)i); };
        buttons[i]->onContextMenu = [this, &parameter] { showHostMenuForParameter (*this, parameter); };
        addAndMakeVisible (*buttons[i]);
    }

    attachment.sendInitialUpdate();
}

Mode::~Mode() = default;

void Mode::showChoice (float value)
{
    // No range test: a value outside the choices lights no key.
    currentIndex = (int)value;

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState ((int)i == currentIndex, juce::dontSendNotification);
}

void Mode::resized()
{
    const auto keyWidth = (getWidth() - 2 * keyGap) / 3;

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((keyWidth + keyGap) * (int)i, 0, keyWidth, getHeight());
}
} // namespace controls
