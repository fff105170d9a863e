// grux-snapshot: renders the plug-in's editor offscreen at a chosen width and
// writes it as a PNG file. No display is needed.

#include "AtomicFile.h"
#include "ControlsTable.h"
#include "EditorSnapshot.h"
#include "PngOutput.h"
#include "SnapshotArguments.h"
#include "SnapshotError.h"

#include <iostream>

namespace
{
// The limits are written out here, while parseWidth takes them from GruxEditor, so a change there
// needs this text changed too.
const char* const usage = R"(grux-snapshot - render the GRUX! editor into a PNG file

Usage:
  grux-snapshot --width WIDTH [--controls PLACES.csv] OUTPUT.png
  grux-snapshot --help

  --width WIDTH       Window width in pixels, 405 to 990 (the editor's own
                      limits). The height follows from the panel's 900:1400
                      aspect ratio, e.g. 900 gives 900 x 1400 and 405 gives
                      405 x 630.
  --controls FILE     Also write where each control lies in the picture, as
                      CSV: stop (its place in the Tab order), title (the name
                      a screen reader reads), x, y, width, height in pixels.

Each file appears only when it is complete; an existing file is replaced.

Exit status: 0 on success, 1 when the snapshot could not be written, 2 for a
usage error.
)";

// Goes from arguments to files and returns 0 on success or after the help. A SnapshotError from
// any step passes through to main, which chooses the exit status.
int run (const juce::StringArray& arguments)
{
    const auto options = parseSnapshotArguments (arguments);

    if (options.showHelp)
    {
        std::cout << usage;
        return 0;
    }

    // JUCE's GUI side must be up before the editor is created. Declared ahead of the snapshot, it
    // is shut down only after the image is released.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A default File means --controls was not given; parseControlsFile accepts only paths ending
    // in .csv, so it does not return one.
    const auto wantsControls = options.controls != juce::File();

    // Both files or neither: a place the second cannot go stops the first.
    checkCanBeWritten (options.output);

    if (wantsControls)
        checkCanBeWritten (options.controls);

    const auto snapshot = renderEditorSnapshot (options.width);
    // The encoding finishes before the write begins, so if it fails an existing picture stays as
    // it was.
    writeFileAtomically (encodePng (snapshot.image), options.output);
    std::cout << "wrote " << options.output.getFullPathName() << " (" << snapshot.image.getWidth() << " x "
              << snapshot.image.getHeight() << ")" << std::endl;

    if (wantsControls)
    {
        const auto csv = controlsAsCsv (snapshot.controls);
        // The size is in bytes, not characters: a title with an accented letter takes more bytes
        // than it has characters.
        writeFileAtomically (juce::MemoryBlock (csv.toRawUTF8(), csv.getNumBytesAsUTF8()), options.controls);
        std::cout << "wrote " << options.controls.getFullPathName() << " (" << snapshot.controls.size()
                  << " controls)" << std::endl;
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    // Starts at 1 because the parser expects the list without the program name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (arguments);
    }
    catch (const SnapshotError& error)
    {
        const auto isUsage = error.kind == SnapshotError::Kind::usage;
        // Errors go to the error stream, apart from the help and the "wrote" lines on standard
        // output.
        std::cerr << "grux-snapshot: error: " << error.what()
                  << (isUsage ? " (see grux-snapshot --help)" : "") << std::endl;
        return isUsage ? 2 : 1;
    }
}
