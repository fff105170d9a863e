#pragma once

// The factory presets: starting points for common jobs, shipped as each
// format's own preset files (VST3 preset files, LV2 presets in the bundle),
// written at build time from this table. Each preset sets every parameter,
// by ID, in the parameter table's order; the checks below hold every value
// to its parameter's range and step, so a preset always loads as written.
// Plain data without JUCE, so that build-time tools can read it.

#include "processor/ParameterTable.h"

#include <array>
#include <cstddef>

struct PresetValue
{
    const char* id;
    float value; // in the parameter's own unit; a choice by index
};

struct FactoryPreset
{
    const char* name;    // what hosts show; also the name of its files
    const char* purpose; // one line: what it is for
    std::array<PresetValue, numParameters> values;
};

namespace factory_presets
{
// The compression characters, by the mode's choice index.
inline constexpr float smooth = 0, punch = 1, destroy = 2;

// clang-format off
inline constexpr std::array all {
    FactoryPreset { "Mix Bus Glue", "Holds a full mix together: gentle two-way compression, a light blend.",
        { { { "amount", 50 }, { "bitcrush", 0 }, { "output", 0 }, { "up", 60 }, { "down", 90 },
            { "lowGain", 0 }, { "midGain", 0 }, { "highGain", 0 },
            { "lowCrossover", 120 }, { "highCrossover", 6200 }, { "mode", smooth } } } },
    FactoryPreset { "Mastering Touch", "A finished mix made a little denser and more even, the tone kept.",
        { { { "amount", 35 }, { "bitcrush", 0 }, { "output", 0 }, { "up", 50 }, { "down", 80 },
            { "lowGain", 0.5f }, { "midGain", 0 }, { "highGain", 0.5f },
            { "lowCrossover", 100 }, { "highCrossover", 7000 }, { "mode", smooth } } } },
    FactoryPreset { "Drum Bus Punch", "Drums with more punch: each hit's attack let through, its body held in check.",
        { { { "amount", 75 }, { "bitcrush", 0 }, { "output", -2 }, { "up", 30 }, { "down", 130 },
            { "lowGain", 1.5f }, { "midGain", 0 }, { "highGain", 1 },
            { "lowCrossover", 140 }, { "highCrossover", 5000 }, { "mode", punch } } } },
    FactoryPreset { "Parallel Drum Squash", "Heavily squashed drums blended under the dry kit for weight.",
        { { { "amount", 40 }, { "bitcrush", 0 }, { "output", -3 }, { "up", 40 }, { "down", 200 },
            { "lowGain", 2 }, { "midGain", 0 }, { "highGain", 2 },
            { "lowCrossover", 110 }, { "highCrossover", 6000 }, { "mode", destroy } } } },
    FactoryPreset { "Vocal Presence", "A sung or spoken voice brought forward: steadier, clearer, less boomy.",
        { { { "amount", 65 }, { "bitcrush", 0 }, { "output", 0 }, { "up", 90 }, { "down", 90 },
            { "lowGain", -2 }, { "midGain", 1.5f }, { "highGain", 2 },
            { "lowCrossover", 220 }, { "highCrossover", 5500 }, { "mode", smooth } } } },
    FactoryPreset { "Podcast Voice Leveller", "Quiet and loud speakers evened out, rumble and hiss kept down.",
        { { { "amount", 100 }, { "bitcrush", 0 }, { "output", 3 }, { "up", 100 }, { "down", 200 },
            { "lowGain", -4 }, { "midGain", 0 }, { "highGain", -1 },
            { "lowCrossover", 160 }, { "highCrossover", 6500 }, { "mode", punch } } } },
    FactoryPreset { "Bass Tightening", "A bass line made even: notes at one level, the sub held steady.",
        { { { "amount", 80 }, { "bitcrush", 0 }, { "output", 2 }, { "up", 60 }, { "down", 150 },
            { "lowGain", 0 }, { "midGain", 1 }, { "highGain", -2 },
            { "lowCrossover", 90 }, { "highCrossover", 2500 }, { "mode", punch } } } },
    FactoryPreset { "Acoustic Sparkle", "Acoustic instruments opened up: the top lifted, the body smoothed.",
        { { { "amount", 55 }, { "bitcrush", 0 }, { "output", -1 }, { "up", 60 }, { "down", 80 },
            { "lowGain", -1.5f }, { "midGain", 0 }, { "highGain", 2 },
            { "lowCrossover", 180 }, { "highCrossover", 8000 }, { "mode", smooth } } } },
    FactoryPreset { "Quiet Detail Lift", "Upward compression only: soft passages and tails raised, peaks untouched.",
        { { { "amount", 70 }, { "bitcrush", 0 }, { "output", 0 }, { "up", 150 }, { "down", 0 },
            { "lowGain", 0 }, { "midGain", 0 }, { "highGain", 0 },
            { "lowCrossover", 120 }, { "highCrossover", 6200 }, { "mode", smooth } } } },
    FactoryPreset { "Peak Tamer", "Fast downward compression only: loud hits pulled down, the quiet left alone.",
        { { { "amount", 70 }, { "bitcrush", 0 }, { "output", 0 }, { "up", 0 }, { "down", 100 },
            { "lowGain", 0 }, { "midGain", 0 }, { "highGain", 0 },
            { "lowCrossover", 120 }, { "highCrossover", 6200 }, { "mode", destroy } } } },
    FactoryPreset { "Lo-Fi Crush", "Dusty, narrow and crunchy: four-bit crushing over a dulled, squeezed signal.",
        { { { "amount", 100 }, { "bitcrush", 65 }, { "output", 0 }, { "up", 40 }, { "down", 120 },
            { "lowGain", -3 }, { "midGain", 1 }, { "highGain", -6 },
            { "lowCrossover", 200 }, { "highCrossover", 3500 }, { "mode", punch } } } },
    FactoryPreset { "Total Destruction", "Every stage hard at once, crushed and pumping: an effect, not a fix.",
        { { { "amount", 100 }, { "bitcrush", 35 }, { "output", -6 }, { "up", 40 }, { "down", 200 },
            { "lowGain", 3 }, { "midGain", 0 }, { "highGain", 3 },
            { "lowCrossover", 150 }, { "highCrossover", 4000 }, { "mode", destroy } } } },
};
// clang-format on

namespace checks
{
    constexpr bool sameText (const char* a, const char* b) noexcept
    {
        while (*a != 0 && *a == *b)
            ++a, ++b;

        return *a == *b;
    }

