#pragma once

#include <cstdint>

namespace gw
{
/** Where a block sits on the host timeline. Some hosts (LV2) report a position only when the
    transport changes, so a block without one carries on from the last: same playing state, and
    while rolling the position advanced by the previous block's length. A stopped transport stays
    where it stopped: advancing it would walk the window's playhead along the take, and have the
    window repaint it on every poll, while the host stands still.

    Offline rendering (a freewheeling export or bounce) counts as rolling only while the host has
    never said whether it rolls. Once it has, its word holds offline too: hosts run stopped blocks
    in freewheel before an export starts, and taking those as rolling would measure them as the
    take at made-up positions, so the take would no longer match and the export go out unridden. */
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

    /** hostGavePosition false: carry on. offline: the host renders faster than real time.
        Audio thread, no allocation. */
    Result next (bool hostGavePosition, std::int64_t position, bool rolling, int numSamples, bool offline = false) noexcept
    {
        Result r;
        if (hostGavePosition)
        {
            r.position = position;
            r.rolling = rolling;
        }
        else if (known)
        {
            r.position = lastRolling ? lastPosition + lastLength : lastPosition;
            r.rolling = lastRolling;
        }
        known = known || hostGavePosition;
        lastPosition = r.position;
        lastRolling = r.rolling;
        lastLength = numSamples;
        if (offline && ! known)
            r.rolling = true;
        return r;
    }
};
} // namespace gw
