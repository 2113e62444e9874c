#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gw::ui
{
/** Hands a key the window has no use for on to the host, as a key pressed in the host's own
    window around ours: on X11 a press and a release sent to the window that holds the plug-in's
    (suil's for an LV2, which passes such keys on to the host's window; the host's own for a
    VST3), going on to the nearest window around it that takes keys. In Ardour the plug-in
    window hands them to its editor, where Space starts the transport. False when there is no
    host window to give it to (the editor is its own window, or the platform gives a plug-in no
    way). */
bool passKeyToHost (juce::Component& editor, const juce::KeyPress& key);
} // namespace gw::ui
