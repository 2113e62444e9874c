/*
 * Keeps a slot for each port, seeded with its declared default, and records there the finite
 * values the processor is told.
 */
#include "Lv2PortSync.h"

#include <utility>

namespace gw::lv2
{
PortSync::PortSync (const std::vector<float>& declaredDefaults, Hold holdIn)
    : count (declaredDefaults.size()), slots (std::make_unique<Slot[]> (declaredDefaults.size())), hold (std::move (holdIn))
{
    for (std::size_t i = 0; i < count; ++i)
    {
        slots[i].lastSeen = declaredDefaults[i];
        slots[i].recent.fill (notAValue);
        slots[i].value.store (declaredDefaults[i], std::memory_order_relaxed);
    }
}

void PortSync::processorTold (std::size_t index, float value) noexcept
{
    if (index >= count || ! std::isfinite (value))
        return;
    auto& slot = slots[index];
    // The index wraps, so a full history loses its oldest value first.
    slot.recent[slot.nextRecent] = value;
    slot.nextRecent = (slot.nextRecent + 1) % slot.recent.size();
    slot.value.store (value, std::memory_order_relaxed);
    // Counted last with release order, so a reader that acquires the new count also sees the value
    // stored before it.
    slot.processorChanges.fetch_add (1, std::memory_order_release);
}
} // namespace gw::lv2
