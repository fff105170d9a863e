// Projects saved by an earlier version open for ever: each committed state
// block loads to exactly the values it was saved with and sounds as it did.
// A change that breaks an old project fails here.

#include "SavedProjects.h"

#include <gtest/gtest.h>

namespace
{
const auto folder = juce::File (GRUX_TEST_DATA).getChildFile ("saved-projects");
}

TEST (SavedProjects, LoadToTheSameValuesAndSoundTheSame)
{
    const auto expectations = saved_projects::readExpectations (folder.getChildFile ("expected.txt"));
    ASSERT_EQ (expectations.size(), 4u);

    for (const auto& expected : expectations)
    {
        SCOPED_TRACE (expected.name);
        juce::MemoryBlock block;
        ASSERT_TRUE (folder.getChildFile (expected.name + ".state").loadFileAsData (block));

        GruxProcessor processor;
        processor.setStateInformation (block.getData(), (int)block.getSize());
        EXPECT_EQ (valuesOf (processor), expected.values);

        // Loudness to a ten-thousandth (a thousandth of a dB): any change of
        // what a setting does is far larger, a different rounding far smaller.
        const auto loudness = saved_projects::renderLoudness (processor);
        ASSERT_EQ (loudness.size(), expected.loudness.size());

        for (size_t w = 0; w < loudness.size(); ++w)
            EXPECT_NEAR (loudness[w], expected.loudness[w], 1.0e-4f * expected.loudness[w] + 1.0e-7f)
                << "window " << w;
    }
}
