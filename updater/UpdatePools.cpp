#include "UpdatePools.h"

namespace fernwick
{
namespace
{
constexpr int shutdownWaitMs = 2000;
}

JUCE_IMPLEMENT_SINGLETON (SharedPool)

SharedPool::SharedPool() = default;

SharedPool::~SharedPool()
{
    updatesPool.removeAllJobs (true, shutdownWaitMs);
    // A state write is short and must not be cut off half-way, so it is not asked to exit.
    statePool.removeAllJobs (false, shutdownWaitMs);
    clearSingletonInstance();
}

void runOnPool (WorkerPool::Job job)
{
    if (auto* pools = SharedPool::getInstance())
        pools->updatesPool.addJob (std::move (job));
}

void runOnStateQueue (WorkerPool::Job job)
{
    if (auto* pools = SharedPool::getInstance())
        pools->statePool.addJob (std::move (job));
}
} // namespace fernwick
