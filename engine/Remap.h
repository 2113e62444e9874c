#pragma once

#include "EditRanges.h"
#include "Frame.h"
#include "Plan.h"
#include "UserEdits.h"

#include <cstdint>
#include <map>
#include <vector>

namespace gw
{
/** A take's levels as one value per hop from its first to its last hop index: a hop without a
    frame holds -90 dB, a frame the level of its weighted power floored at -90 dB (a power that is
    not a finite number counts as no frame).

    A take whose span could not be held in memory with a sensible bound (frames hours apart, or hop
    indexes near the ends of the 64-bit range, as only a damaged or hand-made project can carry)
    gives empty levels: the remap then treats it as a take it cannot compare. */
struct DenseLevels
{
    static constexpr float missingDb = -90.0f;
    /** Longest span held: about 5.8 hours of 10 ms hops, 8 MB of levels. */
    static constexpr std::int64_t maxHops = std::int64_t (1) << 21;
    /** Hop indexes beyond this (either sign) are not compared, so no hop arithmetic can overflow. */
    static constexpr std::int64_t maxHopIndex = std::int64_t (1) << 60;

    std::int64_t first = 0;
    std::vector<float> levels;

    static DenseLevels of (const AnalysisData& take);
    /** True when a take has frames and its span can be held (what `of` would fill). */
    static bool canHold (const AnalysisData& take) noexcept;

    bool empty() const noexcept { return levels.empty(); }
    std::int64_t end() const noexcept { return first + (std::int64_t) levels.size(); }
    /** The level of a hop; -90 outside the array. */
    float at (std::int64_t hop) const noexcept
    {
        return hop >= first && hop < end() ? levels[(std::size_t) (hop - first)] : missingDb;
    }
};

/** Marks moved onto a new take, in the input order (not merged), with what the move found. */
struct RemapResult
{
    std::vector<LockRange> marks;
    std::int32_t moved = 0;       // marks whose final offset is not 0
    std::int32_t unconfirmed = 0; // the new take did not confirm them: flagged for review
    std::int32_t ambiguous = 0;   // unconfirmed because another place matched nearly as well
};

/** Decisions and custom amounts carried from the moves of an earlier take's plan to the matching
    moves of a new take's plan, keyed by the new moves' start hops. */
struct CarriedDecisions
{
    std::map<std::int64_t, Decision> decisions;
    std::map<std::int64_t, float> amounts; // only for carried decisions of 3 (custom amount)
    std::int32_t unmatched = 0;            // earlier decisions that found no move
};

/** Timeline shift in hops from the earlier take to the new one (earlier hop k lies at new hop
    k + shift), searched over -maxLagHops .. +maxLagHops; 0 when either take has no frames or no
    lag overlaps in 50 or more voiced hop pairs. */
std::int64_t estimateShift (const AnalysisData& earlierTake, const AnalysisData& newTake, int maxLagHops = 300);

/** Moves marks (samples) from the earlier take onto the new one: by the plain shift, refined by a
    local level match over the whole new take. Marks the new take does not confirm keep the plain
    shift and come back flagged for review. */
RemapResult remapMarks (const std::vector<LockRange>& marks, const AnalysisData& earlierTake,
                        const AnalysisData& newTake, std::int64_t shift);

/** Cost of laying a level profile of the earlier take on the new take: profile value i meets the
    new take's hop position + shift + i. +infinity when fewer than 8 pairs are voiced. */
double markMatchCost (const std::vector<float>& profile, std::int64_t position, const DenseLevels& levels,
                      std::int64_t shift);

/** The level reference of a plan: the median (rank floor(k/2)) of its segment levels above -90 dB;
    0 when there is none. */
float remapDecisions (const std::vector<Segment>& segments);

/** Carries every earlier decision (with its amount; 1.0 when it has none) to the move of the new
    plan that starts near the earlier move's shifted start, has a similar length and a similar
    level; a decision that finds nothing there follows its move's audio by a level match. */
CarriedDecisions carryDecisions (const std::map<std::int64_t, Decision>& decisions,
                                 const std::map<std::int64_t, float>& amounts, const Plan& earlierPlan,
                                 const Plan& newPlan, const AnalysisData& earlierTake,
                                 const AnalysisData& newTake, std::int64_t shift);
} // namespace gw
