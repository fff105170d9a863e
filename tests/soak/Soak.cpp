// grux_soak: hours of a host's worst habits, faster than real time. Loads the
// built VST3 through its entry points and feeds it audio at random levels
// (with the odd sample that is not a number), in blocks of random size, at
// random sample rates, while every parameter and the bypass move at random.
// Every output sample must be finite and within what the settings allow, and
// the process must not keep taking memory.
//
//   grux_soak [--minutes M] [--seed S] [--plugin PATH]
//
// M is minutes of audio (default 60). Exit status 0 when every check held,
// 1 when one failed (the first failure is printed), 2 for a usage error.

#include "PluginHost.h"
#include "ResidentMemory.h"

#include <cmath>
#include <deque>
#include <iostream>

namespace
{
const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0, 1234.5678 };
constexpr int maxBlockSize = 4096;

struct Options
{
    double minutes = 60.0;
    int seed = 1;
    juce::String plugin = GRUX_SOAK_VST3;
};

Options parse (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (i + 1 >= argc)
            throw std::invalid_argument ("'" + arg.toStdString() + "' needs a value");

        const juce::String value (argv[++i]);

        if (arg == "--minutes" && value.getDoubleValue() > 0.0)
            options.minutes = value.getDoubleValue();
        else if (arg == "--seed")
            options.seed = value.getIntValue();
        else if (arg == "--plugin")
            options.plugin = value;
        else
            throw std::invalid_argument ("unknown or bad option '" + arg.toStdString() + " " +
                                         value.toStdString() + "'");
    }

    return options;
}

/** The settings that bound the output: the most the upward compression
    (30 dB at most in any mode, times "up"), a band gain and the output gain
    can add, in dB. Normalised values of linear ranges. */
struct Limits
{
    float boostDb = 0.0f, bandGainDb = -12.0f, outputDb = -24.0f;

    static Limits of (juce::AudioPluginInstance& plugin, bool bypassed)
    {
        const auto& p = plugin.getParameters();
        Limits l;
        l.boostDb = 30.0f * 2.0f * p[3]->getValue();
        l.bandGainDb = std::max ({ p[5]->getValue(), p[6]->getValue(), p[7]->getValue() }) * 24.0f - 12.0f;
        // Bypass runs the output at unity gain.
        l.outputDb =
            bypassed ? std::max (0.0f, p[2]->getValue() * 48.0f - 24.0f) : p[2]->getValue() * 48.0f - 24.0f;
        return l;
    }

    Limits widest (const Limits& other) const
    {
        return { std::max (boostDb, other.boostDb), std::max (bandGainDb, other.bandGainDb),
                 std::max (outputDb, other.outputDb) };
    }

    /** The largest output an input of this peak can make: the dry signal
        plus three bands, each at most four times the input's peak (the sum
        of the largest band filter's taps' magnitudes), changed by at most
        their largest gain (or taken away entirely), plus the crusher's
        rounding (half a step of 4 bits), times the output gain. */
    float largestOutput (float inputPeak) const
    {
        const auto gain = [] (float dB) { return std::pow (10.0f, dB / 20.0f); };
        const auto bandChange = gain (boostDb + std::max (bandGainDb, 0.0f)) + 1.0f;
        return (inputPeak * (1.0f + 3.0f * 4.0f * bandChange) + 0.0625f) * gain (outputDb) + 1.0e-6f;
    }
};

class Soak
{
public:
    Soak (const Options& o)
        : options (o)
        , random (o.seed)
    {
    }

