#pragma once

#include "engine/EngineSettings.h"

/** The parameters' defaults, as the engine receives them. */
inline EngineSettings defaultSettings()
{
    return { 70.0f, 0.0f, 0.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 120.0f, 6200.0f, 1.0f };
}

/** Settings under which the engine only delays: no blend, no crusher, unity output. */
inline EngineSettings dryOnlySettings()
{
    auto s = defaultSettings();
    s.amount = 0.0f;
    return s;
}
