#include "GruxEditor.h"

#include "processor/GruxProcessor.h"

GruxEditor::GruxEditor (GruxProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , content (std::make_unique<juce::GenericAudioProcessorEditor> (processor))
{
    addAndMakeVisible (*content);
    setSize (405, 630);
}

GruxEditor::~GruxEditor() = default;

void GruxEditor::resized()
{
    content->setBounds (getLocalBounds());
}