    int run()
    {
        PluginHost host;
        auto plugin = host.load (options.plugin, {}, 44100.0, maxBlockSize);
        juce::AudioBuffer<float> block (2, maxBlockSize);
        juce::MidiBuffer midi;

        const auto totalSeconds = options.minutes * 60.0;
        double seconds = 0.0, nextRateChange = 0.0, nextSegment = 0.0, rate = 44100.0;
        float level = 0.1f, previousLevel = 0.1f;
        struct Recent
        {
            double end; // of the block, in seconds of audio
            Limits limits;
        };
        std::deque<Recent> recent;
        long memoryAfterWarmUp = 0;
        bool bypassed = false;

        while (seconds < totalSeconds)
        {
            if (seconds >= nextRateChange)
            {
                rate = sampleRates[random.nextInt ((int)std::size (sampleRates))];
                plugin->prepareToPlay (rate, maxBlockSize);
                recent.clear(); // preparing starts afresh
                nextRateChange = seconds + 5.0 + random.nextDouble() * 20.0;
            }

            if (seconds >= nextSegment)
            {
                previousLevel = level;
                level = random.nextInt (8) == 0
                            ? 0.0f
                            : std::pow (10.0f, (random.nextFloat() * 96.0f - 90.0f) / 20.0f);
                nextSegment = seconds + 0.5 + random.nextDouble() * 3.0;
            }

            moveEverything (*plugin, bypassed);
            const auto limits = Limits::of (*plugin, bypassed);

            const auto length =
                random.nextInt (8) == 0 ? random.nextInt (8) : 1 + random.nextInt (maxBlockSize);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, length);
            fill (view, level);
            plugin->processBlock (view, midi);

            // What this block may reach: the loudest input and the widest
            // settings of the last tenth of a second (the ramps take 30 ms,
            // the filters remember 513 samples).
            recent.push_back ({ seconds + length / rate, limits });
            while (recent.front().end < seconds - 0.1)
                recent.pop_front();
            auto widest = limits;
            for (const auto& r : recent)
                widest = widest.widest (r.limits);
            const auto bound = widest.largestOutput (std::max (level, previousLevel));

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    if (const auto y = view.getSample (c, i); !std::isfinite (y) || std::abs (y) > bound)
                        return fail ("sample " + juce::String (y) + " (limit " + juce::String (bound) +
                                     ") at " + juce::String (seconds, 3) + " s, " + juce::String (rate) +
                                     " Hz");

            seconds += length / rate;

            if (memoryAfterWarmUp == 0 && seconds > std::min (60.0, totalSeconds * 0.25))
                memoryAfterWarmUp = residentKilobytes();
        }

        const auto growth = residentKilobytes() - memoryAfterWarmUp;
        std::cout << "grux_soak: " << options.minutes << " minutes of audio, seed " << options.seed
                  << ": every sample finite and within its limit; memory grew by " << growth << " kB\n";

        if (growth > 4096)
            return fail ("resident memory grew by " + juce::String (growth) + " kB");

        return 0;
    }

private:
    /** Every parameter somewhere new, and now and then the bypass. */
    void moveEverything (juce::AudioPluginInstance& plugin, bool& bypassed)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter() && random.nextInt (3) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());

        if (auto* bypass = plugin.getBypassParameter(); bypass != nullptr && random.nextInt (50) == 0)
        {
            bypassed = !bypassed;
            bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        }
    }

    /** Noise at the segment's level, now and then with a sample that is not a number. */
    void fill (juce::AudioBuffer<float>& buffer, float level)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));

        if (buffer.getNumSamples() > 0 && random.nextInt (100) == 0)
            buffer.setSample (random.nextInt (2), random.nextInt (buffer.getNumSamples()),
                              random.nextBool() ? std::nanf ("") : std::numeric_limits<float>::infinity());
    }

    static int fail (const juce::String& what)
    {
        std::cerr << "grux_soak: FAILED: " << what << "\n";
        return 1;
    }

    Options options;
    juce::Random random;
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        return Soak (parse (argc, argv)).run();
    }
    catch (const std::invalid_argument& e)
    {
        std::cerr << "grux_soak: " << e.what() << "\n";
        return 2;
    }
    catch (const std::exception& e)
    {
        std::cerr << "grux_soak: " << e.what() << "\n";
        return 1;
    }
}
