#pragma once

// The LV2 bundle's description (its Turtle files), written from the
// parameter table and the port layout at build time.

#include <string>

namespace lv2_description
{
struct Version
{
    int minor = 0, micro = 0; // LV2's own pair: the major version is part of the URI
    std::string full;         // major.minor.micro, as the project states it
};

/** manifest.ttl: what the bundle holds and where each part is described. */
std::string manifest (const std::string& binaryName);

/** The two plug-ins, stereo and mono: ports, class, project, version. */
std::string plugins (const Version& version);

/** The editor: an X11 UI embedded in the host's window. */
std::string editor();

/** The factory presets, for both plug-ins: each preset's port values. */
std::string presets();

/** A factory preset's URI. */
std::string presetUri (const char* presetName);
} // namespace lv2_description
