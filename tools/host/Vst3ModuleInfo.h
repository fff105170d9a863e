#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** What a VST3 module's factory tells a host before any plug-in is created:
    read straight from the module through its exported entry points. */
struct Vst3ModuleInfo
{
    struct ClassInfo
    {
        std::array<uint8_t, 16> classId {};
        int32_t cardinality = 0;
        juce::String category, name, subCategories, vendor, version, sdkVersion;
        uint32_t classFlags = 0;
    };

    juce::File binary;
    juce::StringArray exportedEntryPoints;
    juce::String vendor, url, email;
    int32_t factoryFlags = 0;
    std::vector<ClassInfo> classes;
};

/** Loads the module inside a .vst3 bundle, reads its factory, and unloads it.
    Throws HostError if the bundle holds no loadable VST3 module. */
Vst3ModuleInfo readVst3ModuleInfo (const juce::File& bundle);

/** Where the module binary sits inside a .vst3 bundle on this platform; a
    file is taken as the binary itself. */
juce::File vst3ModuleBinary (const juce::File& bundle);

/** The platform's module entry call, and its exit call at the end of the
    scope, as hosts make them around everything else. Notes which of the
    three entry points the module exports. Throws HostError if the entry
    call fails. */
class Vst3ModuleSession
{
public:
    Vst3ModuleSession (juce::DynamicLibrary& library, juce::StringArray& exportedEntryPoints);
    ~Vst3ModuleSession();

    Vst3ModuleSession (const Vst3ModuleSession&) = delete;
    Vst3ModuleSession& operator= (const Vst3ModuleSession&) = delete;

private:
    juce::DynamicLibrary& library;
    const char* exitName = nullptr;
    bool entered = false;
};

/** The 32 hex digits of a class ID, in byte order. */
juce::String classIdToString (const std::array<uint8_t, 16>& classId);
