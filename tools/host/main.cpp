// grux-host: loads a VST3 or LV2 plug-in the way a DAW does, describes it and
// renders audio through it.

#include "AudioFiles.h"
#include "Bench.h"
#include "CommandLine.h"
#include "HostError.h"
#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginFacts.h"
#include "PluginHost.h"
#include "Vst3PresetLoading.h"

#include <iostream>

namespace
{
// Printed to standard output when help is asked for. The defaults quoted here (512 samples, 10
// seconds, 48000 Hz, 2 channels) are repeated as literals in the run functions, so change both
// together. Being a raw string, the text ends at the first closing parenthesis directly followed
// by a double quote.
const char* const usage = R"(grux-host - load a VST3 or LV2 plug-in the way a DAW does

Usage:
  grux-host info   [--plugin PLUGIN] [--select NAME] [--preset FILE] [--json]
  grux-host render INPUT OUTPUT [--plugin PLUGIN] [--select NAME]
                   [--block-size N] [--preset FILE] [--set ID=VALUE]...
                   [--compensate-latency]
  grux-host bench  [--plugin PLUGIN] [--select NAME] [--seconds S] [--rate HZ]
                   [--channels N] [--block-size N] [--input FILE] [--preset FILE]
                   [--set ID=VALUE]... [--idle S]
  grux-host help

Commands:
  info     Print what a host sees: name, vendor, version, category, class IDs,
           buses and accepted layouts, latency, tail, programs, MIDI and every
           parameter with its ID, range and default. With --preset, also
           whether the preset would load. With --json, the same as one JSON
           object, each parameter with its unit, range, skew, step and
           default in its own units and normalised, as far as the plug-in
           tells them (null where it does not).
  render   Process an audio file (WAV, AIFF or FLAC) through the plug-in at the
           file's sample rate and write a 32-bit float WAV file. The output
           appears only when it is complete.
  bench    Process audio (noise, or --input FILE) through the plug-in as a
           host's audio thread would and print the realtime factor (seconds
           of audio per second of CPU time of the processing thread), the
           time each block took (percentiles) and how much the output
           differs from the input (a plug-in that passed its input through
           did no work). With --idle, then also what the loaded plug-in
           costs while nothing is processed.

Options:
  --plugin PLUGIN        A .vst3 or .lv2 bundle, or an installed LV2 plug-in's
                         URI. Default: the GRUX VST3 of this build, or
                         else the installed one (~/.vst3, /usr/local/lib/vst3
                         or /usr/lib/vst3; on Windows the VST3 folders).
  --select NAME          Which plug-in, when the bundle holds several (part of
                         its name or identifier). Without it, the one whose
                         channels match the audio (stereo for info).
  --block-size N         Samples per processing block (default 512).
  --preset FILE          Load a VST3 preset file (.vstpreset) into the plug-in
                         before processing, as a host loads a preset: its
                         component state goes to the plug-in's component and
                         edit controller. A damaged file, or one for another
                         plug-in, is refused and nothing is loaded.
  --set ID=VALUE         Set a parameter before processing, in its own units
                         (percent, dB, Hz; a choice by index or name). ID is the
                         parameter's string ID, its host ID or its name.
                         May be given several times; applied after --preset.
                         A value the plug-in did not take is an error.
  --compensate-latency   Drop the first latency samples and append the tail,
                         as a DAW's offline bounce does.
  --json                 info: print the facts as JSON, for scripts.
  --seconds S            bench: seconds of audio to process (default 10).
  --rate HZ              bench: sample rate of the noise (default 48000).
  --channels N           bench: channels of the noise (default 2).
  --input FILE           bench: process this file (looped to --seconds if
                         given) at its own rate and channel count.
  --idle S               bench: afterwards, keep the plug-in loaded and
                         prepared for S seconds without processing, and print
                         the share of a core the process takes meanwhile (its
                         own threads and timers; the host sleeps).

Examples:
  grux-host info
  grux-host info --plugin ~/.lv2/GRUX.lv2
  grux-host info --json > facts.json
  grux-host render drums.wav drums-grux.wav --set mode=2 --set lowCrossover=250
  grux-host render vocal.flac out.wav --block-size 64 --set amount=100 --compensate-latency
  grux-host render mix.wav out.wav --preset "Mix Bus Glue.vstpreset"
  grux-host bench --rate 48000 --block-size 512
  grux-host bench --plugin ~/.lv2/GRUX.lv2 --seconds 20 --block-size 128

Exit status: 0 on success, 1 when the work failed, 2 for a usage error.
)";

// The argument of value_or is evaluated in any case, so the default bundle is looked up even when
// --plugin is given.
juce::String pluginArgument (const CommandLine& args)
{
    return args.option ("plugin").value_or (defaultPluginBundle().getFullPathName());
}

// A relative path is resolved against the working folder, while getChildFile returns an absolute
// path as it is. Without --preset the result is empty, which callers take as nothing to load.
std::optional<juce::File> presetArgument (const CommandLine& args)
{
    if (const auto path = args.option ("preset"))
        return juce::File::getCurrentWorkingDirectory().getChildFile (*path);

    return std::nullopt;
}

