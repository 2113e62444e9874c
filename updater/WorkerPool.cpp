#include "WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace fernwick
{
class WorkerPool::Worker final : public juce::Thread
{
public:
    Worker (WorkerPool& ownerPool, const juce::String& name) : juce::Thread (name), pool (ownerPool) {}

    void run() override
    {
        while (pool.runNextJob (*this))
        {
        }
    }

private:
    WorkerPool& pool;
};

namespace
{
// Longest a worker waits for its running job when the pool is destroyed before the framework
// stops it by force; the pool's owner has normally waited for its jobs already.
constexpr int threadStopTimeoutMs = 5000;
constexpr auto idleWait = std::chrono::milliseconds (500);
} // namespace

WorkerPool::WorkerPool (const juce::String& threadName, int numThreads)
{
    for (int i = 0; i < numThreads; ++i)
        workers.push_back (std::make_unique<Worker> (*this, threadName));
    for (auto& worker : workers)
        worker->startThread();
}

WorkerPool::~WorkerPool()
{
    std::deque<Job> dropped;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        dropped.swap (queue);
    }
    wake.notify_all();
    for (auto& worker : workers)
        worker->stopThread (threadStopTimeoutMs);
}

void WorkerPool::addJob (Job job)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (stopping || ! job)
            return;
        queue.push_back (std::move (job));
    }
    wake.notify_one();
}

bool WorkerPool::runNextJob (Worker& worker)
{
    Job job;
    {
        std::unique_lock<std::mutex> lock (mutex);
        wake.wait_for (lock, idleWait, [&] { return stopping || ! queue.empty() || worker.threadShouldExit(); });
        if (stopping || worker.threadShouldExit())
            return false;
        if (queue.empty())
            return true;
        job = std::move (queue.front());
        queue.pop_front();
        busy.push_back (&worker);
    }

    job();
    job = nullptr; // what the job holds is released on this thread, before it counts as done

    {
        const std::lock_guard<std::mutex> lock (mutex);
        busy.erase (std::find (busy.begin(), busy.end(), &worker));
    }
    idle.notify_all();
    return true;
}

bool WorkerPool::removeAllJobs (bool interruptRunningJobs, int timeoutMs)
{
    std::deque<Job> dropped;
    std::unique_lock<std::mutex> lock (mutex);
    dropped.swap (queue);
    if (interruptRunningJobs)
        for (auto* worker : busy)
            worker->signalThreadShouldExit();

    const bool ended = idle.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                                      [this] { return busy.empty(); });
    lock.unlock();
    dropped.clear();
    return ended;
}

juce::StringArray WorkerPool::getThreadNames() const
{
    juce::StringArray names;
    for (auto& worker : workers)
        names.add (worker->getThreadName());
    return names;
}

int WorkerPool::getNumQueuedJobs() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) queue.size();
}
} // namespace fernwick
