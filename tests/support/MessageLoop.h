#pragma once

// The message loop stepped by hand, for tests that wait on timers, async updates or events a
// background thread posts. (Plug-in builds of JUCE have no runDispatchLoopUntil, and modal loops
// are off.) Message thread only.

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of the Linux message loop: dispatches one pending message, or returns
// false at once when none is pending and the argument is true.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace gwtest
{
/** Runs the message loop for a while, delivering whatever arrives. */
inline void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Runs the message loop until the condition holds or timeoutMs passed; true when it held. */
template <typename Condition>
bool runMessagesUntil (Condition condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        runMessages (5);
    }
    return true;
}
} // namespace gwtest
