// grux-host as its users run it: clear errors with a non-zero exit and no
// partial output for bad input, exact audio for good input.

#include "AudioFiles.h"
#include "ProgramRun.h"
#include "TestSignals.h"
#include "presets/FactoryPresets.h"
#include "presets/VstPresetFile.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Runs the built grux-host with a limit of two minutes, so that a hang comes back as exit code -1
// and a message instead of blocking the tests.
ProgramRun runHost (const juce::StringArray& arguments)
{
    juce::StringArray command { GRUX_TEST_HOST_EXE };
    command.addArray (arguments);
    return runProgram (command, 120000);
}

const juce::File presetFolder { GRUX_TEST_PRESETS };

// The preset files are named after their presets, so renaming a factory preset means renaming its
// file too.
juce::File presetFile (const FactoryPreset& preset)
{
    return presetFolder.getChildFile (juce::String (preset.name) + ".vstpreset");
}

vst_preset_file::Bytes bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    return { bytes, bytes + data.getSize() };
}

/** A factory preset's file damaged in one way or another. */
vst_preset_file::Bytes damagedPreset (const juce::String& damage)
{
    // Two ways to do damage start here. The file's bytes can be patched in place, or its contents,
    // parsed while still intact, can be changed and written out again, which gives a well-formed
    // file with correct offsets and only the wrong contents.
    auto file = bytesOf (presetFile (factory_presets::all.front()));
    auto contents = vst_preset_file::read (file).contents.value();
    // Where the header keeps the chunk list's offset; the list's first entry
    // (the component state) follows the list's ID and length, the second
    // (the controller state) follows the first. An entry is an ID of four
    // characters, then its chunk's offset and size (8 bytes each).
    constexpr size_t listOffsetAt = 40, firstEntry = 8, entrySize = 20;
    // Joins the low two bytes of the little-endian offset, which is enough as long as the list
    // starts below 64 KiB.
    const auto listOffset = (size_t)file[listOffsetAt] | (size_t)file[listOffsetAt + 1] << 8;
    // Skips the list's 8 bytes of ID and length, so it points at the first entry's ID; the entry's
    // offset field is 4 bytes further on. Resizing or replacing the file makes this iterator
    // invalid, and the branches that do so don't use it.
    const auto component = file.begin() + (long)(listOffset + firstEntry);

    // A single high byte is enough to push an offset out of the file: 0x7f in the third byte of
    // the list's offset adds 0x7f0000, over 8 million, and in the fourth byte of the component's
    // offset it adds almost 2 GiB. Half a file keeps its header but loses the list that the header
    // points to. Eight zeros as the chunk's offset make it start at byte 0, inside the header. A
    // name that matches no branch returns the preset undamaged, so the names here and in Files
    // must agree.
    if (damage == "header")
        file[0] = 'X';
    else if (damage == "truncated")
        file.resize (file.size() / 2);
    else if (damage == "list outside")
        file[listOffsetAt + 2] = 0x7f;
    else if (damage == "chunk outside")
        file[listOffset + firstEntry + 4 + 3] = 0x7f;
    else if (damage == "no component")
        std::copy_n ("Junk", 4, component);
    else if (damage == "two components") // the second a copy of the first entry: a state that loads
        std::copy_n (component, entrySize, component + entrySize);
    else if (damage == "chunk in header")
        std::fill_n (component + 4, 8, 0);
    else if (damage == "foreign")
        contents.classId = "0123456789ABCDEF0123456789ABCDEF", file = vst_preset_file::write (contents);
    else if (damage == "not our state")
        contents.componentState.assign (contents.componentState.size(), 'x'),
            file = vst_preset_file::write (contents);

    return file;
}

/** A folder with a stereo noise WAV, a stereo noise FLAC, a WAV without
    samples, a text file and damaged presets. */
struct Files
{
    // The noise and the temporary path are members and exist before this body runs. The path is
    // made a folder first, since everything after is written into it.
    Files()
    {
        folder.getFile().createDirectory();
        writeFloatWav (wav(), noise, 44100.0);
        writeFloatWav (empty(), juce::AudioBuffer<float> (2, 0), 44100.0);

        juce::FlacAudioFormat flacFormat;
        // The writer takes ownership of the released stream. The file holds 24-bit samples at
        // 48000 Hz, unlike the WAV, which holds floats at 44100 Hz.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flacFormat.createWriterFor (flac().createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        // Destroying the writer finishes and closes the file; without this the host, a separate
        // process, could open it incomplete.
        writer.reset();

        // Named text.wav, so that the contents and not the extension must give it away.
        text().replaceWithText ("not audio");

        // Each name is both the damage to do and the file's name, such as "list
        // outside.vstpreset".
        for (const auto* damage : { "header", "truncated", "list outside", "chunk outside", "no component",
                                    "two components", "chunk in header", "foreign", "not our state" })
        {
            const auto bytes = damagedPreset (damage);
            preset (damage).replaceWithData (bytes.data(), bytes.size());
        }
    }

