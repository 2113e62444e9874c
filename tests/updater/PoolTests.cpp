// The named worker pools: thread names, queue order, the two-job limit of the network pool and
// what shutting down does to queued and running jobs.
#include "UpdaterTestSupport.h"

#include <atomic>

namespace
{
/** Runs jobs on a pool and waits for them from the test thread. */
struct Gate
{
    // True makes the event stay signalled until it is reset, so one signal lets all waiting jobs
    // through. An automatic event would release one of them.
    juce::WaitableEvent open { true };
    std::atomic<int> running { 0 }, peak { 0 }, finished { 0 };

    // The job holds a pointer to this gate, so the gate must outlive it. The tests wait for their
    // jobs to finish before they return.
    std::function<void()> job()
    {
        return [this] {
            const int now = ++running;
            // Raises peak to now unless another thread has already stored as much. A failed
            // exchange reloads seen: with now 2 and seen 1, a rival's 2 makes seen 2 and the loop
            // ends.
            for (int seen = peak.load(); now > seen && ! peak.compare_exchange_weak (seen, now);)
            {
            }
            // The limit lets a worker go even when a failed test never opens the gate.
            open.wait (5000);
            // Lowered before finished rises, so a test that has seen all jobs finished also finds
            // none running.
            --running;
            ++finished;
        };
    }
};

// Polls every 2 ms without running the message loop. The condition is tested before the limit, so
// one that already holds succeeds even with a time-out of 0. Only the sleeps are counted, which
// makes the limit approximate.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    for (int waited = 0; ! condition(); waited += 2)
    {
        if (waited >= timeoutMs)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}
} // namespace

TEST (Pools, ThreadsCarryTheirNames)
{
    auto* pools = fernwick::SharedPool::getInstance();
    ASSERT_NE (pools, nullptr);
    EXPECT_EQ (pools->updatesPool.getThreadNames(), juce::StringArray ({ "Fernwick updates", "Fernwick updates" }));
    EXPECT_EQ (pools->statePool.getThreadNames(), juce::StringArray ({ "Fernwick update state" }));

    // The name the framework stores for the thread a job runs on (Linux itself keeps only 15
    // characters of it).
    juce::CriticalSection lock;
    juce::StringArray seen;
    juce::WaitableEvent done;
    fernwick::runOnPool ([&] { const juce::ScopedLock sl (lock); seen.add (juce::Thread::getCurrentThread()->getThreadName()); });
    // The inner braces release the lock before the signal, so the woken test thread doesn't have
    // to wait for it.
    fernwick::runOnStateQueue ([&] { { const juce::ScopedLock sl (lock); seen.add (juce::Thread::getCurrentThread()->getThreadName()); } done.signal(); });
    ASSERT_TRUE (done.wait (5000));
    // The signal covers the state job alone. The job on the other pool may still be on its way, so
    // both names are waited for.
    ASSERT_TRUE (waitFor ([&] { const juce::ScopedLock sl (lock); return seen.size() == 2; }));
    // The two pools may finish in either order. Sorted, the state name comes first because a space
    // sorts before "s".
    seen.sort (false);
    EXPECT_EQ (seen, juce::StringArray ({ "Fernwick update state", "Fernwick updates" }));
}

