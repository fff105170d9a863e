#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A VST3 preset file (.vstpreset) for a hosted plug-in, read and checked
    before anything is applied. */
struct Vst3Preset
{
    juce::String path;
    juce::String classId;   // whose preset it is: the component's class ID
    juce::MemoryBlock data; // the whole file, as checked
};

/** Reads and checks a preset file: that it is a whole, undamaged preset file
    with a component state, meant for this plug-in (a hosted VST3 whose
    component has its class ID), and, for a preset of the project's own
    plug-in, that the component state is one of its state blocks. Throws
    HostError, saying why, otherwise; nothing has been applied then. */
Vst3Preset readVst3PresetFor (juce::AudioPluginInstance& plugin, const juce::File& file);

/** Applies a checked preset through the VST3 interfaces, as hosts load
    presets: the component state to the component and the edit controller,
    then the controller's own state. Throws HostError if the plug-in refuses. */
void applyVst3Preset (juce::AudioPluginInstance& plugin, const Vst3Preset& preset);
