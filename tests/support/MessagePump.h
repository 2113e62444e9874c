#pragma once

// Runs the JUCE message loop from a test: plug-in builds of JUCE have no runDispatchLoopUntil,
// so posted clicks, async calls and update events are delivered by dispatching the Linux
// queue directly. Message thread only.

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// Defined by JUCE's Linux message loop: dispatches one pending message, or returns false at
// once when none is pending and the argument is true.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace gwtest
{
/** Runs the message loop until the condition holds or timeoutMs passed; true when it held. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        juce::Thread::sleep (2);
    }
}

/** Runs the message loop for a while, delivering whatever arrives. */
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}
} // namespace gwtest
