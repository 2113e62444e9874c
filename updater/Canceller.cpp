/*
 * Runs one background thread that cancels streams, on request or when their deadline has passed.
 * watch and cancelSoon add a Core to a list and signal the event that run sleeps on; each round
 * then serves requests, overdue deadlines and pruning, in that order. Streams are cancelled from
 * copies of the lists, so the thread's own lock is free meanwhile.
 */
#include "Canceller.h"

#include <algorithm>

namespace fernwick
{
namespace
{
constexpr int busyPollMs = 50;
constexpr int idlePollMs = 1000;
constexpr int stopWaitMs = 3000;

// A deadline of 0 means none is set. For a deadline of 0xFFFFFFF0 and a counter of 0x10 the
// difference is 32, so it has passed.
bool hasPassed (juce::uint32 deadline, juce::uint32 now)
{
    // The counter wraps, so the two are compared as a signed 32-bit difference.
    return deadline != 0 && (juce::int32) (now - deadline) >= 0;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (Canceller)

void cancelActiveStream (Updater::Core& core)
{
    const juce::ScopedLock sl (core.lock);
    if (core.activeStream != nullptr)
        core.activeStream->cancel();
}

Canceller::Canceller() : juce::Thread ("Fernwick update cancel")
{
    startThread();
}

Canceller::~Canceller()
{
    signalThreadShouldExit();
    // Signalled after the exit flag, so a sleeping loop wakes at once and then sees the flag.
    wakeEvent.signal();
    stopThread (stopWaitMs);
    clearSingletonInstance();
}

void Canceller::watch (const std::shared_ptr<Updater::Core>& core)
{
    {
        const juce::ScopedLock sl (lock);
        watched.push_back (core);
    }
    wakeEvent.signal();
}

void Canceller::cancelSoon (std::shared_ptr<Updater::Core> core)
{
    {
        const juce::ScopedLock sl (lock);
        pendingCancels.push_back (std::move (core));
    }
    wakeEvent.signal();
}

int Canceller::getNumWatched() const
{
    const juce::ScopedLock sl (lock);
    return (int) watched.size();
}

void Canceller::run()
{
    while (! threadShouldExit())
    {
        bool idle;
        {
            const juce::ScopedLock sl (lock);
            idle = watched.empty();
        }
        // A signal sent since the check above is not lost: the event stays set until this wait
        // takes it.
        wakeEvent.wait (idle ? idlePollMs : busyPollMs);
        ++rounds;

        cancelPending();
        cancelOverdue();
        pruneWatched();
    }
}

void Canceller::cancelPending()
{
    std::vector<std::shared_ptr<Updater::Core>> taken;
    {
        const juce::ScopedLock sl (lock);
        taken.swap (pendingCancels);
    }
    for (auto& core : taken)
        cancelActiveStream (*core);
}

void Canceller::cancelOverdue()
{
    std::vector<std::weak_ptr<Updater::Core>> copy;
    {
        const juce::ScopedLock sl (lock);
        copy = watched;
    }

    const auto now = juce::Time::getMillisecondCounter();
    for (auto& reference : copy)
    {
        const auto core = reference.lock();
        if (core == nullptr || ! hasPassed (core->watchdogDeadline.load(), now))
            continue;
        // Set before the stream is cancelled, so the reader whose read ends can tell a timeout
        // from a normal end.
        core->timedOut.exchange (true);
        core->watchdogDeadline.exchange (0);
        cancelActiveStream (*core);
    }
}

void Canceller::pruneWatched()
{
    const juce::ScopedLock sl (lock);
    watched.erase (std::remove_if (watched.begin(), watched.end(),
                                   [] (const std::weak_ptr<Updater::Core>& reference)
                                   {
                                       const auto core = reference.lock();
                                       if (core == nullptr)
                                           return true;
                                       // Own lock first, then the Core's, as the lock order
                                       // demands.
                                       const juce::ScopedLock coreLock (core->lock);
                                       return core->activeStream == nullptr && core->watchdogDeadline.load() == 0;
                                   }),
                   watched.end());
}
} // namespace fernwick
