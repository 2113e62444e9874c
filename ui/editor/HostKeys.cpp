// Needs X's own declarations, which JUCE gives only to a file that asks before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/editor/HostKeys.h"

namespace gw::ui
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The X key symbol of a JUCE key: JUCE keeps a function key's symbol in its low byte. */
KeySym keySymbolOf (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    constexpr int extended = 0x10000000;
    if ((code & extended) != 0 || code < 0x20)
        return (KeySym) (0xff00 | (code & 0xff));
    const auto c = key.getTextCharacter();
    const auto symbol = c >= 0x20 && c < 0x100 ? (int) c : code;
    return (KeySym) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) symbol);
}

unsigned int stateOf (const juce::ModifierKeys& m)
{
    return (m.isShiftDown() ? ShiftMask : 0u) | (m.isCtrlDown() ? ControlMask : 0u) | (m.isAltDown() ? Mod1Mask : 0u);
}
} // namespace
#endif

bool passKeyToHost (juce::Component& editor, const juce::KeyPress& key)
{
#if JUCE_LINUX || JUCE_BSD
    auto* top = editor.getTopLevelComponent();
    if (top == nullptr || top == &editor)
        return false;
    auto* peer = top->getPeer();
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windows == nullptr || windows->getDisplay() == nullptr)
        return false;

    auto* display = windows->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    const auto ours = (::Window) peer->getNativeHandle();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x11->xQueryTree (display, ours, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        x11->xFree (children);
    const auto keycode = x11->xKeysymToKeycode (display, keySymbolOf (key));
    if (parent == 0 || parent == root || keycode == 0)
        return false;

    XKeyEvent event {};
    event.display = display;
    event.window = parent;
    event.root = root;
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = keycode;
    event.state = stateOf (key.getModifiers());
    // X's event types for a key going down and up (JUCE's headers take the names KeyPress for
    // their own class).
    constexpr int keyDown = 2, keyUp = 3;
    for (const int type : { keyDown, keyUp })
    {
        event.type = type;
        XEvent e {};
        e.xkey = event;
        // Propagated: the window holding ours need not take keys itself (Ardour's socket for a
        // VST3 does not, suil's does); X hands the key to the nearest one around it that does.
        x11->xSendEvent (display, parent, True, type == keyDown ? KeyPressMask : KeyReleaseMask, &e);
    }
    x11->xFlush (display);
    return true;
#else
    juce::ignoreUnused (editor, key);
    return false;
#endif
}
} // namespace gw::ui
