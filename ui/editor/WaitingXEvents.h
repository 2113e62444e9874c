#pragma once

#include <juce_events/juce_events.h>

namespace gw::ui
{
/** Hands on the X events that wait in the X connection's own queue, where the message loop does
    not look. On Linux JUCE handles the window's X events only when the connection's socket has
    something to read; but some of its calls made outside that handler (the check for finished
    shared-memory paints, which runs after every repaint) read whatever the server has sent into
    the queue. A click that arrives just then waits there until the server sends something more,
    which for a pointer at rest over an idle window is never: the click is lost. Every few
    milliseconds this looks at the queue (no request to the server) and, when it holds events,
    runs JUCE's own handler for them. Does nothing where there is no X display. */
class WaitingXEventsPump : private juce::Timer
{
public:
    WaitingXEventsPump();
    ~WaitingXEventsPump() override;

    /** Runs the handler when events wait; true when it did. */
    static bool deliverWaitingEvents();

private:
    void timerCallback() override;
};
} // namespace gw::ui
