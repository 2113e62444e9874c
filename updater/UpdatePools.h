#pragma once

#include "WorkerPool.h"

#include <juce_events/juce_events.h>

namespace fernwick
{
/** The updater's two process-wide worker pools, shared by every window and plug-in instance of
    the process and created on first use: two threads for network work (a feed check and an
    install of different windows can run side by side) and one thread for the update state
    file, whose jobs therefore run one after another in queue order. */
class SharedPool : public juce::DeletedAtShutdown
{
public:
    SharedPool();

    /** At shutdown: queued jobs are dropped without running; running network jobs are asked to
        exit; each pool waits at most 2000 ms for its running jobs. */
    ~SharedPool() override;

    WorkerPool updatesPool { "Fernwick updates", 2 };
    WorkerPool statePool { "Fernwick update state", 1 };

    JUCE_DECLARE_SINGLETON (SharedPool, false)
};

/** Queues a job on the network pool; dropped without running when the pools are unavailable. */
void runOnPool (WorkerPool::Job job);

/** Queues a job on the state-file pool; dropped without running when it is unavailable. */
void runOnStateQueue (WorkerPool::Job job);
} // namespace fernwick
