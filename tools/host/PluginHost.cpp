#include "PluginHost.h"

#include "HostError.h"

#include <GruxIdentity.h>

#include <cstdlib>
#include <optional>

namespace
{
/** Sets an environment variable for the lifetime of the object. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToSet, const juce::String& value)
        : name (nameToSet)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);

        set (value.toRawUTF8());
    }

    ~ScopedEnvironmentVariable() { set (previous.has_value() ? previous->toRawUTF8() : nullptr); }

private:
    void set (const char* value)
    {
#if JUCE_WINDOWS
        _putenv_s (name, value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
#endif
    }

    const char* name;
    std::optional<juce::String> previous;
};

/** JUCE's Windows VST3 hosting loads the module file inside a bundle, not the
    bundle folder around it. */
juce::File vst3ModuleToLoad (const juce::File& bundle)
{
#if JUCE_WINDOWS
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents")
            .getChildFile (JUCE_64BIT ? "x86_64-win" : "x86-win")
            .getChildFile (bundle.getFileName());
#endif
    return bundle;
}

juce::String describe (const juce::PluginDescription& d)
{
    return "\"" + d.name + "\" (" + d.fileOrIdentifier + ")";
}

/** Plug-ins of an LV2 bundle that were already known from the standard
    folders do not show up as new; their URIs are found in the bundle's
    manifest instead. */
juce::StringArray urisNamedInManifest (const juce::File& bundle, const juce::StringArray& knownUris)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    juce::StringArray result;

    for (const auto& uri : knownUris)
        if (manifest.contains ("<" + uri + ">"))
            result.add (uri);

    return result;
}
} // namespace

PluginHost::PluginHost()
{
    workFolder.getFile().createDirectory();
}

PluginHost::~PluginHost()
{
    lv2.reset();
    // Removes the links, never what they point to.
    workFolder.getFile().deleteRecursively (false);
}

bool PluginHost::isLv2Bundle (const juce::File& bundle)
{
    return bundle.hasFileExtension ("lv2");
}

bool PluginHost::isVst3Bundle (const juce::File& bundle)
{
    return bundle.hasFileExtension ("vst3");
}

juce::AudioPluginFormat& PluginHost::lv2Format()
{
#if !JUCE_PLUGINHOST_LV2
    throw HostError ("this build of grux-host loads VST3 plug-ins only");
#else
    if (lv2 == nullptr)
    {
        // JUCE's LV2 hosting reads every bundle in the standard folders when it
        // starts. Hiding the user's ~/.lv2 keeps an installed copy of a
        // plug-in from shadowing the bundle that was asked for.
        const auto home = workFolder.getFile().getChildFile ("home");
        home.createDirectory();
        const ScopedEnvironmentVariable isolatedHome ("HOME", home.getFullPathName());
        lv2 = std::make_unique<juce::LV2PluginFormat>();
    }

    return *lv2;
#endif
}

bool PluginHost::looksLikeUri (const juce::String& text)
{
    return text.matchesWildcard ("http://*", true) || text.matchesWildcard ("https://*", true) ||
           text.matchesWildcard ("urn:*", true);
}

