#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class GruxProcessor;

/** The plug-in window. It owns the one Panel, which is drawn at a fixed design
    size, and scales it as a whole to whatever size the window has: the width
    sets the scale, unless a host imposes a window of another shape, in which
    case the whole panel is fitted into the part of the window in view and
    centred there. */
class GruxEditor : public juce::AudioProcessorEditor
{
public:
    class Panel;

    explicit GruxEditor (GruxProcessor& processorToEdit);
    ~GruxEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

private:
    /** The part of the editor that its parent leaves in view. */
    juce::Rectangle<int> visibleArea() const;
    void fitPanel();

    std::unique_ptr<Panel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GruxEditor)
};