    // Only builds the path. A name that was never written, such as "missing", gives a file that
    // does not exist.
    juce::File preset (const juce::String& damage) const
    {
        return folder.getFile().getChildFile (damage + ".vstpreset");
    }

    juce::String presetPath (const juce::String& damage) const { return preset (damage).getFullPathName(); }

    juce::File wav() const { return folder.getFile().getChildFile ("in.wav"); }
    juce::File flac() const { return folder.getFile().getChildFile ("in.flac"); }
    juce::File text() const { return folder.getFile().getChildFile ("text.wav"); }
    juce::File empty() const { return folder.getFile().getChildFile ("empty.wav"); }
    // Not created here, so that its existence shows whether the host wrote any output.
    juce::File out() const { return folder.getFile().getChildFile ("out.wav"); }

    // Two channels of 3000 samples; the lengths that the render tests expect are based on this
    // number.
    juce::AudioBuffer<float> noise = makeNoise (2, 3000, 51, 0.5f);
    juce::TemporaryFile folder;
};
} // namespace

// The exit code tells two kinds of mistake apart: 2 for a wrong use of commands and options, such
// as an unknown option or a missing value, and 1 for files, plug-ins, presets and --set
// assignments that the host cannot accept.
TEST (CommandLineHost, RefusesBadInputClearlyAndLeavesNoOutput)
{
    Files files;
    const auto in = files.wav().getFullPathName(), out = files.out().getFullPathName();
    // Has a bundle's name but nothing inside, so it gets past the check that refuses text.wav as a
    // bundle and must fail on its contents instead.
    const auto emptyBundle = files.folder.getFile().getChildFile ("empty.vst3");
    emptyBundle.createDirectory();

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        // A fragment of the one line the host prints, chosen to show that it refused for the
        // intended reason and not for another.
        const char* message;
    };

    // The cases about render's options pass a valid input and output, so the option alone is to
    // blame. The locked test plug-in still reads 0.5 after Level is set to 0.9, which the host
    // must notice by reading the value back. Presets are also tried with info and bench, as those
    // commands take --preset too.
    const Case cases[] = {
        { {}, 2, "no command given" },
        { { "frobnicate" }, 2, "unknown command 'frobnicate'" },
        { { "render", in }, 2, "render needs 2 file arguments" },
        { { "render", in, out, "--bogus" }, 2, "unknown option '--bogus'" },
        { { "render", in, out, "--block-size", "0" }, 2, "--block-size must be a whole number" },
        { { "render", in, out, "--block-size" }, 2, "--block-size needs a value" },
        { { "render", files.folder.getFile().getChildFile ("missing.wav").getFullPathName(), out },
          1,
          "does not exist" },
        { { "render", files.text().getFullPathName(), out }, 1, "cannot read" },
        { { "render", files.empty().getFullPathName(), out }, 1, "it holds no audio" },
        { { "render",
            juce::File (GRUX_TEST_DATA).getChildFile ("damaged-audio/claims-64mb.wav").getFullPathName(),
            out },
          1,
          "claims-64mb.wav': it is damaged: its 'data' chunk claims 33554432 bytes" },
        { { "bench", "--input", files.empty().getFullPathName(), "--seconds", "1" }, 1, "it holds no audio" },
        { { "render", in, out, "--set", "nosuch=1" }, 1, "unknown parameter ID 'nosuch'" },
        { { "render", in, out, "--set", "lowCrossover=5000" },
          1,
          "outside the range of 'Low crossover': 40 to 1000" },
        { { "render", in, out, "--set", "amount=-1" }, 1, "outside the range of 'Amount'" },
        { { "render", in, out, "--set", "mode=3" }, 1, "outside the range of 'Mode'" },
        { { "render", in, out, "--set", "mode=LOUD" }, 1, "is not a value of 'Mode'" },
        { { "render", in, out, "--set", "amount=12abc" }, 1, "is not a number" },
        { { "render", in, out, "--set", "amount" }, 1, "not of the form ID=VALUE" },
        { { "render", in, out, "--plugin", GRUX_TEST_LOCKED_SETTING, "--set", "Level=0.9" },
          1,
          "the plug-in did not take --set Level=0.9 ('Level' reads 0.5)" },
        { { "bench", "--plugin", GRUX_TEST_LOCKED_SETTING, "--seconds", "0.1", "--set", "Level=0.9" },
          1,
          "the plug-in did not take --set Level=0.9" },
        { { "render", in, out, "--compensate-latency=no" }, 2, "--compensate-latency takes no value" },
        { { "render", in, out, "--plugin", files.text().getFullPathName() }, 1, "is not a plug-in bundle" },
        { { "render", in, out, "--plugin", emptyBundle.getFullPathName() }, 1, "holds no plug-in" },
        { { "render", in, files.folder.getFile().getChildFile ("no/such/folder/out.wav").getFullPathName() },
          1,
          "its folder does not exist" },
        { { "render", in, in }, 1, "must not be the input file" },
        { { "info", "--plugin", files.folder.getFile().getChildFile ("nothing.lv2").getFullPathName() },
          1,
          "no plug-in at" },
        { { "render", in, out, "--preset" }, 2, "--preset needs a value" },
        { { "render", in, out, "--preset", files.presetPath ("missing") },
          1,
          "missing.vstpreset' does not exist" },
        { { "render", in, out, "--preset", files.text().getFullPathName() },
          1,
          "too short to be a VST3 preset" },
        { { "render", in, out, "--preset", files.wav().getFullPathName() }, 1, "does not begin with 'VST3'" },
        { { "render", in, out, "--preset", files.presetPath ("header") }, 1, "does not begin with 'VST3'" },
        { { "render", in, out, "--preset", files.presetPath ("truncated") },
          1,
          "chunk list lies outside the file" },
        { { "render", in, out, "--preset", files.presetPath ("list outside") },
          1,
          "chunk list lies outside the file" },
        { { "render", in, out, "--preset", files.presetPath ("chunk outside") },
          1,
          "chunk 'Comp' lies outside the file" },
        { { "render", in, out, "--preset", files.presetPath ("no component") },
          1,
          "holds no component state" },
        { { "render", in, out, "--preset", files.presetPath ("two components") },
          1,
          "holds two 'Comp' chunks" },
        { { "render", in, out, "--preset", files.presetPath ("chunk in header") },
          1,
          "its chunk 'Comp' starts inside the file's header" },
        { { "render", in, out, "--preset", files.presetPath ("foreign") },
          1,
          "a preset for another plug-in (class ID 0123456789ABCDEF0123456789ABCDEF" },
        { { "render", in, out, "--preset", files.presetPath ("not our state") },
          1,
          "its component state is not a GRUX! state block" },
        { { "render", in, out, "--preset",
            juce::File (GRUX_TEST_DATA)
                .getChildFile ("damaged-presets/vst3-private-data-trailer-segv.vstpreset")
                .getFullPathName() },
          1,
          "its component state is damaged: the VST3 wrapper's data after the state block claims more bytes" },
        { { "render", in, out, "--plugin", GRUX_TEST_LV2, "--preset",
            presetFile (factory_presets::all.front()).getFullPathName() },
          1,
          "VST3 presets load into VST3 plug-ins, and this one is LV2" },
        { { "info", "--preset", files.presetPath ("foreign") }, 1, "a preset for another plug-in" },
        { { "bench", "--seconds", "0.1", "--preset", files.presetPath ("truncated") },
          1,
          "chunk list lies outside the file" },
    };

    for (const auto& c : cases)
    {
        // The files are shared by all cases, so an output left behind by one case would fail the
        // later ones as well.
        const auto result = runHost (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        // Once the ends are trimmed, any line break left means that more than one line was
        // printed.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line expected: " << result.output;
        EXPECT_FALSE (files.out().exists());
        // Matters for the case that names the input as its output: clearing up after the error
        // must not delete the user's file.
        EXPECT_TRUE (files.wav().existsAsFile());
    }
}

