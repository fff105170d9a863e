#pragma once

// The plug-in's state through LV2's state extension: the same state block as
// the VST3 saves, kept as text in JUCE's base64 form under one key, as the
// first LV2 builds kept it, so that their projects reopen.

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

class ControlPorts;
class GruxProcessor;

class Lv2State
{
public:
    /** Without a URID map the host can neither save nor restore. */
    explicit Lv2State (const LV2_URID_Map* map);

    /** Saves what the processor runs with, the ports' latest values
        included. May run while audio runs. */
    LV2_State_Status save (GruxProcessor& processor, const ControlPorts& ports,
                           LV2_State_Store_Function store, LV2_State_Handle handle) const;

    /** Restores a saved block; a missing, foreign or damaged one changes
        nothing. Never while audio runs. */
    LV2_State_Status restore (GruxProcessor& processor, ControlPorts& ports,
                              LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) const;

private:
    LV2_URID blockKey = 0, stringType = 0;
};
