#pragma once

#include "Frame.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace gw
{
/** Single-producer (audio thread), single-consumer (message thread) ring of hop frames.
    Allocated once and never resized, so the producer never allocates. One slot always
    stays empty, so at most slotCount - 1 frames wait; a push into a full ring is dropped. */
class FrameRing
{
public:
    static constexpr std::int64_t slotCount = 16384;

    struct Slot
    {
        std::int64_t hopIndex = 0;
        Frame frame;
    };

    FrameRing();

    /** Producer side: false when the ring was full and the frame was dropped. */
    bool push (std::int64_t hopIndex, const Frame& frame) noexcept;

    /** Consumer side: hands every waiting slot, oldest first, to consume(const Slot&),
        then releases them all. Returns how many were handed over. */
    template <typename Consume>
    std::int64_t drain (Consume&& consume)
    {
        const auto write = writeIndex.load (std::memory_order_acquire);
        auto read = readIndex.load (std::memory_order_relaxed);
        std::int64_t n = 0;
        while (read != write)
        {
            consume (static_cast<const Slot&> (slots[(std::size_t) read]));
            read = (read + 1) % slotCount;
            ++n;
        }
        readIndex.store (read, std::memory_order_release);
        return n;
    }

    /** Consumer side: drops whatever is waiting (arming a capture starts from an empty ring). */
    void discardAll() noexcept;

    /** Frames waiting (a snapshot; exact only on the consumer with the producer idle). */
    std::int64_t waiting() const noexcept;

    std::unique_ptr<Slot[]> slots;
    std::atomic<std::int64_t> writeIndex { 0 };
    std::atomic<std::int64_t> readIndex { 0 };
};
} // namespace gw
