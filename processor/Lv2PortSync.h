#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gw::lv2
{
/** Keeps an LV2 host's control ports and the processor's parameters in step.

    The host owns a control port's value: it shows it, automates it and saves it with the
    session. The processor also changes its parameters itself (its own window, a restored
    state), and the host can learn of that only when the plug-in's window writes the new value
    to the port. This class decides, block by block, which port values are news for the
    processor (the host changed them) and which processor values are news for the host.

    Audio thread: `takeHostValues`, `processorTold`. Any thread: `value`, `changesFromProcessor`.
    Nothing allocates after construction. */
class PortSync
{
public:
    /** The value the processor holds when the host sets parameter `index` to `value` (on one of
        its steps, within its range). Called on the audio thread: it must neither allocate nor
        lock. */
    using Hold = std::function<float (std::size_t index, float value)>;

    /** One entry a parameter, in port order: the value the port holds before the host sets it.
        With `hold`, a value the processor holds otherwise is written back to the host. */
    explicit PortSync (const std::vector<float>& declaredDefaults, Hold hold = {});

    /** Calls `tell (index, value)` for each port whose value the host changed since the last
        block. A port starts at its declared default, so a host that never touches it leaves a
        restored state's value alone. A port that only repeats what the processor lately told
        (the window writing it back) is not news, and a value that is not a number is ignored. */
    template <typename Tell>
    void takeHostValues (const float* const* ports, Tell&& tell) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            if (ports[i] == nullptr)
                continue;
            const float v = *ports[i];
            if (! std::isfinite (v) || v == slots[i].lastSeen)
                continue;
            slots[i].lastSeen = v;
            if (slots[i].isEcho (v))
                continue;
            slots[i].recent.fill (notAValue);
            slots[i].value.store (v, std::memory_order_relaxed);
            tell (i, v);
            // A value between the steps (a host that offers any number) is held on a step: the
            // host is told it back as the processor's own change, so that it shows what the
            // processor holds.
            if (hold)
            {
                const float held = hold (i, v);
                if (std::abs (held - v) > 1.0e-5f * (1.0f + std::abs (v)))
                    processorTold (i, held);
            }
        }
    }

    /** The processor told the host a value (its own change). */
    void processorTold (std::size_t index, float value) noexcept;

    /** The processor's value as last known (told by either side). */
    float value (std::size_t index) const noexcept { return slots[index].value.load (std::memory_order_relaxed); }

    /** Counts the processor's own changes of a parameter: a window compares it with the count it
        last wrote to the port. */
    std::uint32_t changesFromProcessor (std::size_t index) const noexcept
    {
        return slots[index].processorChanges.load (std::memory_order_acquire);
    }

private:
    static constexpr float notAValue = NAN;

    struct Slot
    {
        float lastSeen = 0.0f;
        std::array<float, 4> recent {};
        std::size_t nextRecent = 0;
        std::atomic<float> value { 0.0f };
        std::atomic<std::uint32_t> processorChanges { 0 };

        bool isEcho (float v) const noexcept
        {
            for (float r : recent)
                if (r == v)
                    return true;
            return false;
        }
    };

    std::size_t count;
    std::unique_ptr<Slot[]> slots;
    Hold hold;
};
} // namespace gw::lv2
