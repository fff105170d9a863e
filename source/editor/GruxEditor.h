#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class GruxProcessor;

/** The plug-in window. */
class GruxEditor : public juce::AudioProcessorEditor
{
public:
    explicit GruxEditor (GruxProcessor& processor);
    ~GruxEditor() override;

    void resized() override;

private:
    std::unique_ptr<juce::Component> content;
};