    /** A value the parameter holds exactly as written: in its range, on its step. */
    constexpr bool isAValueOf (const ParameterDefinition& definition, float value) noexcept
    {
        if (value < definition.minimum || value > definition.maximum)
            return false;

        const auto steps = (double)(value - definition.minimum) / (double)definition.step;
        const auto nearest = (double)(long long)(steps + 0.5);
        return steps - nearest < 1.0e-3 && nearest - steps < 1.0e-3;
    }

    /** Hosts show the name and the files are named after it: printable ASCII
        that every file system takes, no leading or trailing space. */
    constexpr bool isAFileName (const char* name) noexcept
    {
        if (*name == 0 || *name == ' ')
            return false;

        char last = 0;

        for (; *name != 0; last = *name++)
        {
            const auto c = *name;

            if (c < ' ' || c > '~' || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                c == '<' || c == '>' || c == '|')
                return false;
        }

        return last != ' ' && last != '.';
    }

    constexpr bool everyPresetIsWellFormed() noexcept
    {
        for (std::size_t p = 0; p < all.size(); ++p)
        {
            if (!isAFileName (all[p].name))
                return false;

            for (std::size_t other = 0; other < p; ++other)
                if (sameText (all[p].name, all[other].name))
                    return false;

            for (std::size_t i = 0; i < numParameters; ++i)
            {
                const auto& definition = *parameter_table::inOrder[i];

                if (!sameText (all[p].values[i].id, definition.id) ||
                    !isAValueOf (definition, all[p].values[i].value))
                    return false;
            }
        }

        return true;
    }

    static_assert (everyPresetIsWellFormed(),
                   "each preset has a unique name fit for a file, and sets every parameter in order, "
                   "by its ID, to a value in its range and on its step");
} // namespace checks
} // namespace factory_presets
