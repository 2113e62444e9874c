#pragma once

// The move review's rules as small pure functions, so that the panels' handlers stay plain
// sequences of calls and the rules can be checked as tables.

#include "engine/Plan.h"
#include "engine/UserEdits.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace review
{
/** A move less sure than gw::unsureBelow by its review confidence. */
bool isUnsure (const gw::Segment& s);

/** True when some range (samples) overlaps the hops [start, end) at `hop` samples a hop. */
bool overlapsAny (const std::vector<gw::LockRange>& ranges, std::int64_t start, std::int64_t end, std::int64_t hop);

/** True when `i` names one of `ranges`. */
bool validIndex (std::int32_t i, const std::vector<gw::LockRange>& ranges);

/** The last segment of `plan` that starts at `startHop`; nullptr when none does. */
const gw::Segment* selectedSegment (const gw::Plan* plan, std::int64_t startHop);
/** The first such segment. */
const gw::Segment* firstSegmentAt (const gw::Plan& plan, std::int64_t startHop);

/** Start hops of the untouched moves of `plan` that look like `selected`: same direction, role,
    cause and kind, half to twice its size, equally sure, under no Lock mark and not protected. */
std::vector<std::int64_t> similarMovesOf (const gw::Plan& plan, const std::vector<gw::LockRange>& locks,
                                          const gw::Segment& selected);

/** The text of the "Same for N more" button for a list of `count` similar moves. */
juce::String sameForText (std::size_t count);

/** What an Amount slider value (0..100) stores: Keep, Reduce, Reject or an own amount. */
struct AmountChoice
{
    gw::Decision decision = gw::decisionKeep;
    float amount = 1.0f; // only for decisionCustom
};
AmountChoice amountChoice (double sliderValue);

/** The share the Amount slider shows for a move's stored decision and amount (0..1). */
double storedShare (const gw::UserEdits& edits, std::int64_t startHop);
/** A share as the slider's whole percent, halves away from zero. */
double sliderPercent (double share);

/** The decision toggles a slider value lights: Keep, Reduce, Reject. */
struct DecisionLights
{
    bool keep = false, reduce = false, reject = false;
};
DecisionLights lightsForSlider (double sliderValue);

/** Hearing mode of blind side `side` (0 X, 1 Y): 1 (level-matched original) or 0 (ridden). */
int hearingOfBlindSide (bool xIsOriginal, int side);
/** True when the side heard is the ridden part. */
bool pickIsRidden (int heardSide, bool xIsOriginal);

/** Text of review filter button `filter` with the list's `count`. */
juce::String filterText (int filter, int count);

/** The This take panel's Largest move row: y from 145 up to 180, while it has a move to show. */
bool onLargestMoveRow (int y, double analyzedSeconds, float largestMoveDb);
/** Start hop of the move nearest to hop position `t` (0 inside it), the first on ties; -1 none. */
std::int64_t nearestMoveStart (const gw::Plan& plan, double t);
} // namespace review
