/*
 * Decides what the review handlers store, light up, list and label, from plain values and without
 * touching the editor or taking a lock. Segments are addressed by their start hop, which is also
 * the key into the user's decisions and amounts, while Lock ranges are in samples and need the hop
 * size to be compared. An amount goes from slider to decision through amountChoice and back
 * through storedShare and sliderPercent, so their thresholds have to agree with those of
 * lightsForSlider.
 */
#include "ui/review/ReviewRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace review
{
bool isUnsure (const gw::Segment& s)
{
    return gw::reviewConfidence (s) < gw::unsureBelow;
}

bool overlapsAny (const std::vector<gw::LockRange>& ranges, std::int64_t start, std::int64_t end, std::int64_t hop)
{
    // Both sides are half-open. At 100 samples a hop, hops 2 to 5 cover samples 200 to 500: a
    // range starting at 499 overlaps, one starting at 500 does not.
    for (const auto& r : ranges)
        if (r.start < end * hop && r.end > start * hop)
            return true;
    return false;
}

bool validIndex (std::int32_t i, const std::vector<gw::LockRange>& ranges)
{
    // The sign is tested first because a negative index would turn into a huge one in the cast.
    return i >= 0 && (std::size_t) i < ranges.size();
}

const gw::Segment* selectedSegment (const gw::Plan* plan, std::int64_t startHop)
{
    if (plan == nullptr)
        return nullptr;
    // Walking backwards makes the last of several segments with the same start win, where
    // firstSegmentAt takes the first.
    for (auto s = plan->segments.rbegin(); s != plan->segments.rend(); ++s)
        if (s->start == startHop)
            return &*s;
    return nullptr;
}

const gw::Segment* firstSegmentAt (const gw::Plan& plan, std::int64_t startHop)
{
    for (const auto& s : plan.segments)
        if (s.start == startHop)
            return &s;
    return nullptr;
}

std::vector<std::int64_t> similarMovesOf (const gw::Plan& plan, const std::vector<gw::LockRange>& locks,
                                          const gw::Segment& selected)
{
    std::vector<std::int64_t> similar;
    if (! gw::isMove (selected))
        return similar;

    const float size = std::abs (selected.suggestedDb);
    const bool lift = selected.suggestedDb > 0.0f;
    const bool unsure = isUnsure (selected);
    for (const auto& c : plan.segments)
    {
        const float cSize = std::abs (c.suggestedDb);
        if (c.start == selected.start || ! gw::isMove (c) || c.decision != gw::decisionKeep)
            continue;
        if ((c.suggestedDb > 0.0f) != lift || c.role != selected.role || c.cause != selected.cause
            || c.kind != selected.kind)
            continue;
        // For a selected move of 2 dB, sizes from 1 to 4 dB pass, ends included. The sizes are
        // magnitudes, as direction was compared above.
        if (! (0.5f * size <= cSize && cSize <= 2.0f * size) || isUnsure (c) != unsure)
            continue;
        if (overlapsAny (locks, c.start, c.end, plan.hop) || c.isProtected != 0)
            continue;
        similar.push_back (c.start);
    }
    return similar;
}

juce::String sameForText (std::size_t count)
{
    return count == 0 ? juce::String ("No similar moves") : "Same for " + juce::String ((int) count) + " more";
}

AmountChoice amountChoice (double sliderValue)
{
    // Values within half a percent of 100, 50 or 0 snap to the named decision: 99.7 is Keep and
    // 50.3 is Reduce, while 30 becomes a custom amount of 0.3.
    const float a = juce::jlimit (0.0f, 1.0f, (float) (sliderValue / 100.0));
    if (std::abs (a - 1.0f) < 0.005f)
        return { gw::decisionKeep, 1.0f };
    if (std::abs (a - 0.5f) < 0.005f)
        return { gw::decisionReduce, 0.5f };
    if (a < 0.005f)
        return { gw::decisionReject, 0.0f };
    return { gw::decisionCustom, a };
}

double storedShare (const gw::UserEdits& edits, std::int64_t startHop)
{
    const auto d = edits.decisions.find (startHop);
    // A move without a stored decision plays in full, as does a custom one whose amount is absent
    // or not finite.
    if (d == edits.decisions.end())
        return 1.0;
    switch (d->second)
    {
        case gw::decisionReduce: return 0.5;
        case gw::decisionReject: return 0.0;
        case gw::decisionCustom:
        {
            const auto a = edits.amounts.find (startHop);
            if (a == edits.amounts.end() || ! std::isfinite (a->second))
                return 1.0;
            return juce::jlimit (0.0, 1.0, (double) a->second);
        }
        default: return 1.0;
    }
}

double sliderPercent (double share)
{
    return std::round (100.0 * share);
}

DecisionLights lightsForSlider (double v)
{
    return { v >= 99.5, std::abs (v - 50.0) < 0.5, v < 0.5 };
}

int hearingOfBlindSide (bool xIsOriginal, int side)
{
    // With X as the original, side 0 gives 1 and side 1 gives 0; with X ridden the two swap.
    return (side == 0) == xIsOriginal ? 1 : 0;
}

bool pickIsRidden (int heardSide, bool xIsOriginal)
{
    return heardSide == (xIsOriginal ? 1 : 0);
}

juce::String filterText (int filter, int count)
{
    static const char* const names[] = { "All", "Largest", "Unsure", "Edited", "Slips" };
    const juce::String name = names[juce::jlimit (0, 4, filter)];
    // All and Largest never show a count. Filter 2 with 7 moves reads "Unsure 7", and with none
    // just "Unsure".
    const bool counted = filter == 2 || filter == 3 || filter == 4;
    return counted && count > 0 ? name + " " + juce::String (count) : name;
}

bool onLargestMoveRow (int y, double analyzedSeconds, float largestMoveDb)
{
    return analyzedSeconds > 0.0 && largestMoveDb != 0.0f && y >= 145 && y < 180;
}

std::int64_t nearestMoveStart (const gw::Plan& plan, double t)
{
    std::int64_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& s : plan.segments)
    {
        // A segment with neither a suggested nor an applied gain is no move to point at.
        if (s.suggestedDb == 0.0f && s.appliedDb == 0.0f)
            continue;
        const double a = (double) s.start, b = (double) s.end;
        // At t = 25, a move over hops 10 to 20 is 5 away and one over 28 to 40 is 3 away, so the
        // result is 28.
        const double distance = (a <= t && t < b) ? 0.0 : std::min (std::abs (a - t), std::abs (b - t));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = s.start;
        }
    }
    return best;
}
} // namespace review
