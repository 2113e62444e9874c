/*
 * Sorts the plan's moves into six style classes, sums the amounts of the decided ones per class,
 * and scales undecided moves by the mean learned. applyLearnedStyle walks the segments three
 * times: to find each phrase's first and last word move, to class and count, and to apply. Classes
 * and plan.style are filled even when styleOn is off.
 */
#include "PlannerCore.h"

#include <cmath>

namespace gw::planner
{

namespace
{
    bool isWordMove (const Segment& s) { return isMove (s) && s.role == 0; }

    // A slip outranks position, and the only word move of a phrase counts as its first, not its
    // last.
    int classOf (const Segment& s, bool firstWordMove, bool lastWordMove)
    {
        if (s.levelSlip)
            return 5;
        if (lastWordMove && ! firstWordMove)
            return s.suggestedDb > 0.0f ? 1 : 0;
        if (firstWordMove)
            return 2;
        return s.suggestedDb > 0.0f ? 3 : 4;
    }
}

void applyLearnedStyle (const UserEdits& edits, Plan& plan)
{
    auto& segs = plan.segments;
    const std::size_t phraseCount = plan.phrases.size();
    constexpr std::size_t none = (std::size_t) -1;
    std::vector<std::size_t> firstMove (phraseCount, none), lastMove (phraseCount, none);
    for (std::size_t i = 0; i < segs.size(); ++i)
    {
        // A negative phrase index would become huge here, so the range test skips it too.
        const auto p = (std::size_t) segs[i].phrase;
        if (p >= phraseCount || ! isWordMove (segs[i]))
            continue;
        if (firstMove[p] == none)
            firstMove[p] = i;
        lastMove[p] = i;
    }

    for (std::size_t i = 0; i < segs.size(); ++i)
    {
        Segment& s = segs[i];
        if (! isMove (s))
        {
            s.styleClass = -1;
            continue;
        }
        const auto p = (std::size_t) s.phrase;
        const bool first = p < phraseCount && firstMove[p] == i;
        const bool last = p < phraseCount && lastMove[p] == i;
        s.styleClass = classOf (s, first, last);
        if (edits.decisions.count (s.start) != 0)
        {
            plan.style[(std::size_t) s.styleClass].amountSum += s.amount;
            plan.style[(std::size_t) s.styleClass].count += 1;
        }
    }

    if (! edits.styleOn || segs.empty())
        return;

    StyleStats combined {};
    for (std::size_t c = 0; c < combined.size(); ++c)
    {
        combined[c].amountSum = edits.styleBase[c].amountSum + plan.style[c].amountSum;
        combined[c].count = edits.styleBase[c].count + plan.style[c].count;
    }

    for (std::size_t i = 0; i < segs.size(); ++i)
    {
        Segment& s = segs[i];
        const bool undecided = edits.decisions.count (s.start) == 0;
        if (s.styleClass >= 0)
        {
            // A piece that carries the decision of the segment it was cut from is decided too:
            // restyling it would apply what the user rejected.
            if (! undecided || s.isProtected || s.decision != decisionKeep)
                continue;
            const StylePair& pair = combined[(std::size_t) s.styleClass];
            // Below five decisions, earlier ones included, a class is left alone.
            if (pair.count < 5)
                continue;
            const double m = clampd ((double) pair.amountSum / (double) pair.count, 0.0, 1.0);
            if (! std::isfinite (m) || std::fabs (m - 1.0) < 0.15)
                continue;
            // Rounds to steps of 0.05: a sum of 3.7 over 6 decisions is about 0.617 and becomes
            // 0.6, turning a suggested -5 dB into -3 dB.
            const double rounded = std::round (m * 20.0) / 20.0;
            if (rounded == 1.0)
                continue;
            s.amount = (float) rounded;
            s.appliedDb = (float) (rounded * (double) s.suggestedDb);
            s.styleFollowed = 1;
            ++plan.styledMoves;
        }
        else if (i > 0)
        {
            // A segment that is no move takes over the amount of the styled move right before it
            // in its phrase. This relies on walking forward, so that move is already restyled.
            const Segment& before = segs[i - 1];
            if (before.styleFollowed && s.suggestedDb != 0.0f && before.phrase == s.phrase && undecided
                && s.decision == decisionKeep)
            {
                s.amount = before.amount;
                s.appliedDb = (float) ((double) s.suggestedDb * (double) s.amount);
            }
        }
    }
}

} // namespace gw::planner
