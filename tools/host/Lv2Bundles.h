#pragma once

#include <juce_core/juce_core.h>

/** Where LV2 plug-ins are found, the way lilv-based hosts find them: the
    folders of LV2_PATH when it is set, otherwise the user's ~/.lv2 and then
    the system's folders, the first folder that has a plug-in winning. */
namespace lv2_bundles
{
/** The folders searched, in order, with "~" and variables left for lilv to
    expand. */
juce::String searchPath();

/** The same folders, expanded, for messages. */
juce::StringArray searchFolders();

/** The bundle in which the first folder of the search path that has the
    plug-in `uri` declares it, or a default File when none does. */
juce::File findBundleOf (const juce::String& uri);

/** The URIs of the plug-ins that `bundle`'s manifest declares. */
juce::StringArray pluginsIn (const juce::File& bundle);
} // namespace lv2_bundles
