#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** True for the press that asks for a context menu (a right-click, or a
    control-click on a Mac). Such presses open the host's menu and never edit. */
bool isContextMenuClick (const juce::MouseEvent& event) noexcept;

/** Opens the host's own menu for a parameter (automation lanes, MIDI learn
    and the like) at the mouse, when the host offers one. A host without menus,
    or a control outside an editor, makes this do nothing. */
void showHostMenuForParameter (juce::Component& control, const juce::AudioProcessorParameter& parameter);
