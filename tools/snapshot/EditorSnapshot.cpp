#include "EditorSnapshot.h"

#include "SnapshotError.h"
#include "processor/GruxProcessor.h"

#include <cmath>

juce::Image renderEditorSnapshot (int width)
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
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor.reset();
    return snapshot.convertedToFormat (juce::Image::RGB);
}
