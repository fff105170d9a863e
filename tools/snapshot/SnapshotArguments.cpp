/*
 * Turns the command line into a SnapshotArguments in one pass from left to right. Options are
 * parsed and checked as they are met, while other words are collected and judged after the loop,
 * when it is known how many there are. The first problem found ends the parse with a usage error,
 * so a result that is returned without showHelp has a width within the editor's limits and an
 * output file.
 */
#include "SnapshotArguments.h"

#include "SnapshotError.h"
#include "editor/GruxEditor.h"

namespace
{
[[noreturn]] void usageError (const juce::String& message)
{
    throw SnapshotError (SnapshotError::Kind::usage, message.toStdString());
}

int parseWidth (const juce::String& text)
{
    const auto trimmed = text.trim();

    // getIntValue stops at the first character that is not a digit, so without this test 900px
    // would pass as 900.
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789"))
        usageError ("--width needs a whole number of pixels, not '" + text + "'");

    // Long digit strings would overflow the conversion; they are out of range anyway.
    const auto width = trimmed.length() <= 6 ? trimmed.getIntValue() : -1;

    // The window widths the editor itself allows.
    if (width < GruxEditor::minimumWidth || width > GruxEditor::maximumWidth)
        usageError ("--width must be between " + juce::String (GruxEditor::minimumWidth) + " and " +
                    juce::String (GruxEditor::maximumWidth) + " pixels (the editor's window limits), not " +
                    trimmed);

    return width;
}

juce::File parseOutput (const juce::String& path)
{
    if (!path.endsWithIgnoreCase (".png"))
        usageError ("the output file must end in .png: '" + path + "'");

    // A relative path is resolved against the working directory; an absolute one is taken as it
    // stands.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::File parseControlsFile (const juce::String& path)
{
    if (!path.endsWithIgnoreCase (".csv"))
        usageError ("the controls' file must end in .csv: '" + path + "'");

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

SnapshotArguments parseSnapshotArguments (const juce::StringArray& arguments)
{
    SnapshotArguments result;
    juce::StringArray positionals;
    bool widthGiven = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (argument == "--help" || argument == "-h")
        {
            // Returns before the checks below, so help needs neither a width nor an output file. A
            // bad argument to the left of it has already thrown.
            result.showHelp = true;
            return result;
        }

        if (argument == "--width")
        {
            if (i + 1 >= arguments.size())
                usageError ("--width needs a value");

            // The increment consumes the value, so the loop does not meet it again as an output
            // file. In "--width --help" the second word is therefore refused as a number.
            result.width = parseWidth (arguments[++i]);
            widthGiven = true;
        }
        else if (argument.startsWith ("--width="))
        {
            result.width = parseWidth (argument.fromFirstOccurrenceOf ("=", false, false));
            widthGiven = true;
        }
        else if (argument == "--controls")
        {
            if (i + 1 >= arguments.size())
                usageError ("--controls needs a file");

            result.controls = parseControlsFile (arguments[++i]);
        }
        else if (argument.startsWith ("--controls="))
        {
            // Cut at the first equals sign only: --controls=a=b.csv gives a=b.csv.
            result.controls = parseControlsFile (argument.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            usageError ("unknown option '" + argument + "'");
        }
        else
        {
            // A lone "-" lands here as well, and parseOutput then refuses it for lacking .png.
            positionals.add (argument);
        }
    }

    if (!widthGiven)
        usageError ("--width is required");

    if (positionals.size() != 1)
        usageError (positionals.isEmpty() ? "no output file given" : "only one output file may be given");

    result.output = parseOutput (positionals[0]);
    return result;
}
