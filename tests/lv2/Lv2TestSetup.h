/*
 * Creates ready-to-run instances and puts settings on them for the LV2 tests. A test usually
 * builds an instance, applies settings by port symbol, runs audio through it and then measures the
 * result. Failures to instantiate or unknown symbols throw, which ends the test at its cause.
 */
#pragma once

// What the LV2 plug-in tests share: the two plug-ins' URIs, the rate and
// options an ordinary host instantiates them with, a busy set of settings
// and small measures of the audio that comes out.

#include "Lv2TestHost.h"
#include "Vst3Reference.h"

#include <GruxIdentity.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

inline const std::string stereoUri = GRUX_LV2_URI;
inline const std::string monoUri = GRUX_LV2_MONO_URI;
inline constexpr uint32_t rate = 48000;
inline constexpr int latency = 256;

inline const Settings busy {
    { "amount", 85.0f },        { "bitcrush", 30.0f },        { "output", -3.5f },  { "up", 150.0f },
    { "down", 40.0f },          { "lowGain", 4.0f },          { "midGain", -2.0f }, { "highGain", 6.5f },
    { "lowCrossover", 333.3f }, { "highCrossover", 8000.0f }, { "mode", 2.0f }
};

// Never returns null, unlike create(), so tests can use the result unchecked. The host must
// outlive it.
inline std::unique_ptr<Lv2TestInstance> instance (Lv2TestHost& host, const std::string& uri = stereoUri)
{
    auto created =
        Lv2TestInstance::create (host, uri, rate,
                                 { HostOption::int32 (LV2_BUF_SIZE__maxBlockLength, 4096),
                                   HostOption::int32 (LV2_BUF_SIZE__minBlockLength, 1),
                                   HostOption::float32 (LV2_PARAMETERS__sampleRate, (float)rate) });

    if (created == nullptr)
        throw std::runtime_error ("the plug-in refused to instantiate");

    return created;
}

inline void apply (Lv2TestInstance& plugin, const Settings& settings)
{
    for (const auto& [symbol, value] : settings)
        plugin.set (symbol, value);
}

// Needed beside peak(), which does not notice NaN.
inline bool allFinite (const Audio& audio)
{
    for (const auto& channel : audio)
        for (const auto sample : channel)
            if (!std::isfinite (sample))
                return false;

    return true;
}

// Skips the first `from` samples of each channel; shorter channels add nothing. A NaN loses the
// comparison in std::max and is passed over.
inline float peak (const Audio& audio, size_t from = 0)
{
    float largest = 0.0f;

    for (const auto& channel : audio)
        for (size_t i = from; i < channel.size(); ++i)
            largest = std::max (largest, std::abs (channel[i]));

    return largest;
}
