#include "GruxEditor.h"

#include "Panel.h"
#include "processor/GruxProcessor.h"

namespace
{
// The window runs from 0.45 to 1.1 times the panel's design size.
constexpr int minimumWidth = 405, minimumHeight = 630;
constexpr int maximumWidth = 990, maximumHeight = 1540;
constexpr int defaultWidth = 405, defaultHeight = 630;
} // namespace

GruxEditor::GruxEditor (GruxProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , panel (std::make_unique<Panel> (processorToEdit))
{
    addAndMakeVisible (*panel);

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio ((double)Panel::designWidth / (double)Panel::designHeight);

    setSize (defaultWidth, defaultHeight);
}

GruxEditor::~GruxEditor()
{
    panel.reset();
}

void GruxEditor::resized()
{
    // The panel keeps its design bounds; only its transform follows the window.
    // An empty window (which the constrainer never proposes, but a caller of
    // setSize may) keeps the last scale instead of a transform that cannot be
    // inverted.
    if (panel != nullptr && getWidth() > 0)
        panel->setTransform (juce::AffineTransform::scale ((float)getWidth() / (float)Panel::designWidth));
}
