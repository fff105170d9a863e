// The LV2 plug-in's state as LV2 hosts save and restore it: into another
// instance, from a project saved by version 1.0.0, and the factory presets
// for both plug-ins.

#include "Lv2TestSetup.h"
#include "presets/FactoryPresets.h"

#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include <unistd.h>

namespace
{
std::string textOf (const Lv2TestInstance::StateProperty& property)
{
    return { property.value.begin(), property.value.end() };
}

/** A state block in JUCE's XML block form ("VC2!", the text's length, the
    text, a zero byte), as text in JUCE's base64 form: its size, a dot, and
    six bits a digit, taken from the lowest bit up. */
std::string juceBase64Block (const std::string& xml)
{
    std::vector<uint8_t> block { 'V', 'C', '2', '!' };

    for (int i = 0; i < 4; ++i)
        block.push_back ((uint8_t)(xml.size() >> (8 * i)));

    block.insert (block.end(), xml.begin(), xml.end());
    block.push_back (0);

    static constexpr char digits[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto bit = [&block] (size_t i) { return i / 8 < block.size() ? (block[i / 8] >> (i % 8)) & 1 : 0; };
    auto text = std::to_string (block.size()) + ".";

    for (size_t first = 0; first < block.size() * 8; first += 6)
    {
        int value = 0;

        for (int b = 0; b < 6; ++b)
            value |= bit (first + (size_t)b) << b;

        text += digits[value];
    }

    return text;
}

std::vector<char> fileInTestData (const std::string& name)
{
    std::ifstream file (std::string (GRUX_TEST_DATA) + "/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
}
} // namespace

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

TEST (Lv2State, PortsConnectedOnlyAfterARestoreKeepTheRestoredValues)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (2, 6000, 30, 0.6f);
    const auto folder =
        std::filesystem::temp_directory_path() / ("grux-lv2-late-ports-test-" + std::to_string (::getpid()));
    auto original = instance (host);
    apply (*original, busy);
    auto* saved = original->saveState (folder.string());
    ASSERT_NE (saved, nullptr);

    // A host that restores the session before it connects the control
    // ports, and then connects them holding its own defaults.
    auto restored = instance (host);

    for (const auto& [symbol, value] : busy)
        restored->disconnect (symbol);

    restored->restoreState (saved);
    lilv_state_free (saved);
    std::filesystem::remove_all (folder);

    for (const auto& port : host.ports (stereoUri))
    {
        if (std::find_if (busy.begin(), busy.end(), [&] (const auto& s) { return s.first == port.symbol; }) !=
            busy.end())
        {
            restored->set (port.symbol, port.defaultValue);
            restored->reconnect (port.symbol);
        }
    }

    EXPECT_EQ (restored->process (input, 512), original->process (input, 512));

    // From then on, a port the host changes takes effect.
    restored->set ("amount", 0.0f);
    original->set ("amount", 0.0f);
    EXPECT_EQ (restored->process (input, 512), original->process (input, 512));
}

TEST (Lv2State, IsSavedAsOnePortableString)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    auto plugin = instance (host);
    apply (*plugin, busy);
    const auto saved = plugin->saveProperties();

    // Portable: hosts copy it between machines and into shared presets.
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].type, host.getUrids().map (LV2_ATOM__String));
    EXPECT_EQ (saved[0].flags, (uint32_t)(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
    ASSERT_FALSE (saved[0].value.empty());
    EXPECT_EQ (saved[0].value.back(), '\0');
}

TEST (Lv2State, ADamagedStateIsRefusedAndChangesNothing)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    auto donor = instance (host);
    apply (*donor, busy);
    const auto good = donor->saveProperties().at (0);

    // The block as text in JUCE's base64 form: its size in bytes, a dot, the digits.
    const std::string text (good.value.data());
    const auto digits = text.substr (text.find ('.'));
    const auto size = std::stoll (text.substr (0, text.find ('.')));
    const auto withText = [&good] (const std::string& replacement)
    {
        auto property = good;
        property.value.assign (replacement.begin(), replacement.end());
        property.value.push_back ('\0');
        return property;
    };
    auto asChunk = good;
    asChunk.type = host.getUrids().map (LV2_ATOM__Chunk);

    const struct
    {
        const char* damage;
        Lv2TestInstance::StateProperty property;
    } cases[] = {
        { "a size that claims more than its digits hold", withText (std::to_string (size + 64) + digits) },
        { "a size that claims 4 GB", withText ("4294967396" + digits) },
        { "no size", withText (digits.substr (1)) },
        { "the block under another type", asChunk },
        { "found by fuzzing: text that is not UTF-8 (JUCE read past it)",
          [&]
          {
              auto property = good;
              property.value = fileInTestData ("damaged-states/lv2-string-ff-dot.txt");
              return property;
          }() },
        { "longer text that is not UTF-8 (JUCE wrote past it)",
          withText (std::string (300, '\xff') + digits) },
        // Each parameter took the first value, a save after the host moved it
        // kept the second, and the session reopened with that.
        { "a block naming a parameter twice",
          withText (juceBase64Block ("<GRUX_STATE><PARAM id=\"amount\" value=\"10.0\"/>"
                                     "<PARAM id=\"amount\" value=\"90.0\"/></GRUX_STATE>")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.damage);
        auto plugin = instance (host);
        const auto before = plugin->saveProperties();
        EXPECT_NE (plugin->restoreProperties ({ c.property }), LV2_STATE_SUCCESS);
        EXPECT_EQ (textOf (plugin->saveProperties().at (0)), textOf (before.at (0)));
    }

    // ...where the undamaged block restores, also written as the test writes it.
    auto plugin = instance (host);
    EXPECT_EQ (plugin->restoreProperties ({ good }), LV2_STATE_SUCCESS);
    EXPECT_EQ (textOf (plugin->saveProperties().at (0)), textOf (good));
    EXPECT_EQ (plugin->restoreProperties ({ withText (
                   juceBase64Block ("<GRUX_STATE><PARAM id=\"amount\" value=\"10.0\"/></GRUX_STATE>")) }),
               LV2_STATE_SUCCESS);
    auto reference = instance (host);
    reference->set ("amount", 10.0f);
    const auto input = noise (2, 4000, 31, 0.6f);
    EXPECT_EQ (plugin->process (input, 512), reference->process (input, 512));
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
