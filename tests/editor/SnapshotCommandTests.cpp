// grux-snapshot run as a user runs it: without a display, at the window's
// limits, and with arguments it must refuse without leaving a file behind.

#include "ImageProbe.h"
#include "ProgramRun.h"

#include "editor/Panel.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::File snapshotCommand()
{
#ifdef GRUX_TEST_SNAPSHOT_EXE
    return juce::File (GRUX_TEST_SNAPSHOT_EXE);
#else
    // The build tree keeps the tests and the tools side by side.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile ("tools/snapshot/grux-snapshot");
#endif
}

struct Outcome
{
    int exitCode = -1;
    juce::StringArray lines;
};

/** Runs the command the way it runs on a headless machine: with no display,
    and with any other environment given as NAME=VALUE. */
Outcome runWithoutDisplay (const juce::StringArray& arguments, const juce::StringArray& environment = {})
{
    juce::StringArray commandLine { "env", "-u", "DISPLAY" };
    commandLine.addArray (environment);
    commandLine.add (snapshotCommand().getFullPathName());
    commandLine.addArray (arguments);

    const auto run = runProgram (commandLine, 60000);
    Outcome outcome;
    outcome.exitCode = run.exitCode;
    outcome.lines.addLines (run.output.trimEnd());
    return outcome;
}

