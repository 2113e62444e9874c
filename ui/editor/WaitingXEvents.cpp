// Needs X's own declarations, which JUCE gives only to a file that asks before its first include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/editor/WaitingXEvents.h"

#if JUCE_LINUX || JUCE_BSD
 // The loop's entry that runs the handler registered for a file descriptor: declared by JUCE for
 // its own plug-in wrappers, compiled into every JUCE build on Linux.
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace gw::ui
{
namespace
{
// Often enough that a click is handled before the next one; the check itself costs no request.
constexpr int intervalMs = 10;
} // namespace

WaitingXEventsPump::WaitingXEventsPump()
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (intervalMs);
#endif
}

WaitingXEventsPump::~WaitingXEventsPump()
{
    stopTimer();
}

bool WaitingXEventsPump::deliverWaitingEvents()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    int fd = -1;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (x11->xEventsQueued (display, QueuedAlready) <= 0)
            return false;
        fd = x11->xConnectionNumber (display);
    }
    // The handler takes the lock itself and reads the queue until it is empty.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    return true;
#else
    return false;
#endif
}

void WaitingXEventsPump::timerCallback()
{
    deliverWaitingEvents();
}
} // namespace gw::ui
