#pragma once

#include "GainCurve.h"
#include "SaturatingMath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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
        if (heldFrom <= position && position < heldUntil)
            return heldValue;
        return readAt (position);
    }

    /** What the reader knows of the curve from a position on without looking anything up: the
        value holds, or it follows a ramp between two points, up to `until` (position + 1 where it
        knows nothing more). */
    struct Stretch
    {
        std::int64_t until = 0;
        bool ramp = false;
        GainCurve::Point low, high;
    };

    /** gainDbAt, and in `stretch` what follows it. */
    float gainDbAt (std::int64_t position, Stretch& stretch) noexcept
    {
        const float value = gainDbAt (position);
        if (heldFrom <= position && position < heldUntil)
            stretch = { heldUntil, false, {}, {} };
        else if (rampFrom <= position && position < rampUntil)
            stretch = { rampUntil, true, rampLow, rampHigh };
        else
            stretch = { position + 1, false, {}, {} };
        return value;
    }

    /** gainDbAt at a position of a ramp stretch. */
    float rampValueAt (const Stretch& ramp, std::int64_t position) noexcept
    {
        return interpolated (ramp.low, ramp.high, position);
    }

    bool inZeroRange (std::int64_t position) noexcept
    {
        if (! curve.spansIndexed)
            return curve.inZeroRange (position);
        if (unlockedFrom <= position && position < unlockedUntil)
            return false;
        curve.seek (position, cursor);
        if (cursor.zeroFirst != cursor.zeroNext || curve.shortFade < 1)
            return curve.inZeroRangeAt (cursor);
        // No Lock range comes near: none holds a position before the next one starts.
        unlockedFrom = position;
        unlockedUntil = cursor.zeroNext < curve.zeroRanges.size() ? curve.zeroRanges[cursor.zeroNext].start
                                                                  : std::numeric_limits<std::int64_t>::max();
        return false;
    }