/** A fresh, empty folder that removes itself. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("grux-snapshot-test", "");
};

class SnapshotCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (snapshotCommand().existsAsFile())
            << "build the grux-snapshot target first: " << snapshotCommand().getFullPathName();
    }

    ScratchFolder scratch;
};
} // namespace

TEST_F (SnapshotCommand, RendersTheEditorAtItsWidthWithoutADisplay)
{
    // At 900 pixels the window shows the panel unscaled, so the file must hold
    // exactly what the panel paints, apart from the window's resize corner.
    GruxProcessor processor;
    GruxEditor::Panel panel (processor);
    const auto panelImage = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const juce::Rectangle<int> outsideResizeCorner { 0, 0, 900, 1380 };

    const struct
    {
        int width, height;
    } sizes[] = { { 405, 630 }, { 900, 1400 }, { 990, 1540 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        const auto file = scratch.folder.getChildFile ("editor-" + juce::String (size.width) + ".png");
        const auto outcome =
            runWithoutDisplay ({ "--width", juce::String (size.width), file.getFullPathName() });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");

        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), size.width);
        EXPECT_EQ (image.getHeight(), size.height);

        if (size.width == 900)
        {
            EXPECT_EQ (countChangedPixels (image.getClippedImage (outsideResizeCorner),
                                           panelImage.getClippedImage (outsideResizeCorner)),
                       0);
        }
    }

    // Only the finished files remain: no temporary ones beside them.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               3);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);
}

// The controls' places, for pictures with callouts: every control Tab
// visits, in that order, named as a screen reader names it, where the panel
// puts it, scaled with the window.
TEST_F (SnapshotCommand, WritesWhereEachControlLiesInTabOrder)
{
    GruxProcessor processor;
    GruxEditor::Panel panel (processor);
    const auto inTabOrder = panel.createKeyboardFocusTraverser()->getAllComponents (&panel);
    ASSERT_EQ (inTabOrder.size(), 16u);

    for (const auto width : { 900, 405 })
    {
        SCOPED_TRACE (width);
        const auto picture = scratch.folder.getChildFile ("editor.png");
        const auto places = scratch.folder.getChildFile ("controls.csv");
        const auto outcome = runWithoutDisplay ({ "--width", juce::String (width), "--controls",
                                                  places.getFullPathName(), picture.getFullPathName() });
        ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");

        juce::StringArray lines;
        lines.addLines (places.loadFileAsString().trimEnd());
        ASSERT_EQ (lines.size(), (int)inTabOrder.size() + 1);
        EXPECT_EQ (lines[0], "stop,title,x,y,width,height");
        const auto scale = (float)width / (float)GruxEditor::designWidth;

        for (size_t i = 0; i < inTabOrder.size(); ++i)
        {
            const auto fields = juce::StringArray::fromTokens (lines[(int)i + 1], ",", "\"");
            ASSERT_EQ (fields.size(), 6) << lines[(int)i + 1];
            const auto* control = inTabOrder[i];
            const auto expected = panel.getLocalArea (control, control->getLocalBounds().toFloat()) * scale;
            EXPECT_EQ (fields[0].getIntValue(), (int)i + 1);
            EXPECT_EQ (fields[1],
                       control->getTitle().isNotEmpty() ? control->getTitle() : control->getName());
            EXPECT_NEAR (fields[2].getFloatValue(), expected.getX(), 1.0f) << fields[1];
            EXPECT_NEAR (fields[3].getFloatValue(), expected.getY(), 1.0f) << fields[1];
            EXPECT_NEAR (fields[4].getFloatValue(), expected.getWidth(), 2.0f) << fields[1];
            EXPECT_NEAR (fields[5].getFloatValue(), expected.getHeight(), 2.0f) << fields[1];
        }
    }
}

// The picture in the README is the editor as it opens, nothing focused:
// what the snapshot command renders at 900 pixels must be exactly that
// picture, so that nothing (a focus ring, say) changes how the panel looks
// unnoticed. JUCE 8 shapes and smooths text a little differently, so the
// picture, rendered with JUCE 7, is only compared with JUCE 7's rendering.
TEST_F (SnapshotCommand, TheEditorLooksExactlyAsTheReadmeShowsIt)
{
#if JUCE_MAJOR_VERSION >= 8
    GTEST_SKIP() << "docs/editor.png was rendered with JUCE 7";
#endif
    const auto picture = juce::ImageFileFormat::loadFrom (juce::File (GRUX_TEST_README_PICTURE));
    ASSERT_TRUE (picture.isValid());

    const auto file = scratch.folder.getChildFile ("editor.png");
    const auto outcome = runWithoutDisplay ({ "--width", "900", file.getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (image.getBounds(), picture.getBounds());

    EXPECT_EQ (countChangedPixels (image, picture), 0) << changedArea (image, picture).toString();
}

// Every pixel of a rendering at any size is the panel's own, whatever the
// memory the editor gets held before: the C library fills freed memory with
// a different byte in each run here, and the files must still be the same.
TEST_F (SnapshotCommand, RendersTheSamePixelsWhateverTheMemoryHeld)
{
    for (const auto width : { 405, 640 })
    {
        SCOPED_TRACE (width);
        juce::Image images[2];

        for (const auto fill : { 0, 1 })
        {
            const auto file = scratch.folder.getChildFile ("editor-" + juce::String (fill) + ".png");
            const auto outcome =
                runWithoutDisplay ({ "--width", juce::String (width), file.getFullPathName() },
                                   { "MALLOC_PERTURB_=" + juce::String (fill == 0 ? 85 : 170) });
            ASSERT_EQ (outcome.exitCode, 0) << outcome.lines.joinIntoString ("\n");
            images[fill] = juce::ImageFileFormat::loadFrom (file);
            ASSERT_TRUE (file.deleteFile());
        }

        EXPECT_EQ (countChangedPixels (images[0], images[1]), 0)
            << changedArea (images[0], images[1]).toString();
    }
}

TEST_F (SnapshotCommand, RefusesBadArgumentsWithOneLineAndNoFile)
{
    const auto folder = scratch.folder;
    const auto existing = folder.getChildFile ("existing.png");
    ASSERT_TRUE (existing.replaceWithText ("not touched"));
    const auto aFolder = folder.getChildFile ("folder.png");
    ASSERT_TRUE (aFolder.createDirectory());
    const auto out = folder.getChildFile ("out.png").getFullPathName();

    const struct
    {
        juce::StringArray arguments;
        int exitCode;
    } cases[] = {
        { {}, 2 },
        { { out }, 2 },
        { { "--width" }, 2 },
        { { "--width", "wide", out }, 2 },
        { { "--width", "9e2", out }, 2 },
        { { "--width", "404", out }, 2 },
        { { "--width", "991", out }, 2 },
        { { "--width", "-500", out }, 2 },
        { { "--width", "99999999999", out }, 2 },
        { { "--width", "900" }, 2 },
        { { "--width", "900", out, out }, 2 },
        { { "--width", "900", folder.getChildFile ("out.jpg").getFullPathName() }, 2 },
        { { "--scale", "2", out }, 2 },
        { { "--width", "300", existing.getFullPathName() }, 2 },
        { { "--width", "900", folder.getChildFile ("missing/out.png").getFullPathName() }, 1 },
        { { "--width", "900", aFolder.getFullPathName() }, 1 },
        { { "--width", "900", out, "--controls" }, 2 },
        { { "--width", "900", out, "--controls", folder.getChildFile ("places.txt").getFullPathName() }, 2 },
        // Neither file is written when the second cannot be.
        { { "--width", "900", out, "--controls",
            folder.getChildFile ("missing/places.csv").getFullPathName() },
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto outcome = runWithoutDisplay (c.arguments);

        EXPECT_EQ (outcome.exitCode, c.exitCode);
        ASSERT_EQ (outcome.lines.size(), 1) << outcome.lines.joinIntoString ("\n");
        EXPECT_TRUE (outcome.lines[0].startsWith ("grux-snapshot: error: ")) << outcome.lines[0];
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
        EXPECT_EQ (existing.loadFileAsString(), "not touched");
    }
}