/** --preset, then every --set: what a host loads and then changes. Returns
    the settings, to be checked once the plug-in has run. */
std::vector<ParameterSetting> applySettings (const CommandLine& args, juce::AudioPluginInstance& plugin)
{
    // The file is read and checked in full before applyVst3Preset starts, so a refused preset
    // throws with the plug-in unchanged. The --set values come afterwards and so override what the
    // preset set.
    if (const auto preset = presetArgument (args))
        applyVst3Preset (plugin, readVst3PresetFor (plugin, *preset));

    return applyParameterAssignments (plugin, args.options ("set"));
}

// Gathers everything before printing, so a preset that is refused ends the command with an error
// and no partial output.
int runInfo (const CommandLine& args)
{
    args.expectPositionals (0, 0);
    PluginHost host;
    const auto plugin = pluginArgument (args);
    const auto selector = args.option ("select").value_or ("");
    std::optional<Vst3Preset> preset;

    // The preset is only checked here, never applied. The check needs a live instance to learn the
    // component's class ID; this one is a temporary that is destroyed at the end of the statement,
    // before the facts are gathered. The rate and block size merely satisfy load(), as no audio is
    // processed with this instance.
    if (const auto presetFile = presetArgument (args))
        preset = readVst3PresetFor (*host.load (plugin, selector, 44100.0, 512), *presetFile);

    const auto facts = gatherPluginFacts (host, plugin, selector);

    if (args.flag ("json"))
    {
        auto json = pluginFactsAsJson (facts);

        if (preset.has_value())
        {
            // DynamicObject is reference counted: the property that receives the pointer takes
            // ownership, so it needs no delete.
            auto* presetFacts = new juce::DynamicObject();
            presetFacts->setProperty ("path", preset->path);
            presetFacts->setProperty ("classId", preset->classId);
            json.getDynamicObject()->setProperty ("preset", presetFacts);
        }

        std::cout << juce::JSON::toString (json) << "\n" << std::flush;
        return 0;
    }

    std::cout << formatPluginFacts (facts);

    if (preset.has_value())
        std::cout << "Preset:       " << preset->path << " loads: a VST3 preset for class ID "
                  << preset->classId << "\n";

    std::cout << std::flush;
    return 0;
}

// Reads the input before loading the plug-in, because the file's sample rate and channel count
// decide how the plug-in is loaded and, when a bundle holds several, which one is chosen.
int runRender (const CommandLine& args)
{
    args.expectPositionals (2, 2);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputFile = cwd.getChildFile (args.positional (0));
    const auto outputFile = cwd.getChildFile (args.positional (1));

    // Both paths are already resolved, so in the folder /work the names in.wav and /work/in.wav
    // count as the same file.
    if (inputFile == outputFile)
        throw HostError ("the output file must not be the input file");

    RenderOptions options;
    options.blockSize = args.intOption ("block-size", 512, 1, 1 << 20);
    options.compensateLatency = args.flag ("compensate-latency");

    const auto input = readAudioFile (inputFile);

    // The host is declared before the instance, so the instance is destroyed first, as PluginHost
    // requires.
    PluginHost host;
    auto plugin = host.load (pluginArgument (args), args.option ("select").value_or (""), input.sampleRate,
                             options.blockSize, input.samples.getNumChannels());
    // The settings are kept because they are checked again after the audio has run through the
    // plug-in.
    const auto settings = applySettings (args, *plugin);
    useChannelCount (*plugin, input.samples.getNumChannels());
    const auto output = renderThrough (*plugin, input.samples, input.sampleRate, options);
    // Checked before the file is written: if a setting did not hold and this throws, no output
    // file is made from the wrong settings.
    expectSettingsHeld (settings);
    writeFloatWav (outputFile, output, input.sampleRate);

    std::cout << "Rendered " << output.getNumSamples() << " samples x " << output.getNumChannels()
              << " channels at " << input.sampleRate << " Hz through \"" << plugin->getName() << "\" into "
              << outputFile.getFullPathName() << "\n";
    return 0;
}

// Values lie from -0.5 up to, but not including, 0.5. The channels are filled one after the other
// from one generator, so each gets a different stretch of the sequence.
juce::AudioBuffer<float> noise (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // The fixed seed gives the same noise in each run, so that benchmark figures can be compared.
    juce::Random random (1);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return buffer;
}

/** The file repeated until it lasts `samples` samples. */
juce::AudioBuffer<float> looped (const juce::AudioBuffer<float>& audio, int samples)
{
    juce::AudioBuffer<float> result (audio.getNumChannels(), samples);

    // The last copy is cut to what is left. With 1000 samples of audio and 2500 wanted, copies
    // start at 0, 1000 and 2000, and the last one takes 500. If fewer samples are wanted than the
    // audio has, a single shortened copy is made.
    for (int start = 0; start < samples; start += audio.getNumSamples())
        for (int c = 0; c < audio.getNumChannels(); ++c)
            result.copyFrom (c, start, audio, c, 0, std::min (audio.getNumSamples(), samples - start));

    return result;
}

