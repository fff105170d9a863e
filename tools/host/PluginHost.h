#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

/** Loads VST3 and LV2 plug-ins from their bundles the way a DAW does: through
    the module's exported entry points, with JUCE's own hosting classes.

    Instances it creates must be destroyed before the host.
*/
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    /** Every plug-in class that `plugin` names: a .vst3 or .lv2 bundle path
        (relative to the working folder or absolute), or an LV2 plug-in URI.
        Throws HostError when there is none. */
    juce::OwnedArray<juce::PluginDescription> findPlugins (const juce::String& plugin);

    /** Creates an instance of the one plug-in that `plugin` names, or of the
        one whose name or identifier contains `selector` when it names several,
        or else of the one of them with `channels` inputs and outputs. */
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& plugin, const juce::String& selector,
                                                     double sampleRate, int blockSize, int channels = 2);
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                               double sampleRate, int blockSize);

    static bool isLv2Bundle (const juce::File& bundle);
    static bool isVst3Bundle (const juce::File& bundle);

    static bool looksLikeUri (const juce::String& text);

private:
    void findInBundle (juce::OwnedArray<juce::PluginDescription>& result, const juce::File& bundle);
    void findInLv2Bundle (juce::OwnedArray<juce::PluginDescription>& result, const juce::File& bundle);
    juce::AudioPluginFormat& lv2FormatFor (const juce::File& bundle);
    juce::AudioPluginFormat& formatOf (const juce::PluginDescription& description);

    // A private folder holding the homes through which single LV2 bundles
    // are loaded.
    juce::TemporaryFile workFolder;
    juce::VST3PluginFormat vst3;
    // One LV2 hosting per bundle loaded, and the one that loaded each plug-in
    // URI (the latest, when two bundles have the same plug-in).
    juce::OwnedArray<juce::AudioPluginFormat> lv2;
    std::map<juce::String, juce::AudioPluginFormat*> lv2FormatOfBundle;
    std::map<juce::String, juce::AudioPluginFormat*> lv2FormatOfPlugin;
};

/** The plug-in the project builds: the VST3 in the build folder, or else an
    installed copy in the user's or the system's VST3 folder. */
juce::File defaultPluginBundle();
