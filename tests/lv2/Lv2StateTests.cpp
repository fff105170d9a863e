// The LV2 plug-in's state as LV2 hosts save and restore it: into another
// instance, from a project saved by version 1.0.0, and the factory presets
// for both plug-ins.

#include "Lv2TestSetup.h"
#include "presets/FactoryPresets.h"

#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>

#include <unistd.h>

TEST (Lv2State, ASavedStateRestoresIntoAnotherInstance)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (2, 6000, 25, 0.6f);
    const auto folder =
        std::filesystem::temp_directory_path() / ("grux-lv2-state-test-" + std::to_string (::getpid()));

    // A host may save right after setting the ports, before any block has
    // run (JUCE's LV2 hosting does so whenever it prepares): the state must
    // hold the values set, since a restored state wins over the values the
    // ports hold when it is restored (here, by a host that sets its ports
    // first).
    for (const auto savedBeforeRunning : { false, true })
    {
        std::filesystem::remove_all (folder);
        auto original = instance (host);
        apply (*original, busy);
        const auto expected =
            savedBeforeRunning ? std::vector<std::vector<float>> {} : original->process (input, 512);
        auto* saved = original->saveState (folder.string());
        ASSERT_NE (saved, nullptr);

        auto restored = instance (host);
        apply (*restored, busy);
        restored->restoreState (saved);
        lilv_state_free (saved);

        for (const auto& [symbol, value] : busy)
            EXPECT_EQ (restored->get (symbol), value) << symbol;

        EXPECT_EQ (restored->process (input, 512),
                   savedBeforeRunning ? original->process (input, 512) : expected)
            << "saved before running: " << savedBeforeRunning;
    }

    std::filesystem::remove_all (folder);
}

TEST (Lv2State, AProjectSavedWithVersion1_0_0ReopensWithItsValues)
{
    // The values the fixture holds (see its README).
    const Settings saved {
        { "amount", 55.5f },        { "bitcrush", 12.0f },        { "output", -4.5f },  { "up", 150.0f },
        { "down", 60.0f },          { "lowGain", 3.0f },          { "midGain", -2.5f }, { "highGain", 6.0f },
        { "lowCrossover", 209.7f }, { "highCrossover", 4807.0f }, { "mode", 2.0f }
    };

    Lv2TestHost host (GRUX_TEST_LV2);
    const auto stateFile = std::string (GRUX_TEST_DATA) + "/lv2-state-1.0.0/state.ttl";
    auto* state = lilv_state_new_from_file (host.getWorld(),
                                            const_cast<LV2_URID_Map*> (host.getUrids().mapFeatureData()),
                                            nullptr, stateFile.c_str());
    ASSERT_NE (state, nullptr);

    // Version 1.0.0 had no control ports to save: the host leaves them at
    // their defaults, and the restored state must win over them.
    auto reopened = instance (host);
    reopened->restoreState (state);
    lilv_state_free (state);

    const auto input = noise (2, 6000, 26, 0.6f);
    EXPECT_EQ (reopened->process (input, 512), throughVst3 (input, saved, rate));
}

TEST (Lv2Presets, EachIsListedForBothPluginsAndRestoresExactlyItsValues)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    auto* world = host.getWorld();
    auto* map = const_cast<LV2_URID_Map*> (host.getUrids().mapFeatureData());
    auto* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    const auto input = noise (2, 6000, 27, 0.6f);

    for (const auto& uri : { stereoUri, monoUri })
    {
        // The presets a host lists for the plug-in, by label.
        std::map<std::string, std::string> presets;
        auto* related = lilv_plugin_get_related (host.plugin (uri), presetClass);

        LILV_FOREACH (nodes, i, related)
        {
            const auto* preset = lilv_nodes_get (related, i);
            lilv_world_load_resource (world, preset);
            auto* labels = lilv_world_find_nodes (world, preset, label, nullptr);

            if (lilv_nodes_size (labels) == 1)
                presets[lilv_node_as_string (lilv_nodes_get_first (labels))] = lilv_node_as_uri (preset);

            lilv_nodes_free (labels);
        }

        lilv_nodes_free (related);
        EXPECT_EQ (presets.size(), factory_presets::all.size()) << uri;

        for (const auto& preset : factory_presets::all)
        {
            SCOPED_TRACE (uri + ": " + preset.name);
            ASSERT_EQ (presets.count (preset.name), 1u);
            auto* node = lilv_new_uri (world, presets[preset.name].c_str());
            auto* state = lilv_state_new_from_world (world, map, node);
            lilv_node_free (node);
            ASSERT_NE (state, nullptr);

            auto loaded = instance (host, uri);
            apply (*loaded, busy);
            loaded->restoreState (state);
            lilv_state_free (state);

            Settings values;

            for (const auto& [id, value] : preset.values)
            {
                EXPECT_EQ (loaded->get (id), value) << id;
                values.emplace_back (id, value);
            }

            // ...and the plug-in plays them, as if the host had set each port.
            if (uri == stereoUri)
            {
                auto direct = instance (host, uri);
                apply (*direct, std::as_const (values));
                EXPECT_EQ (loaded->process (input, 512), direct->process (input, 512));
            }
        }
    }

    lilv_node_free (label);
    lilv_node_free (presetClass);
}