// Builds the audio first, from a file or from noise, since its rate and channel count are needed
// to load the plug-in. The settings are then applied, the benchmark is run and its result printed,
// and the idle measurement follows if asked for.
int runBench (const CommandLine& args)
{
    args.expectPositionals (0, 0);
    const auto blockSize = args.intOption ("block-size", 512, 1, 1 << 16);
    auto rate = args.doubleOption ("rate", 48000.0, 8000.0, 768000.0);
    const auto seconds = args.doubleOption ("seconds", 10.0, 0.01, 3600.0);
    juce::AudioBuffer<float> audio;
    juce::String source = "noise";

    if (const auto input = args.option ("input"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*input);
        auto data = readAudioFile (file);
        // The file's own rate replaces --rate. This must come before the length is worked out:
        // --seconds 2 with a 44100 Hz file means 88200 samples.
        rate = data.sampleRate;
        // Only an explicit --seconds loops or cuts the file. Without it the whole file is used
        // once, and the 10-second default applies to noise alone.
        audio = args.option ("seconds").has_value() ? looped (data.samples, (int)(seconds * rate))
                                                    : std::move (data.samples);
        source = file.getFileName();
    }
    else
    {
        // With the defaults this is 10 x 48000 = 480000 samples in each of 2 channels.
        audio = noise (args.intOption ("channels", 2, 1, 64), (int)(seconds * rate));
    }

    // At least one full block is needed. For example, --seconds 0.01 at 48000 Hz gives 480
    // samples, which is refused with the default block of 512.
    if (audio.getNumSamples() < blockSize)
        throw HostError ("the audio is shorter than one block");

    PluginHost host;
    auto plugin = host.load (pluginArgument (args), args.option ("select").value_or (""), rate, blockSize,
                             audio.getNumChannels());
    const auto settings = applySettings (args, *plugin);
    useChannelCount (*plugin, audio.getNumChannels());
    const auto result = benchmarkPlugin (*plugin, audio, rate, blockSize);
    // Comes before the printing, so no figures appear for a plug-in that lost its settings.
    expectSettingsHeld (settings);

    std::cout << "Plug-in:         " << plugin->getName() << " ("
              << plugin->getPluginDescription().pluginFormatName << ")\n"
              << "Audio:           " << juce::String (audio.getNumSamples() / rate, 2) << " s of " << source
              << ", " << audio.getNumChannels() << " channels at " << rate << " Hz, blocks of " << blockSize
              << " samples\n"
              << formatBenchResult (result) << std::flush;

    // Uses the same instance after the benchmark, so the settings made above are part of what is
    // measured. The results so far were flushed already and can be read during the wait.
    if (args.option ("idle").has_value())
    {
        const auto idleSeconds = args.doubleOption ("idle", 10.0, 0.1, 3600.0);
        std::cout << "Idle:            "
                  << juce::String (idleCpuPercent (*plugin, rate, blockSize, idleSeconds), 3)
                  << " % of a core over " << idleSeconds << " s, loaded and prepared, nothing processed\n"
                  << std::flush;
    }

    return 0;
}

// Dispatches on the command word; the returned number becomes the exit status.
int run (const CommandLine& args)
{
    const auto command = args.command();

    if (command == "info")
        return runInfo (args);

    // All commands share one list of accepted options, so --json has to be turned away here. The
    // test stands after the info branch, the one command that may use it.
    if (args.flag ("json"))
        throw UsageError ("--json is an option of info only");

    if (command == "render")
        return runRender (args);

    if (command == "bench")
        return runBench (args);

    throw UsageError ("unknown command '" + command + "'");
}
} // namespace

int main (int argc, char* argv[])
{
    // Starts JUCE's message handling and shuts it down at the end of main. It stands outside the
    // try block so that it outlives the host and the plug-in, also when an exception unwinds them.
    const juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        // The first list names the options that take a value, the second the plain flags. A new
        // option must be added here as well as in the usage text.
        const CommandLine args (argc, argv,
                                { "plugin", "select", "block-size", "set", "preset", "seconds", "rate",
                                  "channels", "input", "idle" },
                                { "compensate-latency", "json" });

        // Tested before dispatching, so help needs neither a valid command nor a plug-in.
        if (args.wantsHelp())
        {
            std::cout << usage;
            return 0;
        }

        return run (args);
    }
    catch (const UsageError& e)
    {
        // Errors go to standard error, which keeps them out of JSON or reports redirected from
        // standard output. Status 2 marks a wrong command line, and status 1 below marks work that
        // failed.
        std::cerr << "grux-host: " << e.what() << " (see grux-host --help)\n";
        return 2;
    }
    catch (const HostError& e)
    {
        std::cerr << "grux-host: " << e.what() << "\n";
        return 1;
    }
}
