/*
 * Passes hop frames between two threads without locks: push fills a slot and then publishes
 * writeIndex, and discardAll moves readIndex up to it.
 */
#include "FrameRing.h"

namespace gw
{
FrameRing::FrameRing() : slots (new Slot[(std::size_t) slotCount]) {}

bool FrameRing::push (std::int64_t hopIndex, const Frame& frame) noexcept
{
    const auto write = writeIndex.load (std::memory_order_relaxed);
    const auto next = (write + 1) % slotCount;
    if (next == readIndex.load (std::memory_order_acquire))
        return false;
    auto& slot = slots[(std::size_t) write];
    slot.hopIndex = hopIndex;
    slot.frame = frame;
    // Stored last with release order, so a consumer that sees the new index also sees the filled
    // slot.
    writeIndex.store (next, std::memory_order_release);
    return true;
}

void FrameRing::discardAll() noexcept
{
    readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
}

std::int64_t FrameRing::waiting() const noexcept
{
    const auto w = writeIndex.load (std::memory_order_acquire);
    const auto r = readIndex.load (std::memory_order_acquire);
    // Adding slotCount keeps a wrapped ring positive: w = 2 and r = 16380 give 6.
    return (w - r + slotCount) % slotCount;
}
} // namespace gw
