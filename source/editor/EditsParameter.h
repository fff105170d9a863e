#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A part of the editor that changes one parameter. The editor tells hosts
    which parameter lies under the mouse by looking for these. */
class EditsParameter
{
public:
    virtual ~EditsParameter() = default;

    virtual juce::RangedAudioParameter& getEditedParameter() const = 0;
};
