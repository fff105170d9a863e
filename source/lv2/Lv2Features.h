#pragma once

// What a host hands a plug-in or its editor when it makes one, read the way
// hosts really send it: every feature optional, options of the integer and
// number types (and sizes) hosts use.

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <optional>
#include <string>

/** The data of the feature with this URI, or nullptr. */
const void* findFeature (const LV2_Feature* const* features, const char* uri) noexcept;

/** The options a host passes, by key. */
class HostOptions
{
public:
    HostOptions (const LV2_Feature* const* features, const LV2_URID_Map* map) noexcept;

    /** A whole number: an atom:Int of 4 bytes, or of 8 as some hosts send it,
        or an atom:Long. */
    std::optional<long long> integer (const char* key) const noexcept;

    /** A number: atom:Float or atom:Double, or any of the integer types. */
    std::optional<double> number (const char* key) const noexcept;

private:
    const LV2_Options_Option* find (const char* key) const noexcept;

    const LV2_Options_Option* options = nullptr;
    const LV2_URID_Map* map = nullptr;
    LV2_URID intType = 0, longType = 0, floatType = 0, doubleType = 0;
};

/** Writes to the host's log when it has one, to the standard error otherwise. */
class HostLog
{
public:
    HostLog (const LV2_Feature* const* features, const LV2_URID_Map* map) noexcept;

    void error (const std::string& message) const noexcept;

private:
    const LV2_Log_Log* log = nullptr;
    LV2_URID errorType = 0;
};
