#include "EditorSnapshot.h"

#include "SnapshotError.h"
#include "processor/GruxProcessor.h"

#include <cmath>

namespace
{
/** What a screen reader reads as the control's name: its title, or for a
    key, whose accessibility names it after its caption, that caption (the
    accessibility itself exists only in a window). */
juce::String titleOf (const juce::Component& control)
{
    return control.getTitle().isNotEmpty() ? control.getTitle() : control.getName();
}

/** The controls Tab goes round, in that order, with their places in the
    editor's pixels (the panel's scale applied). */
std::vector<ControlPlace> placesOfControls (juce::Component& editor)
{
    std::vector<ControlPlace> places;

    // The controls' keyboard focus container: the first component below the
    // editor that holds them.
    for (auto* container : editor.getChildren())
    {
        const auto traverser = container->createKeyboardFocusTraverser();

        if (traverser == nullptr)
            continue;

        for (auto* control : traverser->getAllComponents (container))
            places.push_back (
                { titleOf (*control), editor.getLocalArea (control, control->getLocalBounds().toFloat())
                                          .getSmallestIntegerContainer() });

        if (!places.empty())
            break;
    }

    return places;
}
} // namespace

EditorSnapshot renderEditorSnapshot (int width)
{
    GruxProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    if (editor == nullptr)
        throw SnapshotError (SnapshotError::Kind::failed, "the plug-in did not create an editor");

    // Proposed the way a host proposes a size: the editor's constrainer keeps
    // its limits and its aspect ratio.
    const auto height = (int)std::lround (width * 1400.0 / 900.0);
    editor->setBoundsConstrained ({ 0, 0, width, height });

    // The window is opaque on screen; write it without an alpha channel.
    EditorSnapshot snapshot;
    snapshot.image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f)
                         .convertedToFormat (juce::Image::RGB);
    snapshot.controls = placesOfControls (*editor);
    return snapshot;
}
