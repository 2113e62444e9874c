#pragma once

#include "GainCurve.h"

#include <cstdint>
#include <cstring>

namespace gw
{
/** Reads a curve at positions that mostly increase (hop after hop of a take, column after column
    of the map) through a cursor, so a position costs the same however many regions, Lock ranges
    and chorus lifts the curve holds: gainDbAt and inZeroRange look at all of them. Where the curve
    holds one value over a stretch (a held move, a Lock range, the time between regions) that value
    is read once for the whole stretch. The values are gainDbAt's and inZeroRange's to the last
    bit. One reader per curve and walk; positions may go back, which costs a search. */
class CurveReader
{
public:
    explicit CurveReader (const GainCurve& c) noexcept : curve (c) {}

    float gainDbAt (std::int64_t position) noexcept
    {
        if (! curve.spansIndexed)
            return curve.gainDbAt (position);
        if (heldFrom <= position && position < heldUntil)
            return heldValue;

        curve.seek (position, cursor);
        const float value = (float) curve.valueAt (cursor);
        holdWhileConstant (position, value);
        return value;
    }

    bool inZeroRange (std::int64_t position) noexcept
    {
        if (! curve.spansIndexed)
            return curve.inZeroRange (position);
        curve.seek (position, cursor);
        return curve.inZeroRangeAt (cursor);
    }

private:
    /** A piece without change (no fade, no interpolation, no crossing lifts) keeps its value to
        its end; its last position is read as well, so a stretch is held only when both ends agree. */
    void holdWhileConstant (std::int64_t position, float value) noexcept
    {
        heldFrom = heldUntil = 0;
        // Inside a piece already found to change, the next positions need not ask again.
        if (varyingFrom <= position && position < varyingUntil)
            return;
        const auto piece = curve.pieceAt (cursor);
        if (piece.exact || piece.end <= position + 2 || ! (piece.zero || piece.rate == 0.0))
        {
            varyingFrom = position;
            varyingUntil = piece.end;
            return;
        }
        GainCurve::Cursor last = cursor;
        curve.seek (piece.end - 1, last);
        const float atEnd = (float) curve.valueAt (last);
        if (std::memcmp (&atEnd, &value, sizeof value) != 0)
            return;
        heldFrom = position;
        heldUntil = piece.end;
        heldValue = value;
    }

    const GainCurve& curve;
    GainCurve::Cursor cursor;
    std::int64_t heldFrom = 0, heldUntil = 0;
    std::int64_t varyingFrom = 0, varyingUntil = 0;
    float heldValue = 0.0f;
};
} // namespace gw
