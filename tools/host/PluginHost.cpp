#include "PluginHost.h"

#include "HostError.h"
#include "Lv2Bundles.h"

#include <GruxIdentity.h>

#include <cstdlib>
#include <optional>

#if !JUCE_WINDOWS
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#if !JUCE_WINDOWS
/** Sends what the process writes to its standard error to nowhere, for the
    lifetime of the object. */
class ScopedSilentStandardError
{
public:
    ScopedSilentStandardError()
    {
        std::fflush (stderr);
        const auto nowhere = open ("/dev/null", O_WRONLY | O_CLOEXEC);

        if (nowhere >= 0 && saved >= 0)
            dup2 (nowhere, STDERR_FILENO);

        if (nowhere >= 0)
            close (nowhere);
    }

    ~ScopedSilentStandardError()
    {
        std::fflush (stderr);

        if (saved >= 0)
        {
            dup2 (saved, STDERR_FILENO);
            close (saved);
        }
    }

private:
    int saved = fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
};
#endif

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
} // namespace

PluginHost::PluginHost()
{
    workFolder.getFile().createDirectory();
}

PluginHost::~PluginHost()
{
    lv2.clear();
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

juce::AudioPluginFormat& PluginHost::lv2FormatFor (const juce::File& bundle)
{
#if !JUCE_PLUGINHOST_LV2
    juce::ignoreUnused (bundle);
    throw HostError ("this build of grux-host loads VST3 plug-ins only");
#else
    // JUCE's LV2 hosting reads ~/.lv2 and then the system's folders when it
    // starts, and of two bundles with the same plug-in it keeps the first.
    // Each bundle gets a hosting of its own whose ~/.lv2 holds just a link
    // to it, so that it always wins over a copy installed elsewhere. (lilv
    // reads the bundle's files lazily, so the link lives as long as the
    // host.)
    const auto path = bundle.getFullPathName();

    if (const auto loaded = lv2FormatOfBundle.find (path); loaded != lv2FormatOfBundle.end())
        return *loaded->second;

    const auto home = workFolder.getFile().getChildFile ("homes").getChildFile (juce::String (lv2.size()));
    const auto folder = home.getChildFile (".lv2");
    folder.createDirectory();

    if (!bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true))
        throw HostError ("cannot read the LV2 bundle '" + bundle.getFullPathName() + "'");

    const ScopedEnvironmentVariable privateHome ("HOME", home.getFullPathName());
    // Every installed copy of the bundle's plug-ins makes lilv warn that it
    // ignores a duplicate, which is the point here.
    const ScopedSilentStandardError quiet;
    return *(lv2FormatOfBundle[path] = lv2.add (std::make_unique<juce::LV2PluginFormat>()));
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
        const auto bundle = lv2_bundles::findBundleOf (plugin);

        if (bundle == juce::File())
            throw HostError ("no installed LV2 plug-in has the URI '" + plugin + "' (searched " +
                             lv2_bundles::searchFolders().joinIntoString (", ") +
                             "; LV2_PATH replaces these folders)");

        juce::OwnedArray<juce::PluginDescription> inBundle;
        findInLv2Bundle (inBundle, bundle);

        for (auto* description : inBundle)
            if (description->fileOrIdentifier == plugin)
                result.add (new juce::PluginDescription (*description));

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
    const auto uris = lv2_bundles::pluginsIn (bundle);

    if (uris.isEmpty())
        return;

    auto& format = lv2FormatFor (bundle);

    for (const auto& uri : uris)
    {
        format.findAllTypesForFile (result, uri);
        lv2FormatOfPlugin[uri] = &format;
    }
}

juce::AudioPluginFormat& PluginHost::formatOf (const juce::PluginDescription& description)
{
    if (description.pluginFormatName == vst3.getName())
        return vst3;

    const auto found = lv2FormatOfPlugin.find (description.fileOrIdentifier);

    if (found == lv2FormatOfPlugin.end())
        throw HostError ("cannot create " + describe (description) +
                         ": its bundle was not loaded by this host");

    return *found->second;
}

std::unique_ptr<juce::AudioPluginInstance>
PluginHost::createInstance (const juce::PluginDescription& description, double sampleRate, int blockSize)
{
    auto& format = formatOf (description);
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

namespace
{
/** The program's own file, links resolved. */
juce::File thisProgram()
{
#if JUCE_LINUX
    return juce::File ("/proc/self/exe").getLinkedTarget();
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}

/** Whether nobody but this user (or the system) can have put files into
    `folder`. */
bool onlyThisUserCanWrite (const juce::File& folder)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (folder);
    return true;
#else
    struct stat info;

    if (stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return (info.st_uid == getuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#endif
}

/** The VST3 of the build tree this program was built in, when it runs from
    there. Found from where the program lies, never by a path compiled in:
    a released copy of the program looks for no build folder at all. */
juce::File bundleOfOwnBuildTree()
{
    const auto programFolder = thisProgram().getParentDirectory();
    const auto buildTree = programFolder.getChildFile (GRUX_BUILD_TREE_FROM_PROGRAM);

    if (!buildTree.getChildFile ("CMakeCache.txt").existsAsFile() || !onlyThisUserCanWrite (buildTree))
        return {};

    return programFolder.getChildFile (GRUX_BUILT_VST3_FROM_PROGRAM);
}
} // namespace

juce::File defaultPluginBundle()
{
    // This build's own bundle, then the user's and the system's VST3 folders
    // in the order hosts search them: a release installed from a package
    // is found where the package put it.
#if JUCE_WINDOWS
    const auto user = juce::File::getSpecialLocation (juce::File::windowsLocalAppData)
                          .getChildFile ("Programs/Common/VST3/" GRUX_BUNDLE_NAME ".vst3");
    const juce::File candidates[] {
        bundleOfOwnBuildTree(),
        user,
        juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
            .getChildFile ("Common Files/VST3/" GRUX_BUNDLE_NAME ".vst3"),
    };
#else
    const auto user = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (".vst3/" GRUX_BUNDLE_NAME ".vst3");
    const juce::File candidates[] { bundleOfOwnBuildTree(), user,
                                    juce::File ("/usr/local/lib/vst3/" GRUX_BUNDLE_NAME ".vst3"),
                                    juce::File ("/usr/lib/vst3/" GRUX_BUNDLE_NAME ".vst3") };
#endif

    for (const auto& candidate : candidates)
        if (candidate != juce::File() && candidate.exists())
            return candidate;

    return user;
}
