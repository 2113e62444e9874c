#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gw::ui
{
/** Hands a key the window has no use for on to the host, as a key pressed in the host's own
    window around ours: on X11 a press and a release sent to the window that holds the plug-in's
    (suil, which embeds an LV2's window, passes such keys on to the host's window; in Ardour the
    plug-in window hands them to its editor, where Space starts the transport). False when there is no host window to give it to (the editor is
    its own window, or the platform gives a plug-in no way). */
bool passKeyToHost (juce::Component& editor, const juce::KeyPress& key);
} // namespace gw::ui
