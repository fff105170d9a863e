#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/** What a Windows module (a PE file: DLL, EXE, .vst3) declares about itself,
    read from the file's bytes without loading it, so that the module built
    here can be checked on any machine. */
struct WindowsModuleFile
{
    /** Every exported function: its name, or "#N" for one exported only by ordinal N. */
    std::vector<std::string> exports;

    /** The fixed part of the version resource: major, minor, patch, build. */
    std::array<uint16_t, 4> fileVersion {}, productVersion {};

    /** The version resource's string tables by their block name (language
        and code page in hex, "040904e4"), each key to its value (UTF-8). */
    std::map<std::string, std::map<std::string, std::string>> versionStrings;

    /** The (language, code page) pairs the resource says it is written in. */
    std::vector<std::pair<uint16_t, uint16_t>> translations;

    bool hasVersionResource = false;
};

struct WindowsModuleError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Reads a module's exports and version resource from its bytes. Throws
    WindowsModuleError when the bytes are not a well-formed PE module. */
WindowsModuleFile readWindowsModule (const std::vector<uint8_t>& bytes);
