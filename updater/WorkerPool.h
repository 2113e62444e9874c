#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fernwick
{
/** A fixed set of worker threads that run queued jobs in queue order. The framework's own pool
    names every thread "Pool"; these carry the name they are given, so the updater's threads can
    be told apart in a debugger or a crash report. */
class WorkerPool
{
public:
    using Job = std::function<void()>;

    WorkerPool (const juce::String& threadName, int numThreads);

    /** Stops the threads: queued jobs are dropped, running ones are waited for. */
    ~WorkerPool();

    /** Queues a job; it runs once on one of the threads. Dropped when the pool is stopping. */
    void addJob (Job job);

    /** Drops every queued job without running it; when asked, raises the should-exit flag of the
        threads that run a job now (those threads end after their job, so this is for shutting
        down). Waits at most timeoutMs for the running jobs to end; true when they did. */
    bool removeAllJobs (bool interruptRunningJobs, int timeoutMs);

    /** The names the framework stores for the threads. */
    juce::StringArray getThreadNames() const;

    int getNumQueuedJobs() const;

    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

private:
    class Worker;

    /** Waits for a job and runs it; false when the worker should end. */
    bool runNextJob (Worker& worker);

    mutable std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> queue;
    std::vector<Worker*> busy;
    bool stopping = false;
    std::vector<std::unique_ptr<Worker>> workers;
};
} // namespace fernwick
