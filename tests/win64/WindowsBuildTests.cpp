// The Windows build as a Windows host meets it: the module's exports and
// version resource read from the built file, and the Windows programs run
// under Wine, whose audio and editor must match the Linux build's.
//
// Run by tests/win64/run-windows-check.sh, which cross-builds the Windows
// targets and sets GRUX_WINDOWS_BUILD (that build's folder), GRUX_WINDOWS_VST3
// and GRUX_WINDOWS_VST3_MODULE (its VST3 bundle and module file, from that
// build's grux-artefacts.sh) and GRUX_WINE (Wine's 64-bit loader, in a prefix
// of its own).

#include "AudioFiles.h"
#include "ComponentStates.h"
#include "ProgramRun.h"
#include "TestSignals.h"
#include "WindowsModuleFile.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
juce::File windowsBuild()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("GRUX_WINDOWS_BUILD", {}));
}

juce::File windowsBundle()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("GRUX_WINDOWS_VST3", {}));
}

juce::File windowsModule()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("GRUX_WINDOWS_VST3_MODULE", {}));
}

std::vector<uint8_t> fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;

    if (!file.loadFileAsData (block))
        return {};

    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

/** The same file as a Windows program under Wine names it: Wine maps the
    whole Linux file system to drive Z:. */
juce::String windowsPath (const juce::File& file)
{
    return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
}

/** Runs a program of the Windows build under Wine. */
ProgramRun runWindows (const juce::String& program, const juce::StringArray& arguments)
{
    // A program that hangs under Wine fails its test instead of the run.
    juce::StringArray command { "timeout", "300",
                                juce::SystemStats::getEnvironmentVariable ("GRUX_WINE", "wine"),
                                windowsPath (windowsBuild().getChildFile (program)) };
    command.addArray (arguments);
    auto result = runProgram (command, 300000);
    // Windows programs end their lines with CR LF.
    result.output = result.output.removeCharacters ("\r");
    return result;
}

ProgramRun runLinux (const juce::String& program, const juce::StringArray& arguments)
{
    juce::StringArray command { program };
    command.addArray (arguments);
    return runProgram (command, 300000);
}

class WindowsBuild : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowsModule().existsAsFile())
            FAIL() << "no Windows module at " << windowsModule().getFullPathName()
                   << " (run through tests/win64/run-windows-check.sh, which sets GRUX_WINDOWS_VST3_MODULE)";

        folder.getFile().createDirectory();
    }

    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    juce::TemporaryFile folder;
};

/** A signal the dynamics work hard on: two tones that jump between loud and
    quiet every quarter second, so that each band is pushed down and pulled up. */
juce::AudioBuffer<float> levelSteps (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    const auto stepLength = (int)(rate / 4.0);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
        {
            const auto level = (i / stepLength) % 2 == 0 ? 0.8 : 0.005;
            const auto t = i / rate;
            const auto tones =
                std::sin (2.0 * juce::MathConstants<double>::pi * 90.0 * t) +
                0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (2500.0 + 300 * c) * t);
            buffer.setSample (c, i, (float)(level * tones / 1.5));
        }

    return buffer;
}

/** The largest difference between two renders, or infinity when their shapes differ. */
float largestDifference (const AudioFileData& a, const AudioFileData& b)
{
    if (a.samples.getNumChannels() != b.samples.getNumChannels() ||
        a.samples.getNumSamples() != b.samples.getNumSamples() || a.sampleRate != b.sampleRate)
        return std::numeric_limits<float>::infinity();

    float worst = 0.0f;

    for (int c = 0; c < a.samples.getNumChannels(); ++c)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.samples.getSample (c, i) - b.samples.getSample (c, i)));

    return worst;
}
} // namespace

TEST_F (WindowsBuild, ModuleExportsOnlyTheVst3EntryPoints)
{
    auto module = readWindowsModule (fileBytes (windowsModule()));
    std::sort (module.exports.begin(), module.exports.end());
    EXPECT_EQ (module.exports, (std::vector<std::string> { "ExitDll", "GetPluginFactory", "InitDll" }));
}