TEST (CommandLineHost, ARunThatHangsIsKilledAtItsTimeout)
{
    // Otherwise a host that hangs on some input would hang the test suite.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The program would sleep for 60 seconds, two hundred times its limit of 300 ms.
    const auto result = runProgram ({ "sleep", "60" }, 300);

    EXPECT_EQ (result.exitCode, -1);
    EXPECT_TRUE (result.output.contains ("did not finish within 300 ms")) << result.output;
    // The bound is loose enough for a slow machine, yet half of what the sleep would take, so
    // passing it shows that the run was cut short.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 30000.0);
}

TEST (CommandLineHost, HelpExplainsEveryCommand)
{
    // All three spellings must give the same help and count as success, unlike a call without a
    // command, which exits with 2.
    for (const auto* flag : { "--help", "help", "-h" })
    {
        const auto result = runHost ({ flag });
        EXPECT_EQ (result.exitCode, 0);

        for (const auto* text :
             { "Usage:", "info", "render", "--set ID=VALUE", "--compensate-latency", "Examples:" })
            EXPECT_TRUE (result.output.contains (text)) << text;
    }
}

// At amount 0 the plug-in only delays its input by its latency of 256 samples, so the noise itself
// serves as the expected output.
TEST (CommandLineHost, RendersWavAndFlacFilesExactly)
{
    Files files;

    struct Case
    {
        juce::File input;
        juce::StringArray extra;
        int expectedLength;
        int expectedDelay;
    };

    // Without compensation the output is as long as the input and starts 256 samples late. With it
    // the delay is gone and the file is 513 samples longer than the input. The FLAC case also
    // spells the parameter Amount instead of amount and renders one sample at a time.
    const Case cases[] = {
        { files.wav(), { "--set", "amount=0" }, 3000, 256 },
        { files.wav(),
          { "--set", "amount=0", "--compensate-latency", "--block-size", "100" },
          3000 + 513,
          0 },
        { files.flac(), { "--set", "Amount=0", "--block-size", "1" }, 3000, 256 },
    };

    for (const auto& c : cases)
    {
        // Removes the previous case's output, so that a render that writes nothing cannot pass on
        // an old file.
        files.out().deleteFile();
        auto arguments =
            juce::StringArray { "render", c.input.getFullPathName(), files.out().getFullPathName() };
        arguments.addArray (c.extra);
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto result = runHost (arguments);
        // Stops here on failure, since there would be no output to read back.
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readAudioFile (files.out());
        EXPECT_EQ (rendered.samples.getNumChannels(), 2);
        EXPECT_EQ (rendered.samples.getNumSamples(), c.expectedLength);
        // FLAC holds 24-bit samples: compare within their resolution.
        EXPECT_LT (maxErrorAgainstDelayed (rendered.samples, files.noise, c.expectedDelay), 1.0e-6f);
    }
}

