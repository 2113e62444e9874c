#pragma once

#include <cstdint>

namespace gw
{
/** Where a block sits on the host timeline. Some hosts (LV2) report a position only when the
    transport changes, so a block without one carries on from the last: same playing state,
    position advanced by the previous block's length. */
struct TransportCarry
{
    struct Result
    {
        std::int64_t position = 0;
        bool rolling = false;
    };

    bool known = false;
    std::int64_t lastPosition = 0;
    bool lastRolling = false;
    std::int64_t lastLength = 0;

    /** hostGavePosition false: carry on. Audio thread, no allocation. */
    Result next (bool hostGavePosition, std::int64_t position, bool rolling, int numSamples) noexcept
    {
        Result r;
        if (hostGavePosition)
        {
            r.position = position;
            r.rolling = rolling;
        }
        else if (known)
        {
            r.position = lastPosition + lastLength;
            r.rolling = lastRolling;
        }
        known = known || hostGavePosition;
        lastPosition = r.position;
        lastRolling = r.rolling;
        lastLength = numSamples;
        return r;
    }
};
} // namespace gw
