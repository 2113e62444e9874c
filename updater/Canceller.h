#pragma once

#include "Updater.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace fernwick
{
/** The process-wide watchdog thread "Fernwick update cancel". It cancels an open stream whose
    deadline has passed (a server that stops sending) and the stream of an engine whose window
    was closed. It polls every 50 ms while any engine has a stream registered, and once a second
    otherwise. Lock order: its own lock may be held while a Core's lock is taken, never the
    reverse. */
class Canceller : public juce::Thread, public juce::DeletedAtShutdown
{
public:
    Canceller();

    /** Stops the thread (waiting at most 3000 ms) and forgets the single instance. */
    ~Canceller() override;

    void run() override;

    /** Watches the Core's stream deadline from now on. Duplicates are allowed. */
    void watch (const std::shared_ptr<Updater::Core>& core);

    /** Cancels the Core's open stream at the next round, which starts at once. */
    void cancelSoon (std::shared_ptr<Updater::Core> core);

    /** How many Cores are watched now, and how many rounds the loop has run (for checking
        that an idle watchdog stays quiet). */
    int getNumWatched() const;
    juce::uint64 getNumRounds() const noexcept { return rounds.load(); }

    JUCE_DECLARE_SINGLETON (Canceller, false)

private:
    void cancelPending();
    void cancelOverdue();
    void pruneWatched();

    juce::CriticalSection lock;
    std::vector<std::shared_ptr<Updater::Core>> pendingCancels;
    std::vector<std::weak_ptr<Updater::Core>> watched;
    juce::WaitableEvent wakeEvent;
    std::atomic<juce::uint64> rounds { 0 };
};

/** Cancels the Core's open stream, if there is one, under the Core's lock. */
void cancelActiveStream (Updater::Core& core);
} // namespace fernwick
