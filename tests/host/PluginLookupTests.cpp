// Which plug-in grux-host loads when it is named by a URI or not named at
// all: the folders lilv-based hosts search, in their order; a bundle path
// given always wins over an installed copy; and only a program run from
// its build folder looks for that folder's bundle.

#include "ProgramRun.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
const juce::String uri = GRUX_LV2_URI;
const juce::File builtLv2 { GRUX_TEST_LV2 };
const juce::File builtVst3 { GRUX_TEST_VST3 };

/** Sets an environment variable (or unsets it, given nothing) for the
    programs the test runs, until the end of the scope. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variable, std::optional<juce::String> value)
        : name (variable)
    {
        if (const auto* old = std::getenv (name))
            previous = juce::String (old);

        set (value);
    }

    ~ScopedVariable() { set (previous); }

private:
    void set (const std::optional<juce::String>& value)
    {
        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<juce::String> previous;
};

/** A scratch home with the built LV2 in ~/.lv2, there renamed "OTHER COPY",
    and a folder holding a link to the built bundle as it is. */
struct Folders
{
    Folders()
    {
        home.createDirectory();
        const auto copy = home.getChildFile (".lv2/GRUX.lv2");
        copy.createDirectory();

        for (const auto& file : builtLv2.findChildFiles (juce::File::findFiles, false))
        {
            const auto target = copy.getChildFile (file.getFileName());

            if (file.hasFileExtension ("ttl"))
                target.replaceWithText (
                    file.loadFileAsString().replace ("\"" GRUX_PLUGIN_NAME "\"", "\"" + otherName + "\""));
            else
                file.copyFileTo (target);
        }

        linked.createDirectory();
        builtLv2.createSymbolicLink (linked.getChildFile ("GRUX.lv2"), true);
    }

    ~Folders() { root.getFile().deleteRecursively(); }

    const juce::String otherName = "OTHER COPY";
    juce::TemporaryFile root;
    juce::File home = root.getFile().getChildFile ("home");
    juce::File linked = root.getFile().getChildFile ("linked");
};

/** The name `grux-host info` gives the plug-in, or what went wrong. */
juce::String nameShown (const juce::File& program, const juce::StringArray& arguments)
{
    juce::StringArray command { program.getFullPathName(), "info" };
    command.addArray (arguments);
    const auto run = runProgram (command, 60000);

    for (const auto& line : juce::StringArray::fromLines (run.output))
        if (run.exitCode == 0 && line.startsWith ("Name:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();

    return "exit " + juce::String (run.exitCode) + ": " + run.output.trim();
}
} // namespace

TEST (PluginLookup, AUriIsFoundWhereHostsLookAndABundlePathAlwaysWins)
{
    const Folders folders;
    const juce::File host { GRUX_TEST_HOST_EXE };
    const ScopedVariable home ("HOME", folders.home.getFullPathName());
    const auto userFolder = folders.home.getChildFile (".lv2").getFullPathName();
    const auto linkedFolder = folders.linked.getFullPathName();

    struct Case
    {
        std::optional<juce::String> lv2Path;
        juce::String plugin, expectedName;
    };

    const Case cases[] {
        // The bundle only in ~/.lv2, as the tarball and setup.sh put it.
        { std::nullopt, uri, folders.otherName },
        // LV2_PATH replaces the default folders; its first folder wins.
        { linkedFolder + ":" + userFolder, uri, GRUX_PLUGIN_NAME },
        { userFolder + ":" + linkedFolder, uri, folders.otherName },
        { linkedFolder, uri, GRUX_PLUGIN_NAME },
        // A bundle path wins over the copy in ~/.lv2 and over LV2_PATH.
        { std::nullopt, builtLv2.getFullPathName(), GRUX_PLUGIN_NAME },
        { userFolder, builtLv2.getFullPathName(), GRUX_PLUGIN_NAME },
        { std::nullopt, folders.home.getChildFile (".lv2/GRUX.lv2").getFullPathName(), folders.otherName },
    };

    for (const auto& c : cases)
    {
        const ScopedVariable lv2Path ("LV2_PATH", c.lv2Path);
        EXPECT_EQ (nameShown (host, { "--plugin", c.plugin }), c.expectedName)
            << c.plugin << " with LV2_PATH " << c.lv2Path.value_or ("unset");
    }

    // A URI found nowhere names the folders searched.
    const ScopedVariable lv2Path ("LV2_PATH", linkedFolder);
    const auto missing = nameShown (host, { "--plugin", uri + "-nothing" });
    EXPECT_TRUE (missing.startsWith ("exit 1:")) << missing;
    EXPECT_TRUE (missing.contains (linkedFolder)) << missing;
}

TEST (PluginLookup, OnlyAProgramInItsBuildFolderLooksForTheBuiltBundle)
{
    const Folders folders;
    const ScopedVariable home ("HOME", folders.home.getFullPathName());
    const juce::File built { GRUX_TEST_HOST_EXE };

    // Run from the build folder, with nothing installed: the build's VST3.
    const auto fromBuild = runProgram ({ built.getFullPathName(), "info" }, 60000);
    EXPECT_EQ (fromBuild.exitCode, 0) << fromBuild.output;
    EXPECT_TRUE (fromBuild.output.contains ("Identifier:   " + builtVst3.getFullPathName()))
        << fromBuild.output;

    // A copy elsewhere, as a release installs it, finds only what is
    // installed: nothing, then the user's ~/.vst3.
    const auto copy = folders.root.getFile().getChildFile ("bin/grux-host");
    copy.getParentDirectory().createDirectory();
    ASSERT_TRUE (built.copyFileTo (copy));
    ASSERT_TRUE (copy.setExecutePermission (true));

    const auto nothingInstalled = runProgram ({ copy.getFullPathName(), "info" }, 60000);
    EXPECT_NE (nothingInstalled.exitCode, 0);
    EXPECT_TRUE (nothingInstalled.output.contains (folders.home.getChildFile (".vst3").getFullPathName()))
        << nothingInstalled.output;
    EXPECT_FALSE (nothingInstalled.output.contains (builtVst3.getFullPathName())) << nothingInstalled.output;

    const auto installed = folders.home.getChildFile (".vst3/GRUX.vst3");
    installed.getParentDirectory().createDirectory();
    ASSERT_TRUE (builtVst3.createSymbolicLink (installed, true));
    const auto userCopy = runProgram ({ copy.getFullPathName(), "info" }, 60000);
    EXPECT_EQ (userCopy.exitCode, 0) << userCopy.output;
    EXPECT_TRUE (userCopy.output.contains ("Identifier:   " + installed.getFullPathName()))
        << userCopy.output;
}
