#include "GruxEditor.h"

#include "EditsParameter.h"
#include "Panel.h"
#include "processor/GruxProcessor.h"

namespace
{
// The faceplate's near-black, for margins around the panel.
const juce::Colour marginColour { 0xff101110 };
} // namespace

GruxEditor::GruxEditor (GruxProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , panel (std::make_unique<Panel> (processorToEdit))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*panel);
    panel->addMouseListener (this, false);

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio ((double)designWidth / (double)designHeight);

    setSize (minimumWidth, minimumHeight);
}

GruxEditor::~GruxEditor()
{
    panel->removeMouseListener (this);
}

void GruxEditor::paint (juce::Graphics& g)
{
    // Only seen where a host imposes a size off the panel's ratio: the plain
    // margins beside or above and below the centred panel.
    g.fillAll (marginColour);
}

void GruxEditor::resized()
{
    fitPanel();
}

void GruxEditor::moved()
{
    fitPanel();
}

void GruxEditor::parentSizeChanged()
{
    fitPanel();
}

bool GruxEditor::keyPressed (const juce::KeyPress& key)
{
    const auto backwards = key.getModifiers().isShiftDown();
    const auto tab =
        juce::KeyPress (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : 0, 0);

    if (key != tab || !hasKeyboardFocus (false))
        return false;

    panel->focusControlAtEnd (!backwards);
    return true;
}

void GruxEditor::focusLost (FocusChangeType)
{
    wantTheFocusWhileNoControlHasIt();
}

void GruxEditor::focusOfChildComponentChanged (FocusChangeType)
{
    wantTheFocusWhileNoControlHasIt();
}

void GruxEditor::wantTheFocusWhileNoControlHasIt()
{
    // A window that gets the focus hands it to its top component, which may
    // be this editor (and its news of the focus may come after a click has
    // already focused a control). The editor must not take the focus from a
    // control then.
    setWantsKeyboardFocus (!isParentOf (getCurrentlyFocusedComponent()));
}

void GruxEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == panel.get())
        unfocusControls();
}

void GruxEditor::unfocusControls()
{
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

int GruxEditor::getControlParameterIndex (juce::Component& component)
{
    for (auto* part = &component; part != nullptr && part != this; part = part->getParentComponent())
        if (const auto* control = dynamic_cast<const EditsParameter*> (part))
            return control->getEditedParameter().getParameterIndex();

    return -1;
}

juce::Rectangle<int> GruxEditor::visibleArea() const
{
    // Some wrappers give the editor the size its constrainer asks for even
    // where the host's window is smaller: the LV2 wrapper, in a host window
    // of another shape, makes the editor taller than the window and pushes
    // it up. Only the part inside the parent can be seen.
    if (const auto* parent = getParentComponent())
    {
        const auto seen = getLocalBounds().getIntersection (getLocalArea (parent, parent->getLocalBounds()));

        if (!seen.isEmpty())
            return seen;
    }

    return getLocalBounds();
}

void GruxEditor::fitPanel()
{
    // The panel keeps its design bounds; only its transform follows the window.
    // An empty window (which the constrainer never proposes, but a caller of
    // setSize may) keeps the last transform instead of one that cannot be
    // inverted.
    if (panel == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto area = visibleArea().toFloat();
    const auto width = area.getWidth(), height = area.getHeight();
    const auto panelWidth = (float)designWidth, panelHeight = (float)designHeight;

    // Our own size rules keep the ratio to within a pixel's rounding, and the
    // width rules. A host that imposes another shape (a window at least as
    // wide as its toolbar, say) must never crop the panel: it is scaled to
    // fit whole and centred, on whole pixels so that it stays crisp.
    const auto widthScale = width / panelWidth;
    const auto scale = panelHeight * widthScale <= height + 1.0f ? widthScale : height / panelHeight;
    const auto left = area.getX() + (float)juce::roundToInt ((width - panelWidth * scale) * 0.5f);
    const auto top = area.getY() + (float)juce::roundToInt ((height - panelHeight * scale) * 0.5f);

    panel->setTransform (juce::AffineTransform::scale (scale).translated (left, top));
}