TEST (Pools, StateQueueRunsJobsOneAfterAnotherInOrder)
{
    // Needs no lock as long as the queue runs one job at a time and the test reads it only after
    // the last job's signal.
    std::vector<int> order;
    std::atomic<int> inside { 0 }, overlaps { 0 };
    juce::WaitableEvent done;
    for (int i = 0; i < 50; ++i)
        fernwick::runOnStateQueue ([&, i] {
            if (++inside > 1)
                ++overlaps;
            order.push_back (i);
            // Pauses of 0, 1 and 2 ms in turn give a later, shorter job the chance to overtake if
            // jobs could overlap.
            juce::Thread::sleep (i % 3);
            --inside;
            if (i == 49)
                done.signal();
        });
    ASSERT_TRUE (done.wait (10000));
    EXPECT_EQ (overlaps.load(), 0);
    ASSERT_EQ (order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (order[(size_t) i], i);
}

TEST (Pools, UpdatesPoolRunsAtMostTwoJobsAtOnce)
{
    Gate gate;
    gate.open.reset();
    for (int i = 0; i < 3; ++i)
        fernwick::runOnPool (gate.job());

    auto& pool = fernwick::SharedPool::getInstance()->updatesPool;
    ASSERT_TRUE (waitFor ([&] { return gate.running.load() == 2; }));
    // Gives a third worker, if there were one, time to start before the count is read again.
    juce::Thread::sleep (50);
    EXPECT_EQ (gate.running.load(), 2);
    EXPECT_EQ (pool.getNumQueuedJobs(), 1) << "the third waits in the queue";

    gate.open.signal();
    ASSERT_TRUE (waitFor ([&] { return gate.finished.load() == 3; }));
    // The peak also catches a moment of three running jobs that fell between two polls.
    EXPECT_EQ (gate.peak.load(), 2);
}

TEST (Pools, RemovingJobsDropsTheQueuedOnesAndCanRaiseTheExitFlag)
{
    // A pool of the test's own leaves the shared one alone, and its single thread keeps the second
    // job queued behind the first.
    fernwick::WorkerPool pool ("Test pool", 1);
    std::atomic<bool> sawExitFlag { false }, queuedRan { false };
    juce::WaitableEvent started;
    pool.addJob ([&] {
        started.signal();
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);
        sawExitFlag = true;
    });
    pool.addJob ([&] { queuedRan = true; });
    // The first job must be running before the removal, or it could be dropped from the queue
    // itself.
    ASSERT_TRUE (started.wait (5000));

    // False leaves the exit flag down, so the job outlasts the 100 ms and the call reports
    // failure. The queue is emptied all the same.
    EXPECT_FALSE (pool.removeAllJobs (false, 100)) << "the running job ignores a plain removal";
    EXPECT_EQ (pool.getNumQueuedJobs(), 0);
    EXPECT_TRUE (pool.removeAllJobs (true, 2000));
    EXPECT_TRUE (sawExitFlag.load());
    EXPECT_FALSE (queuedRan.load());
}

TEST (Pools, ShutdownDropsQueuedJobsAndWaitsBoundedForRunningOnes)
{
    Gate gate;
    gate.open.reset();
    std::atomic<int> lateUpdates { 0 }, stateRan { 0 };
    for (int i = 0; i < 2; ++i)
        fernwick::runOnPool (gate.job());
    // Both network threads must be held by the gate before more jobs are added, or one of those
    // could run at once.
    ASSERT_TRUE (waitFor ([&] { return gate.running.load() == 2; }));
    for (int i = 0; i < 3; ++i)
    {
        fernwick::runOnPool ([&] { ++lateUpdates; });
        fernwick::runOnStateQueue ([&] { juce::Thread::sleep (1000); ++stateRan; });
    }

    // The running network jobs end a little later, so shutdown must wait for them; meanwhile
    // the state thread is busy with the first of its three jobs.
    std::thread release ([&] { juce::Thread::sleep (300); gate.open.signal(); });
    const auto before = juce::Time::getMillisecondCounterHiRes();
    fernwick::SharedPool::deleteInstance();
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    release.join();

    EXPECT_EQ (gate.finished.load(), 2);
    EXPECT_EQ (lateUpdates.load(), 0) << "queued network jobs never run";
    EXPECT_EQ (stateRan.load(), 1) << "the running state job ends, the queued ones never run";
    // The first state job sleeps for 1000 ms and starts about when the clock does, so a shutdown
    // that waits for it takes roughly that long. The 100 ms below it allow for the job's head
    // start.
    EXPECT_GE (took, 900.0);
    EXPECT_LT (took, 2 * 2000 + 500);

    // A request after the deletion builds a new pool.
    juce::WaitableEvent ran;
    // Tests that run later in the same process rely on this as well, since the shared pools were
    // deleted above.
    fernwick::runOnPool ([&] { ran.signal(); });
    EXPECT_TRUE (ran.wait (5000));
}
