/*
 * Turns the user's settings, the sample rate and the hop size into the numbers the planner works
 * with, and looks up what the user decided at a start hop. makeTuning replaces or bounds unusable
 * settings and takes the source's row through strategyFor. It must set hopMs before any limit is
 * converted, because Tuning::hops divides by it.
 */
#include "PlannerCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gw::planner
{

namespace
{
    //                       note  phrase crest keep  gapMs  maxNote skip pres   held   breath repeat tol
    const Strategy table[] = {
        /* General */ { 1.0, 0.6,  4.0, 0.3,  250.0, 500.0, 0.0,  true,  true,  false, false, 0.0 },
        /* Vocal   */ { 1.0, 0.6,  4.0, 0.3,  250.0, 500.0, 0.0,  true,  true,  true,  false, 0.0 },
        /* Bass    */ { 1.0, 0.25, 6.0, 0.35, 120.0, 0.0,   25.0, false, false, false, false, -0.3 },
        /* Guitar  */ { 0.9, 0.6,  4.0, 0.25, 250.0, 0.0,   20.0, false, false, false, false, 0.5 },
        /* Keys    */ { 0.7, 0.6,  5.0, 0.4,  300.0, 0.0,   20.0, false, false, false, false, 1.0 },
        /* Synth   */ { 0.6, 0.8,  6.0, 0.4,  250.0, 500.0, 0.0,  false, false, false, true,  0.5 },
    };

    double finiteOr (float v, double fallback) { return std::isfinite (v) ? (double) v : fallback; }
}

const Strategy& strategyFor (int source)
{
    // Rows are found by position, so their order must follow the source numbers, and a new row
    // also needs a wider clamp.
    return table[std::clamp (source, 0, 5)];
}

std::int64_t Tuning::hops (double ms) const
{
    // With 10 ms hops, 250 ms becomes 25. A zero hopMs gives infinity or NaN here, which ends as 0
    // hops.
    const double q = ms / (double) hopMs;
    if (! std::isfinite (q) || q <= 0.0)
        return 0;
    // Far beyond any take; keeps later index arithmetic clear of overflow.
    return std::lround (std::min (q, 1.0e12));
}

Tuning makeTuning (const Settings& s, double sampleRate, int hop)
{
    Tuning t;
    t.source = std::clamp ((int) s.source, 0, 5);
    t.character = (s.character == natural || s.character == forward) ? s.character : polished;
    t.version = std::clamp ((int) s.plannerVersion, 1, 4);
    t.ride = clampd (finiteOr (s.ride, 0.55), 0.0, 1.0);
    t.preserve = clampd (finiteOr (s.preserve, 0.8), 0.0, 1.0);
    // The sign of either limit is ignored: 3 and -3 both give a boost of 3 or a cut of -3.
    t.boost = std::fabs (finiteOr (s.maxBoostDb, 3.0));
    t.cut = -std::fabs (finiteOr (s.maxCutDb, 3.0));
    t.silenceDb = finiteOr (s.silenceDb, -50.0);
    t.hopMs = (float) hop * 1000.0f / (float) sampleRate;
    t.strategy = strategyFor (t.source);

    const double characterTolerance = t.character == natural ? 0.5 : (t.character == forward ? -0.3 : 0.0);
    // General, polished, preserve 0.8 gives 0.0 + 0.5 + 2.0 + 0.0 = 2.5. Bass, forward, preserve 0
    // would reach -0.1, so the floor of 0.3 holds.
    t.tolerance = std::max (0.3, t.strategy.toleranceDb + 0.5 + 2.5 * t.preserve + characterTolerance);
    t.phraseFactor = t.character == natural ? 0.6 : (t.character == forward ? 1.3 : 1.0);

    // The floor of 1 counts when a hop is so long that the time rounds to 0 hops.
    t.gapLimit = std::max<std::int64_t> (1, t.hops (60.0));
    t.phraseGap = std::max<std::int64_t> (1, t.hops (t.strategy.phraseGapMs));
    t.minSegment = std::max<std::int64_t> (1, t.hops (80.0));
    // At 10 ms hops, 500 ms gives max(16, 50) = 50; a maxNoteMs of 0 stays 0.
    t.longestSegment = t.strategy.maxNoteMs > 0.0 ? std::max (2 * t.minSegment, t.hops (t.strategy.maxNoteMs)) : 0;
    return t;
}

// Sorts its own copy, so the caller's order survives; {1, 2, 4, 10} gives 3.
double medianOf (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

DecisionLookup lookUpDecision (const UserEdits& edits, std::int64_t startHop)
{
    DecisionLookup r;
    // The start hop must match exactly: a decision stored at 120 is not found from 121.
    const auto it = edits.decisions.find (startHop);
    if (it == edits.decisions.end())
        return r;
    r.found = true;
    r.decision = it->second;
    switch (it->second)
    {
        case decisionReduce: r.amount = 0.5; break;
        case decisionReject: r.amount = 0.0; break;
        case decisionCustom:
        {
            const auto a = edits.amounts.find (startHop);
            // A custom decision without a usable amount applies the full suggestion.
            r.amount = (a != edits.amounts.end() && std::isfinite (a->second)) ? clampd (a->second, 0.0, 1.0) : 1.0;
            break;
        }
        default: r.amount = 1.0; break;
    }
    return r;
}

} // namespace gw::planner