TEST_F (WindowsBuild, ModuleCarriesTheVersionResource)
{
    const auto module = readWindowsModule (fileBytes (windowsModule()));
    ASSERT_TRUE (module.hasVersionResource);

    const std::map<std::string, std::string> expected {
        { "CompanyName", GRUX_VENDOR },     { "FileDescription", GRUX_FULL_NAME },
        { "FileVersion", GRUX_VERSION },    { "ProductName", GRUX_FULL_NAME },
        { "ProductVersion", GRUX_VERSION },
    };
    const std::map<std::string, std::map<std::string, std::string>> tables { { "040904e4", expected } };
    EXPECT_EQ (module.versionStrings, tables);
    const std::array<uint16_t, 4> version { GRUX_VERSION_MAJOR, GRUX_VERSION_MINOR, GRUX_VERSION_MICRO, 0 };
    EXPECT_EQ (module.fileVersion, version);
    EXPECT_EQ (module.productVersion, version);
    EXPECT_EQ (module.translations, (std::vector<std::pair<uint16_t, uint16_t>> { { 0x0409, 1252 } }));
}

TEST_F (WindowsBuild, ModuleReaderRefusesWhatIsNotAModule)
{
    const auto module = fileBytes (windowsModule());
    auto noPeHeader = module;
    noPeHeader[0x3c] = 0xff; // the PE header's offset now points past the file's end
    noPeHeader[0x3d] = 0xff;
    noPeHeader[0x3e] = 0xff;

    const std::vector<std::vector<uint8_t>> damaged {
        {},
        { 'M', 'Z' },
        fileBytes (juce::File (GRUX_TEST_LINUX_MODULE)),
        noPeHeader,
        { module.begin(), module.begin() + 4096 }, // the headers, without the sections they describe
    };

    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_THROW (readWindowsModule (damaged[i]), WindowsModuleError) << "case " << i;
}

TEST_F (WindowsBuild, HostUnderWineSeesThePlugInAsOnLinux)
{
    const auto info =
        runWindows ("tools/grux-host.exe", { "info", "--plugin", windowsPath (windowsBundle()) });
    ASSERT_EQ (info.exitCode, 0) << info.output;

    for (const auto* expected :
         { "Name:         " GRUX_PLUGIN_NAME, "Vendor:       " GRUX_VENDOR, "Version:      " GRUX_VERSION,
           "Category:     Fx|Dynamics", "Exports:      GetPluginFactory, InitDll, ExitDll",
           "Latency:      256 samples", "01EFCDAB8291EBFA4D6C76414D677258" })
        EXPECT_TRUE (info.output.contains (expected)) << expected << "\n" << info.output;

    // Everything a host learns about the parameters is the same on both systems.
    const auto linux = runLinux (GRUX_TEST_HOST_EXE, { "info" });
    ASSERT_EQ (linux.exitCode, 0) << linux.output;
    const auto parameters = [] (const juce::String& text)
    { return text.fromFirstOccurrenceOf ("Parameters", true, false); };
    EXPECT_EQ (parameters (info.output), parameters (linux.output));
}

TEST_F (WindowsBuild, RenderUnderWineEqualsTheLinuxRender)
{
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> input;
        double rate;
        juce::StringArray options;
    };

    const Case cases[] = {
        { "stereo noise, defaults", makeNoise (2, 44100, 7), 44100.0, {} },
        { "level steps, DESTROY, moved crossovers, bitcrusher, small blocks",
          levelSteps (2, 96000, 48000.0),
          48000.0,
          { "--block-size", "64", "--set", "mode=DESTROY", "--set", "lowCrossover=300", "--set",
            "highCrossover=3000", "--set", "up=200", "--set", "down=150", "--set", "bitcrush=60", "--set",
            "output=6" } },
        { "mono level steps, SMOOTH, band gains, latency compensated",
          levelSteps (1, 96000, 96000.0),
          96000.0,
          { "--block-size", "1000", "--set", "mode=SMOOTH", "--set", "lowGain=-6", "--set", "highGain=9",
            "--set", "amount=100", "--compensate-latency" } },
    };

    float largest = 0.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = file ("input.wav"), onLinux = file ("linux.wav"), onWindows = file ("windows.wav");
        writeFloatWav (input, c.input, c.rate);

        juce::StringArray linuxArguments { "render", input.getFullPathName(), onLinux.getFullPathName() };
        linuxArguments.addArray (c.options);
        const auto linux = runLinux (GRUX_TEST_HOST_EXE, linuxArguments);
        ASSERT_EQ (linux.exitCode, 0) << linux.output;

        juce::StringArray windowsArguments { "render", windowsPath (input), windowsPath (onWindows),
                                             "--plugin", windowsPath (windowsBundle()) };
        windowsArguments.addArray (c.options);
        const auto windows = runWindows ("tools/grux-host.exe", windowsArguments);
        ASSERT_EQ (windows.exitCode, 0) << windows.output;

        const auto linuxAudio = readAudioFile (onLinux), windowsAudio = readAudioFile (onWindows);
        ASSERT_TRUE (allFinite (windowsAudio.samples));
        const auto difference = largestDifference (linuxAudio, windowsAudio);
        std::cout << "[ render   ] " << c.name << ": largest difference " << difference << "\n";
        // Both builds run the same instructions on the same processor and
        // agree to the bit; only the C libraries' mathematical functions
        // (used in the filter design) may one day round differently, which
        // moves the output by a few units of single precision at most.
        EXPECT_LE (difference, 4.0f * std::numeric_limits<float>::epsilon());
        largest = std::max (largest, difference);
    }

    RecordProperty ("largestDifference", juce::String (largest).toStdString());
}

