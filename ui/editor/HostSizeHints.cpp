// Needs X's own declarations, which JUCE gives only to a file that asks before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/editor/HostSizeHints.h"

#include <cmath>

namespace gw::ui
{
void announceSizeToHost (juce::Component& editor, int width, int height)
{
#if JUCE_LINUX || JUCE_BSD
    auto* top = editor.getTopLevelComponent();
    if (top == nullptr || top == &editor)
        return;
    auto* peer = top->getPeer();
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windows == nullptr || windows->getDisplay() == nullptr)
        return;

    // The size the window around the editor takes for it, in the display's own pixels.
    const auto area = top->getLocalArea (&editor, juce::Rectangle<int> (width, height));
    const auto factor = peer->getPlatformScaleFactor();
    const int w = std::max (1, (int) std::lround (area.getWidth() * factor));
    const int h = std::max (1, (int) std::lround (area.getHeight() * factor));

    auto* display = windows->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x11->xAllocSizeHints();
    if (hints == nullptr)
        return;
    // suil takes the least size for the least it allows and the base size for the size it
    // prefers (without one, the size the window opened at, which would stay under a larger least).
    hints->flags = PMinSize | PMaxSize | PBaseSize;
    hints->base_width = w;
    hints->base_height = h;
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
    x11->xSetWMNormalHints (display, (::Window) peer->getNativeHandle(), hints);
    x11->xFree (hints);
    // The host reads the hints through its own connection: they must be on the server before
    // the window asks for the size.
    x11->xSync (display, False);
#else
    juce::ignoreUnused (editor, width, height);
#endif
}
} // namespace gw::ui
