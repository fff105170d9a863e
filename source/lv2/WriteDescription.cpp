// Writes the LV2 bundle's description into a folder, at build time:
//
//   grux_lv2_description FOLDER BINARY VERSION
//
// VERSION is the project's (major.minor.micro). Each file appears only once
// it is complete.

#include "Lv2Description.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
bool writeFile (const std::string& path, const std::string& text)
{
    // The text goes to a name such as "manifest.ttl.partial" first. The inner scope closes that
    // stream before the rename, so buffered text is out and the file is no longer open.
    const auto partial = path + ".partial";
    {
        std::ofstream out (partial, std::ios::binary);
        out << text;

        if (!out.flush())
            return false;
    }

    return std::rename (partial.c_str(), path.c_str()) == 0;
}

bool parseVersion (const std::string& text, lv2_description::Version& version)
{
    int major = 0;
    char end = 0;

    // The trailing %c catches leftovers: "1.2.3" converts three fields and passes, "1.2.3b"
    // converts four and "1.2" two, so both fail.
    if (std::sscanf (text.c_str(), "%d.%d.%d%c", &major, &version.minor, &version.micro, &end) != 3)
        return false;

    version.full = text;
    // %d also takes a minus sign, so "1.-2.3" gets this far and is refused here.
    return major >= 0 && version.minor >= 0 && version.micro >= 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: grux_lv2_description FOLDER BINARY VERSION\n";
        return 2;
    }

    const std::string folder = argv[1], binary = argv[2];
    lv2_description::Version version;

    if (!parseVersion (argv[3], version))
    {
        std::cerr << "grux_lv2_description: '" << argv[3] << "' is not a version of the form 1.2.3\n";
        return 2;
    }

    // All four texts are built before the first file is written.
    const std::pair<const char*, std::string> files[] = {
        { "manifest.ttl", lv2_description::manifest (binary) },
        { "plugins.ttl", lv2_description::plugins (version) },
        { "editor.ttl", lv2_description::editor() },
        { "presets.ttl", lv2_description::presets() },
    };

    // The first failure ends the run with 1, and files already renamed stay in the folder; bad
    // arguments give 2 instead.
    for (const auto& [name, text] : files)
    {
        if (!writeFile (folder + "/" + name, text))
        {
            std::cerr << "grux_lv2_description: cannot write " << folder << "/" << name << "\n";
            return 1;
        }
    }

    return 0;
}
