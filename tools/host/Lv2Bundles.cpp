#include "Lv2Bundles.h"

#include <cstdlib>
#include <memory>

#if JUCE_PLUGINHOST_LV2
// The lilv that JUCE's LV2 hosting compiles in: the same reader of bundles
// that then loads the plug-in.
#include <lilv/lilv.h>
#endif

namespace lv2_bundles
{
namespace
{
    /** The folders lilv-based hosts on Debian search when LV2_PATH is unset:
        the user's, the architecture's, then the system's and the local ones. */
    juce::StringArray defaultFolders()
    {
        juce::StringArray folders { "~/.lv2" };
#ifdef GRUX_MULTIARCH_LIBRARY_FOLDER
        folders.add (GRUX_MULTIARCH_LIBRARY_FOLDER "/lv2");
#endif
        folders.addArray ({ "/usr/lib/lv2", "/usr/local/lib/lv2" });
        return folders;
    }

    juce::String expandHome (const juce::String& folder)
    {
        if (folder == "~" || folder.startsWith ("~/"))
            if (const auto* home = std::getenv ("HOME"))
                return juce::String (home) + folder.substring (1);

        return folder;
    }

#if JUCE_PLUGINHOST_LV2
    struct WorldDeleter
    {
        void operator() (LilvWorld* world) const { lilv_world_free (world); }
    };
    using World = std::unique_ptr<LilvWorld, WorldDeleter>;

    struct NodeDeleter
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;

    /** Reads a bundle's manifest into the world (nothing more: lilv reads the
        rest of a plug-in's description when it is asked for). */
    void loadBundle (LilvWorld& world, const juce::File& bundle)
    {
        const auto path = juce::File::addTrailingSeparator (bundle.getFullPathName());
        const Node uri { lilv_new_file_uri (&world, nullptr, path.toRawUTF8()) };
        lilv_world_load_bundle (&world, uri.get());
    }

    juce::File bundleOf (const LilvPlugin& plugin)
    {
        const auto* uri = lilv_node_as_uri (lilv_plugin_get_bundle_uri (&plugin));
        char* path = lilv_file_uri_parse (uri, nullptr);

        if (path == nullptr)
            return {};

        const juce::File bundle (juce::String::fromUTF8 (path));
        lilv_free (path);
        return bundle;
    }

    /** The bundles in a folder, in the order of their names. */
    juce::Array<juce::File> bundlesIn (const juce::File& folder)
    {
        auto bundles = folder.findChildFiles (juce::File::findDirectories, false);
        bundles.sort();
        return bundles;
    }
#endif
} // namespace

juce::String searchPath()
{
    if (const auto* path = std::getenv ("LV2_PATH"); path != nullptr && *path != 0)
        return juce::String::fromUTF8 (path);

    return defaultFolders().joinIntoString (":");
}

juce::StringArray searchFolders()
{
    auto folders = juce::StringArray::fromTokens (searchPath(), ":", {});
    folders.removeEmptyStrings();

    for (auto& folder : folders)
        folder = expandHome (folder);

    return folders;
}

juce::File findBundleOf (const juce::String& uri)
{
#if JUCE_PLUGINHOST_LV2
    const World world { lilv_world_new() };
    const Node plugin { lilv_new_uri (world.get(), uri.toRawUTF8()) };

    // Folder by folder, so that the first one that has the plug-in wins
    // without reading the others.
    for (const auto& folder : searchFolders())
    {
        for (const auto& bundle : bundlesIn (juce::File::getCurrentWorkingDirectory().getChildFile (folder)))
            loadBundle (*world, bundle);

        if (const auto* found =
                lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), plugin.get()))
            return bundleOf (*found);
    }
#else
    juce::ignoreUnused (uri);
#endif
    return {};
}

juce::StringArray pluginsIn (const juce::File& bundle)
{
    juce::StringArray uris;
#if JUCE_PLUGINHOST_LV2
    const World world { lilv_world_new() };
    loadBundle (*world, bundle);
    const auto* plugins = lilv_world_get_all_plugins (world.get());

    LILV_FOREACH (plugins, i, plugins)
    uris.add (
        juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, i)))));
#else
    juce::ignoreUnused (bundle);
#endif
    return uris;
}
} // namespace lv2_bundles
