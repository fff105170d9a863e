// The engine's output is the same bits as the renders kept from an earlier
// build (tests/data/engine-renders), on every instruction set this
// processor has: bursts, mono and stereo, several sample rates, blocks of
// random sizes, every parameter automated, crossover sweeps and damaged
// input. The path test compares the paths with each other; only this one
// sees a change that all of them share.

#include "EngineRenders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const engine_renders::Expected& expected()
{
    static const auto data =
        engine_renders::readExpected (juce::File (GRUX_TEST_DATA).getChildFile ("engine-renders"));
    return data;
}

/** The first stretch whose hash differs, or -1. */
int firstDifferentStretch (const std::vector<uint64_t>& hashes, const std::vector<uint64_t>& expectedHashes)
{
    for (size_t i = 0; i < std::max (hashes.size(), expectedHashes.size()); ++i)
        if (i >= hashes.size() || i >= expectedHashes.size() || hashes[i] != expectedHashes[i])
            return (int)i;

    return -1;
}
} // namespace

TEST (KeptRenders, EveryPathRendersTheKeptBits)
{
    ASSERT_EQ (expected().hashes.size(), engine_renders::scenarios().size());

    for (const auto path : { SimdPath::plain, SimdPath::fourLanes, SimdPath::avx2 })
    {
        if (!isAvailable (path))
            continue;

        SCOPED_TRACE (nameOf (path));

        for (size_t s = 0; s < engine_renders::scenarios().size(); ++s)
        {
            const auto& scenario = engine_renders::scenarios()[s];
            SCOPED_TRACE (scenario.name);
            const auto samples = engine_renders::render (scenario, path);
            EXPECT_EQ (firstDifferentStretch (engine_renders::stretchHashes (scenario, samples),
                                              expected().hashes.at (scenario.name)),
                       -1)
                << "(stretches of " << engine_renders::framesPerHash << " frames)";

            if (s != (size_t)engine_renders::keptScenario)
                continue;

            // Where the kept samples differ, the first difference in full.
            const auto kept = engine_renders::keptSamples (scenario, samples);
            ASSERT_EQ (kept.size(), expected().kept.size());

            for (size_t i = 0; i < kept.size(); ++i)
                if (std::memcmp (&kept[i], &expected().kept[i], sizeof (float)) != 0)
                {
                    ADD_FAILURE() << "kept sample " << i << " is " << kept[i] << ", was "
                                  << expected().kept[i];
                    break;
                }
        }
    }
}
