#include "KeyGesture.h"

namespace
{
// How often an open gesture looks whether its key is still held.
constexpr int keyPollMilliseconds = 50;
} // namespace

KeyGesture::~KeyGesture()
{
    // The owner ends the gesture while the attachment still exists.
    jassert (!isOpen());
}

void KeyGesture::setValue (juce::ParameterAttachment& attachmentToUse, int code, float value)
{
    if (attachment != &attachmentToUse)
    {
        end();
        attachment = &attachmentToUse;
        attachment->beginGesture();
        startTimer (keyPollMilliseconds);
    }

    keyCode = code;
    attachment->setValueAsPartOfGesture (value);
}

void KeyGesture::endIfKeyIsUp()
{
    if (isOpen() && !juce::KeyPress::isKeyCurrentlyDown (keyCode))
        end();
}

void KeyGesture::end()
{
    if (!isOpen())
        return;

    stopTimer();
    std::exchange (attachment, nullptr)->endGesture();
}

void KeyGesture::timerCallback()
{
    endIfKeyIsUp();
}
