#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gw::ui
{
/** Tells the host's embedding that the window's least, largest and preferred size are now
    `width` x `height` (the editor's own size): on X11 the size hints of the window that holds the
    editor. suil's X11 wrapper, which embeds an LV2's window in a GTK host, takes them for the
    least size it allows and the size it prefers; without them it keeps the larger size a window
    once asked for as its least and the size it opened at as the one it prefers ("natural size must
    be >= min size"), and puts a smaller window back at the larger size. Does nothing where the editor is its own window or the platform has no such hints. */
void announceSizeToHost (juce::Component& editor, int width, int height);
} // namespace gw::ui
