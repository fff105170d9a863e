#pragma once

// What the built VST3 makes of some audio at some settings: rendered by
// grux-host, the command-line host, as its users run it.

#include "WavFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/** Settings in the parameters' own units, as LV2 ports and --set take them. */
using Settings = std::vector<std::pair<std::string, float>>;

inline Audio noise (int channels, int frames, unsigned seed, float level)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    Audio audio (channels, std::vector<float> (frames));

    for (auto& channel : audio)
        for (auto& sample : channel)
            sample = uniform (generator);

    return audio;
}

inline Audio throughVst3 (const Audio& input, const Settings& settings, uint32_t sampleRate)
{
    // A folder of this process's own: ctest runs several test processes at once.
    static int renders = 0;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("grux-lv2-test-" + std::to_string (::getpid()) + "-" + std::to_string (renders++));
    std::filesystem::create_directories (folder);
    const auto in = (folder / "in.wav").string(), out = (folder / "out.wav").string();
    writeFloatWav (in, input, sampleRate);

    std::string command = std::string ("'") + GRUX_TEST_HOST_EXE + "' render '" + in + "' '" + out +
                          "' --plugin '" + GRUX_TEST_VST3 + "' >'" + (folder / "log").string() + "' 2>&1";

    for (const auto& [id, value] : settings)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.9g", value);
        command += " --set " + id + "=" + text;
    }

    const auto status = std::system (command.c_str());
    const auto result = status == 0 ? readFloatWav (out) : Audio {};
    std::filesystem::remove_all (folder);

    if (status != 0)
        throw std::runtime_error ("grux-host failed: " + command);

    return result;
}