private:
    float readAt (std::int64_t position) noexcept
    {
        if (! curve.spansIndexed)
            return curve.gainDbAt (position);
        if (rampFrom <= position && position < rampUntil)
            return rampValueAt (position);
        if (pointsAloneFrom <= position && position < pointsAloneUntil)
            return pointsValueAt (position);

        curve.seek (position, cursor);
        const float value = (float) curve.valueAt (cursor);
        holdWhileConstant (position, value);
        return value;
    }

    /** A piece without change (no fade, no interpolation, no crossing lifts) keeps its value to
        its end. Where the curve is shaped by the moves' points alone (inside a played region, away
        from its fades, no Lock range or chorus lift near), that is plain to see up to the next
        region edge, Lock fade or lift, and the points give every value there, the way valueAt
        works them out. Elsewhere the piece's last position is read as well, so a stretch is held
        only when both ends agree. */
    void holdWhileConstant (std::int64_t position, float value) noexcept
    {
        heldFrom = heldUntil = 0;
        rampFrom = rampUntil = 0;
        pointsAloneFrom = pointsAloneUntil = 0;
        // Inside a piece already found to change, the next positions need not ask again.
        if (varyingFrom <= position && position < varyingUntil)
            return;
        if (shapedByPointsAlone())
        {
            pointsAloneFrom = position;
            pointsAloneUntil = pointsAloneEnd();
            nextPoint = cursor.point;
            followPoints (position, value);
            return;
        }
        const auto piece = curve.pieceAt (cursor);
        if (! piece.exact && (piece.zero || ! insideARegion()))
            return hold (position, piece.end, value); // 0 dB to the piece's end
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
        hold (position, piece.end, value);
    }

    void hold (std::int64_t from, std::int64_t until, float value) noexcept
    {
        heldFrom = from;
        heldUntil = until;
        heldValue = value;
    }

    /** valueAt's first test: within a played region and with moves to ride. */
    bool insideARegion() const noexcept
    {
        return ! curve.points.empty() && cursor.region < curve.spanRegions.size()
            && cursor.at >= curve.spanRegions[cursor.region].start;
    }

    /** Whether, at the cursor, valueAt's weight is exactly 1 and no chorus lift adds to the points'
        value: clear of the region's fades, of every Lock range's fades and of every lift. */
    bool shapedByPointsAlone() const noexcept
    {
        if (! insideARegion() || cursor.zeroFirst != cursor.zeroNext || cursor.chorusFirst != cursor.chorusNext
            || curve.regionFade < 1 || curve.shortFade < 1)
            return false;
        const auto& region = curve.spanRegions[cursor.region];
        const std::int64_t p = cursor.at;
        return std::min (region.regionEnd - 1 - p, p - region.regionStart) >= curve.regionFade;
    }

    /** Where that stops: the end of the cursor's span region or the start of its fade, the first
        position the next Lock range's fade shapes, the start of the next chorus lift. */
    std::int64_t pointsAloneEnd() const noexcept
    {
        const auto& region = curve.spanRegions[cursor.region];
        std::int64_t end = std::min (region.end, region.regionEnd - curve.regionFade);
        if (cursor.zeroNext < curve.zeroRanges.size())
            end = std::min (end, saturatingAdd (curve.zeroRanges[cursor.zeroNext].start, 1 - curve.shortFade));
        if (cursor.chorusNext < curve.chorusSpans.size())
            end = std::min (end, curve.chorusSpans[cursor.chorusNext].from);
        return end;
    }

    /** valueAt where the points alone shape the curve: their value, with a weight of 1 and no lift. */
    float pointsValueAt (std::int64_t position) noexcept
    {
        const auto& points = curve.points;
        while (nextPoint < points.size() && points[nextPoint].position <= position)
            ++nextPoint;
        while (nextPoint > 0 && points[nextPoint - 1].position > position)
            --nextPoint;
        const float value = pointsValue (position);
        followPoints (position, value);
        return value;
    }

    float pointsValue (std::int64_t position) noexcept
    {
        const auto& points = curve.points;
        double v;
        if (nextPoint == 0)
            v = points.front().gain;
        else if (nextPoint == points.size())
            v = points.back().gain;
        else if (points[nextPoint - 1].gain == points[nextPoint].gain)
            v = points[nextPoint - 1].gain;
        else
            return interpolated (points[nextPoint - 1], points[nextPoint], position);
        return weighed (v);
    }

    /** Holds the value to the next point, or reads the interpolation to it, within the stretch
        the points alone shape. */
    void followPoints (std::int64_t position, float value) noexcept
    {
        const auto& points = curve.points;
        const std::int64_t until = nextPoint < points.size() ? std::min (points[nextPoint].position, pointsAloneUntil)
                                                             : pointsAloneUntil;
        if (nextPoint == 0 || nextPoint == points.size() || points[nextPoint - 1].gain == points[nextPoint].gain)
            return hold (position, until, value);
        rampFrom = position;
        rampUntil = until;
        rampLow = points[nextPoint - 1];
        rampHigh = points[nextPoint];
    }

    /** pointValueAt between two points of different gains, then valueAt's weighing. */
    float interpolated (const GainCurve::Point& a, const GainCurve::Point& b, std::int64_t position) noexcept
    {
        return weighed (a.gain + raisedCosineAlong (position - a.position, b.position - a.position) * ((double) b.gain - (double) a.gain));
    }

    /** raisedCosine (offset / length), remembered: the moves' points lie on hop boundaries and
        most ramps have one of a few lengths (an attack, a release), so walking hop after hop the
        same offsets into ramps of the same length come back again and again. */
    double raisedCosineAlong (std::int64_t offset, std::int64_t length) noexcept
    {
        if (rampShapes.empty())
            rampShapes.resize (1024);
        auto& slot = rampShapes[(std::size_t) ((std::uint64_t) offset * 0x9e3779b97f4a7c15ull + (std::uint64_t) length) >> 54];
        if (slot.offset != offset || slot.length != length)
            slot = { offset, length, GainCurve::raisedCosine ((double) offset / (double) length) };
        return slot.shape;
    }

    /** valueAt's last step with no lift and a weight of 1: adding the lift of 0 turns -0 into +0. */
    static float weighed (double v) noexcept
    {
        const double lifted = v + 0.0;
        return (float) (lifted * 1.0);
    }

    float rampValueAt (std::int64_t position) noexcept { return interpolated (rampLow, rampHigh, position); }

    const GainCurve& curve;
    GainCurve::Cursor cursor;
    std::int64_t heldFrom = 0, heldUntil = 0;
    std::int64_t varyingFrom = 0, varyingUntil = 0;
    float heldValue = 0.0f;
    std::int64_t rampFrom = 0, rampUntil = 0;
    GainCurve::Point rampLow, rampHigh;
    std::int64_t pointsAloneFrom = 0, pointsAloneUntil = 0;
    std::size_t nextPoint = 0;
    std::int64_t unlockedFrom = 0, unlockedUntil = 0;

    struct RampShape
    {
        std::int64_t offset = 0, length = 0; // length 0: empty (a ramp is never that short)
        double shape = 0.0;
    };
    std::vector<RampShape> rampShapes; // 1024 of them from the first ramp on
};
} // namespace gw