juce::OwnedArray<juce::PluginDescription> PluginHost::findPlugins (const juce::String& plugin)
{
    juce::OwnedArray<juce::PluginDescription> result;

    if (looksLikeUri (plugin))
    {
        lv2Format().findAllTypesForFile (result, plugin);

        if (result.isEmpty())
            throw HostError ("no installed LV2 plug-in has the URI '" + plugin + "'");

        return result;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (plugin);

    if (!bundle.exists())
        throw HostError ("no plug-in at '" + bundle.getFullPathName() + "'");

    findInBundle (result, bundle);

    if (result.isEmpty())
        throw HostError ("'" + bundle.getFullPathName() + "' holds no plug-in this host can load");

    return result;
}

void PluginHost::findInBundle (juce::OwnedArray<juce::PluginDescription>& result, const juce::File& bundle)
{
    if (isVst3Bundle (bundle))
        vst3.findAllTypesForFile (result, vst3ModuleToLoad (bundle).getFullPathName());
    else if (isLv2Bundle (bundle))
        findInLv2Bundle (result, bundle);
    else
        throw HostError ("'" + bundle.getFullPathName() +
                         "' is not a plug-in bundle (expected a .vst3 or .lv2 path, or an LV2 URI)");
}

void PluginHost::findInLv2Bundle (juce::OwnedArray<juce::PluginDescription>& result, const juce::File& bundle)
{
    auto& format = lv2Format();

    // Load just this bundle, through a private folder holding a link to it.
    const auto known = format.searchPathsForPlugins ({}, false, false);
    const auto folder =
        workFolder.getFile().getChildFile ("links").getChildFile (juce::String (++linkedBundles));
    folder.createDirectory();

    if (!bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true))
        throw HostError ("cannot read the LV2 bundle '" + bundle.getFullPathName() + "'");

    const auto all =
        format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);

    juce::StringArray uris;

    for (const auto& uri : all)
        if (!known.contains (uri))
            uris.add (uri);

    if (uris.isEmpty())
        uris = urisNamedInManifest (bundle, all);

    for (const auto& uri : uris)
        format.findAllTypesForFile (result, uri);
}

std::unique_ptr<juce::AudioPluginInstance>
PluginHost::createInstance (const juce::PluginDescription& description, double sampleRate, int blockSize)
{
    auto& format = description.pluginFormatName == vst3.getName()
                       ? static_cast<juce::AudioPluginFormat&> (vst3)
                       : lv2Format();
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot create " + describe (description) + ": " + error);

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const juce::String& plugin,
                                                             const juce::String& selector, double sampleRate,
                                                             int blockSize, int channels)
{
    auto candidates = findPlugins (plugin);
    juce::Array<juce::PluginDescription*> matches;

    for (auto* d : candidates)
        if (selector.isEmpty() || d->name.containsIgnoreCase (selector) ||
            d->fileOrIdentifier.contains (selector))
            matches.add (d);

    if (matches.isEmpty())
        throw HostError ("no plug-in matching '" + selector + "' in '" + plugin + "'");

    if (matches.size() > 1)
    {
        // An exact name or identifier settles it, and so does the channel
        // count when only one of them has it (an LV2 bundle with a mono and
        // a stereo plug-in); otherwise the user has to choose.
        for (auto* d : matches)
            if (d->name.equalsIgnoreCase (selector) || d->fileOrIdentifier == selector)
                return createInstance (*d, sampleRate, blockSize);

        juce::Array<juce::PluginDescription*> withChannels;

        for (auto* d : matches)
            if (d->numInputChannels == channels && d->numOutputChannels == channels)
                withChannels.add (d);

        if (withChannels.size() == 1)
            return createInstance (*withChannels.getFirst(), sampleRate, blockSize);

        juce::StringArray names;

        for (auto* d : matches)
            names.add (describe (*d));

        throw HostError ("'" + plugin + "' holds several plug-ins; choose one with --select: " +
                         names.joinIntoString (", "));
    }

    return createInstance (*matches.getFirst(), sampleRate, blockSize);
}

juce::File defaultPluginBundle()
{
    // This build's own bundle, then the user's and the system's VST3 folders
    // in the order hosts search them: a release installed from a package
    // is found where the package put it.
#if JUCE_WINDOWS
    const auto user = juce::File::getSpecialLocation (juce::File::windowsLocalAppData)
                          .getChildFile ("Programs/Common/VST3/" GRUX_BUNDLE_NAME ".vst3");
    const juce::File candidates[] {
        juce::File (GRUX_BUILT_VST3),
        user,
        juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
            .getChildFile ("Common Files/VST3/" GRUX_BUNDLE_NAME ".vst3"),
    };
#else
    const auto user = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (".vst3/" GRUX_BUNDLE_NAME ".vst3");
    const juce::File candidates[] { juce::File (GRUX_BUILT_VST3), user,
                                    juce::File ("/usr/local/lib/vst3/" GRUX_BUNDLE_NAME ".vst3"),
                                    juce::File ("/usr/lib/vst3/" GRUX_BUNDLE_NAME ".vst3") };
#endif

    for (const auto& candidate : candidates)
        if (candidate.exists())
            return candidate;

    return user;
}
