#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// Defined by JUCE's Linux message loop: dispatches one pending message, or returns false at
// once when none is pending and the argument is true.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace host
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void pumpMessages (double milliseconds)
{
    const double deadline = nowMs() + milliseconds;
    for (;;)
    {
        // A bounded number per round, so a message that posts another cannot hold us forever.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        const double left = deadline - nowMs();
        if (left <= 0.0)
            return;
        juce::Thread::sleep (left >= 1.0 ? 1 : 0);
    }
}
} // namespace host
