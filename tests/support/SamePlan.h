/*
 * Compares two objects member by member and describes the first mismatch in text, so a failing
 * check names the field and both values. The three difference functions share one pattern: a local
 * stream named why, a macro that compares one member and returns early, and an empty string once
 * the end is reached. List lengths are compared before the elements where the lists can differ in
 * length, which keeps the indexing in range. The macro is defined inside the first function and
 * undefined inside the last, so a new comparison that uses it has to stand between those two
 * points.
 */
#pragma once

// Field-by-field, bit-for-bit comparison of plans, curves and take figures: a plan kept between
// edits must be the very plan a fresh build gives, down to the sign of a zero.

#include "engine/GainCurve.h"
#include "engine/Plan.h"
#include "engine/TakeFigures.h"

#include <cstring>
#include <sstream>
#include <string>

namespace gwtest
{
// Compares stored bytes instead of values. 0.0f and -0.0f are equal under == but differ here in
// the sign bit, while two NaNs with the same bits count as the same, which == would deny. Meant
// for plain scalars: padding bytes in a struct would be compared too.
template <typename T>
bool sameBits (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

/** Empty when the plans are the same; else the first difference. */
inline std::string planDifference (const gw::Plan& a, const gw::Plan& b)
{
    std::ostringstream why;
#define GW_SAME(x, what)                                                                                     \
    if (! sameBits (a.x, b.x))                                                                               \
    {                                                                                                        \
        why << what << " " #x ": " << a.x << " against " << b.x;                                             \
        return why.str();                                                                                    \
    }
    GW_SAME (sampleRate, "plan") GW_SAME (hop, "plan") GW_SAME (floorDb, "plan") GW_SAME (activeLevelDb, "plan")
    GW_SAME (styledMoves, "plan")
    for (size_t c = 0; c < a.style.size(); ++c)
    {
        GW_SAME (style[c].amountSum, "style") GW_SAME (style[c].count, "style")
    }
    // Compared as a whole with the container's own operator, so the message cannot say which
    // region differs.
    if (a.played != b.played)
        return "played regions differ";
    // Must come before the loop: it runs to a's count and indexes b with the same i.
    GW_SAME (phrases.size(), "plan")
    for (size_t i = 0; i < a.phrases.size(); ++i)
    {
        // The macro turns its argument into text as written, so the message holds the letters
        // "phrases[i]"; the number has to come from here, as in "phrase 3 phrases[i].start: 10
        // against 12".
        const auto where = "phrase " + std::to_string (i);
        GW_SAME (phrases[i].start, where) GW_SAME (phrases[i].end, where) GW_SAME (phrases[i].levelDb, where)
        GW_SAME (phrases[i].contextDb, where) GW_SAME (phrases[i].offsetDb, where) GW_SAME (phrases[i].weight, where)
    }
    GW_SAME (segments.size(), "plan")
    for (size_t i = 0; i < a.segments.size(); ++i)
    {
        const auto where = "segment " + std::to_string (i);
        GW_SAME (segments[i].start, where) GW_SAME (segments[i].end, where) GW_SAME (segments[i].phrase, where)
        GW_SAME (segments[i].levelDb, where) GW_SAME (segments[i].peakDb, where) GW_SAME (segments[i].tone, where)
        GW_SAME (segments[i].vsNeighboursDb, where) GW_SAME (segments[i].contextDb, where)
        GW_SAME (segments[i].confidence, where) GW_SAME (segments[i].phraseConfidence, where)
        GW_SAME (segments[i].presenceDb, where) GW_SAME (segments[i].presenceVsNeighboursDb, where)
        GW_SAME (segments[i].crestDb, where) GW_SAME (segments[i].cause, where) GW_SAME (segments[i].expression, where)
        GW_SAME (segments[i].accent, where) GW_SAME (segments[i].hardStart, where) GW_SAME (segments[i].role, where)
        GW_SAME (segments[i].appliedDb, where) GW_SAME (segments[i].suggestedDb, where) GW_SAME (segments[i].kind, where)
        GW_SAME (segments[i].decision, where) GW_SAME (segments[i].amount, where) GW_SAME (segments[i].withheldDb, where)
        GW_SAME (segments[i].isProtected, where) GW_SAME (segments[i].levelSlip, where)
        GW_SAME (segments[i].splitRemainder, where) GW_SAME (segments[i].styleClass, where)
        GW_SAME (segments[i].styleFollowed, where) GW_SAME (segments[i].decisionFromSplit, where)
    }
    return {};
}

/** Empty when the curves hold the same moves, regions, marks and references. */
inline std::string curveDifference (const gw::GainCurve& a, const gw::GainCurve& b)
{
    std::ostringstream why;
    // The five list lengths come first, because each loop below takes its bound from a and reads b
    // at the same index.
    GW_SAME (points.size(), "curve") GW_SAME (regions.size(), "curve") GW_SAME (zeroRanges.size(), "curve")
    GW_SAME (chorusLifts.size(), "curve") GW_SAME (refs.size(), "curve")
    for (size_t i = 0; i < a.points.size(); ++i)
    {
        const auto where = "point " + std::to_string (i);
        GW_SAME (points[i].position, where) GW_SAME (points[i].gain, where)
    }
    for (size_t i = 0; i < a.regions.size(); ++i)
    {
        const auto where = "region " + std::to_string (i);
        GW_SAME (regions[i].start, where) GW_SAME (regions[i].end, where)
    }
    for (size_t i = 0; i < a.chorusLifts.size(); ++i)
    {
        const auto where = "chorus lift " + std::to_string (i);
        GW_SAME (chorusLifts[i].start, where) GW_SAME (chorusLifts[i].end, where) GW_SAME (chorusLifts[i].lift, where)
    }
    GW_SAME (sampleRate, "curve") GW_SAME (hop, "curve") GW_SAME (shortFade, "curve") GW_SAME (regionFade, "curve")
    GW_SAME (chorusLead, "curve") GW_SAME (chorusFade, "curve")
    for (size_t i = 0; i < a.zeroRanges.size(); ++i)
    {
        const auto where = "Lock range " + std::to_string (i);
        GW_SAME (zeroRanges[i].start, where) GW_SAME (zeroRanges[i].end, where)
    }
    for (size_t i = 0; i < a.refs.size(); ++i)
    {
        const auto where = "reference " + std::to_string (i);
        GW_SAME (refs[i].hopIndex, where) GW_SAME (refs[i].level, where) GW_SAME (refs[i].tone, where)
    }
    return {};
}

/** Empty when the figures are the same to the last bit. */
inline std::string figuresDifference (const gw::TakeFigures& a, const gw::TakeFigures& b)
{
    // No lists here, so one run over the scalar members is enough.
    std::ostringstream why;
    GW_SAME (overallRideDb, "figures") GW_SAME (largestRideDb, "figures") GW_SAME (shareRidden, "figures")
    GW_SAME (levelDb, "figures") GW_SAME (peakDb, "figures") GW_SAME (measuredHops, "figures")
#undef GW_SAME
    return {};
}
} // namespace gwtest
