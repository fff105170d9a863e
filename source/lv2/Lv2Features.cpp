/*
 * Looks up host features by URI and builds two readers on that lookup: one for the options array,
 * one for the log. Both keep the host's own pointers instead of copies, so they must not outlive
 * the feature data. Both also need the URID map, which turns URIs into the numbers that options
 * and log types are compared by.
 */
#include "Lv2Features.h"

#include <GruxIdentity.h>
#include <lv2/atom/atom.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

const void* findFeature (const LV2_Feature* const* features, const char* uri) noexcept
{
    if (features == nullptr)
        return nullptr;

    // The list ends at a null pointer and the first match wins. A feature present with null data
    // looks the same as an absent one.
    for (auto* const* feature = features; *feature != nullptr; ++feature)
        if ((*feature)->URI != nullptr && std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;

    return nullptr;
}

HostOptions::HostOptions (const LV2_Feature* const* features, const LV2_URID_Map* mapToUse) noexcept
    : options (static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options)))
    , map (mapToUse)
{
    // The type URIDs then stay 0, and find() returns nullptr, so both readers give nullopt.
    if (map == nullptr)
        return;

    intType = map->map (map->handle, LV2_ATOM__Int);
    longType = map->map (map->handle, LV2_ATOM__Long);
    floatType = map->map (map->handle, LV2_ATOM__Float);
    doubleType = map->map (map->handle, LV2_ATOM__Double);
}

const LV2_Options_Option* HostOptions::find (const char* key) const noexcept
{
    if (options == nullptr || map == nullptr)
        return nullptr;

    const auto urid = map->map (map->handle, key);

    // The array ends at an entry with key 0 and a null value.
    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
        if (option->key == urid && option->value != nullptr)
            return option;

    return nullptr;
}

std::optional<long long> HostOptions::integer (const char* key) const noexcept
{
    const auto* option = find (key);

    if (option == nullptr || (option->type != intType && option->type != longType))
        return std::nullopt;

    // The size decides how many bytes are read, whichever integer type is declared: an atom:Int of
    // size 8 is read as 64 bits.
    if (option->size == sizeof (int32_t))
    {
        int32_t value;
        std::memcpy (&value, option->value, sizeof (value));
        return value;
    }

    if (option->size == sizeof (int64_t))
    {
        int64_t value;
        std::memcpy (&value, option->value, sizeof (value));
        return value;
    }

    return std::nullopt;
}

std::optional<double> HostOptions::number (const char* key) const noexcept
{
    if (const auto whole = integer (key))
        return (double)*whole;

    const auto* option = find (key);

    if (option != nullptr && option->type == floatType && option->size == sizeof (float))
    {
        float value;
        std::memcpy (&value, option->value, sizeof (value));
        return value;
    }

    if (option != nullptr && option->type == doubleType && option->size == sizeof (double))
    {
        double value;
        std::memcpy (&value, option->value, sizeof (value));
        return value;
    }

    return std::nullopt;
}

HostLog::HostLog (const LV2_Feature* const* features, const LV2_URID_Map* map) noexcept
    : log (static_cast<const LV2_Log_Log*> (findFeature (features, LV2_LOG__log)))
{
    if (log != nullptr && map != nullptr)
        errorType = map->map (map->handle, LV2_LOG__Error);
    else
        log = nullptr;
}

void HostLog::error (const std::string& message) const noexcept
{
    // The message is an argument, not part of the format, so a percent sign in it prints
    // literally.
    if (log != nullptr)
        log->printf (log->handle, errorType, GRUX_PRODUCT ": %s\n", message.c_str());
    else
        std::fprintf (stderr, GRUX_PRODUCT ": %s\n", message.c_str());
}