TEST_F (WindowsBuild, EditorSnapshotUnderWineMatchesTheLinuxSnapshot)
{
    const auto onLinux = file ("linux.png"), onWindows = file ("windows.png");
    const auto linux = runLinux (GRUX_TEST_SNAPSHOT_EXE, { "--width", "900", onLinux.getFullPathName() });
    ASSERT_EQ (linux.exitCode, 0) << linux.output;
    const auto windows =
        runWindows ("tools/snapshot/grux-snapshot.exe", { "--width", "900", windowsPath (onWindows) });
    ASSERT_EQ (windows.exitCode, 0) << windows.output;

    const auto a = juce::ImageFileFormat::loadFrom (onLinux), b = juce::ImageFileFormat::loadFrom (onWindows);
    ASSERT_TRUE (a.isValid() && b.isValid());
    ASSERT_EQ (a.getBounds(), b.getBounds());

    // Text is drawn from the same embedded fonts, but each system turns the
    // glyphs into outlines its own way, so edges of letters may differ a
    // little; the percent sign uses a system font that differs outright.
    // Everything else (artwork, controls, the crossover display) must agree.
    int differing = 0;
    double total = 0.0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly),
        pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto d =
                std::max ({ std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                            std::abs (ca.getBlue() - cb.getBlue()) });
            total += d;
            differing += d > 24 ? 1 : 0;
        }

    const auto pixels = (double)a.getWidth() * a.getHeight();
    std::cout << "[ snapshot ] " << differing << " of " << (int)pixels
              << " pixels differ by more than 24 of 255, "
              << "mean difference " << total / pixels << "\n";
    // Measured here: 0.15 % of the pixels (the percent signs and the edges
    // of a few letters), mean difference 0.11. A missing image, control or
    // font would move several percent.
    EXPECT_LT (differing / pixels, 0.005);
    EXPECT_LT (total / pixels, 0.5);
}

TEST_F (WindowsBuild, DamagedComponentStatesChangeNoValueInTheWindowsModule)
{
    // The same damaged states as the Linux module's test of its state calls,
    // and one good state, which must load.
    const auto damaged = damagedComponentStates (juce::File (GRUX_TEST_DATA));
    juce::StringArray arguments { windowsPath (windowsBundle()) };

    const auto write = [&] (const juce::String& name, const Bytes& bytes)
    {
        file (name).replaceWithData (bytes.data(), bytes.size());
        arguments.add (windowsPath (file (name)));
    };

    for (size_t i = 0; i < damaged.size(); ++i)
        write ("damaged-" + juce::String ((int)i) + ".state", damaged[i].bytes);

    write ("good.state", stateBlock ("44.0"));

    const auto probe = runWindows ("tests/win64/probe/grux-vst3-state-probe.exe", arguments);
    ASSERT_EQ (probe.exitCode, 0) << probe.output;

    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_TRUE (probe.output.contains ("damaged-" + juce::String ((int)i) + ".state unchanged"))
            << damaged[i].what << "\n"
            << probe.output;

    EXPECT_TRUE (probe.output.contains ("good.state changed")) << probe.output;
}