TEST (CommandLineHost, ParameterSettingsChangeTheSound)
{
    Files files;
    // Turns each setting into its own --set pair, renders the noise and returns what was written.
    const auto render = [&files] (const juce::StringArray& settings)
    {
        juce::StringArray arguments { "render", files.wav().getFullPathName(),
                                      files.out().getFullPathName() };
        for (const auto& s : settings)
            arguments.addArray ({ "--set", s });

        // An ASSERT would not compile here: it returns without a value, and this lambda returns a
        // buffer.
        EXPECT_EQ (runHost (arguments).exitCode, 0);
        return readAudioFile (files.out()).samples;
    };

    const auto plain = render ({});
    const auto changed = render ({ "mode=2", "lowCrossover=250", "amount=100" });
    // Both renders carry the same latency, so they are compared without a delay. The difference
    // must exceed 0.01, far above rounding.
    EXPECT_GT (maxErrorAgainstDelayed (changed, plain, 0), 0.01f);
}

// Renders each preset twice, once loaded from its file and once with the values from the factory
// table given as --set options. The two match only if the file, the table and both ways of setting
// parameters agree.
TEST (CommandLineHost, EachFactoryPresetRendersExactlyLikeItsValuesSetOneByOne)
{
    Files files;
    const auto render = [&files] (const juce::StringArray& options)
    {
        juce::StringArray arguments { "render", files.wav().getFullPathName(),
                                      files.out().getFullPathName() };
        arguments.addArray (options);
        const auto result = runHost (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudioFile (files.out()).samples;
    };

    // The baseline that catches a preset which loads without an error but leaves every parameter
    // as it was; comparing the two renders alone would miss that if its values were the defaults.
    const auto atDefaults = render ({});

    for (const auto& preset : factory_presets::all)
    {
        SCOPED_TRACE (preset.name);
        juce::StringArray settings;

        // The values pass through text on the command line, and the comparison below allows no
        // difference at all, so the text must lead to the same sound as the value stored in the
        // file.
        for (const auto& [id, value] : preset.values)
            settings.addArray ({ "--set", juce::String (id) + "=" + juce::String (value) });

        const auto loaded = render ({ "--preset", presetFile (preset).getFullPathName() });
        EXPECT_EQ (maxErrorAgainstDelayed (loaded, render (settings), 0), 0.0f);
        EXPECT_GT (maxErrorAgainstDelayed (loaded, atDefaults, 0), 1.0e-3f) << "the preset changed nothing";
    }

    // A --set after the preset still has the last word.
    const auto preset = presetFile (factory_presets::all.front()).getFullPathName();
    // With these three at 0 the render must be the input again, 256 samples late, whatever else
    // the preset has set.
    EXPECT_LT (maxErrorAgainstDelayed (render ({ "--preset", preset, "--set", "amount=0", "--set", "output=0",
                                                 "--set", "bitcrush=0" }),
                                       files.noise, 256),
               1.0e-6f);

    // The info command must load the preset as well and name it by the full path it was given.
    const auto info = runHost ({ "info", "--preset", preset });
    EXPECT_EQ (info.exitCode, 0) << info.output;
    EXPECT_TRUE (info.output.contains ("Preset:       " + preset + " loads")) << info.output;
}

TEST (CommandLineHost, InfoDescribesTheBuiltPlugin)
{
    // With no --plugin the host describes the built VST3 plug-in.
    const auto vst3 = runHost ({ "info" });
    ASSERT_EQ (vst3.exitCode, 0) << vst3.output;

    // Samples of each part of the description: the identity, the VST3 category and class, the
    // latency, and the parameters with their names, values and bypass mark.
    for (const auto* text :
         { GRUX_PLUGIN_NAME, GRUX_VENDOR, GRUX_VERSION, "Fx|Dynamics", "Audio Module Class",
           "Latency:      256 samples", "3739", "Upward compression", "PUNCH", "(bypass)" })
        EXPECT_TRUE (vst3.output.contains (text)) << text << "\n" << vst3.output;

    // An LV2 plug-in tells its latency only once it has run; info must still
    // show it.
    const auto lv2 = runHost ({ "info", "--plugin", GRUX_TEST_LV2 });
    ASSERT_EQ (lv2.exitCode, 0) << lv2.output;

    for (const auto* text :
         { GRUX_PLUGIN_NAME, "Format:       LV2", "Latency:      256 samples", "Upward compression" })
        EXPECT_TRUE (lv2.output.contains (text)) << text << "\n" << lv2.output;
}

TEST (CommandLineHost, BenchReportsTheRealtimeFactorBlockTimesAndWhetherTheSoundChanged)
{
    // At amount 0 the plug-in passes its input through, delayed by its
    // latency: that counts as unchanged.
    const struct
    {
        const char* setting;
        // Whether the output should differ from the input by more than the latency.
        bool changes;
    } cases[] = { { "mode=DESTROY", true }, { "amount=0", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // Half a second at 48000 Hz is 24000 samples. A block of 256 lasts 256 / 48000 s, the
        // 5333.3 us expected below.
        const auto result =
            runHost ({ "bench", "--seconds", "0.5", "--block-size", "256", "--set", c.setting });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        for (const auto* text :
             { GRUX_PLUGIN_NAME " (VST3)", "0.50 s of noise, 2 channels at 48000 Hz, blocks of 256",
               "Realtime factor:", "p50", "p99", "one block lasts 5333.3 us", "Change:" })
            EXPECT_TRUE (result.output.contains (text)) << text << "\n" << result.output;

        // Checks both directions: the sentence must appear at amount 0 and must be absent when the
        // mode changes the sound.
        EXPECT_EQ (result.output.contains ("the output is the input unchanged"), !c.changes) << result.output;
    }
}

// A smoke test: the app passes if it is still running after three seconds, and nothing in its
// window or sound is checked.
TEST (StandaloneApp, StartsAndKeepsRunning)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the test command provides one with Xvfb)";

    juce::ChildProcess app;
    // The 0 asks for neither of the app's output streams, as nothing here reads them.
    ASSERT_TRUE (app.start (juce::StringArray { GRUX_TEST_STANDALONE }, 0));

    // Long enough to open its window, create the editor and start audio.
    juce::Thread::sleep (3000);
    // The exit code is only asked for when the check fails, that is, once the app has ended.
    EXPECT_TRUE (app.isRunning()) << "exited with " << (int)app.getExitCode();
    // The app would run on by itself, as destroying a juce::ChildProcess does not end the process
    // it started.
    app.kill();
}
