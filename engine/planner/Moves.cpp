/*
 * Works out the gain move of each segment in one phrase and writes it into the plan. A note part,
 * from the level against its neighbours, and a phrase part, from the level against its context,
 * are scaled by confidence, partly withheld for the natural character, then summed and limited.
 * Segments must be handled in time order, because held notes, fades and short sounds build on the
 * suggestion and amount already stored for the segment before. The phrase weight and the segments'
 * levels must be in place beforehand.
 */
#include "PhraseWork.h"

#include <algorithm>
#include <cmath>

namespace gw::planner
{

namespace
{
    // Leaves a dead zone around zero and starts from 0 at its edge, so moves grow without a jump:
    // with a threshold of 1, 3 gives 2, -3 gives -2 and 0.8 gives 0.
    double excessOver (double v, double threshold)
    {
        if (v > threshold)
            return v - threshold;
        if (v < -threshold)
            return v + threshold;
        return 0.0;
    }

    // Protect ranges are in samples, segments in hops; the product is widened so no hop index overflows.
    bool isProtectedBy (const UserEdits& edits, const Segment& s, int hop)
    {
        // Both ranges are half-open, so a protect range that ends exactly where the segment starts
        // does not touch it.
        const __int128 startSample = (__int128) s.start * hop;
        const __int128 endSample = (__int128) s.end * hop;
        for (const auto& r : edits.protects)
            if (! r.review && (__int128) r.start < endSample && (__int128) r.end > startSample)
                return true;
        return false;
    }

    // Skips consonants and returns a pointer into units, or null when no word lies on that side.
    const Unit* nearestWord (const std::vector<Unit>& units, std::size_t i, bool before)
    {
        if (before)
        {
            for (std::size_t j = i; j-- > 0;)
                if (! units[j].isConsonant)
                    return &units[j];
        }
        else
        {
            for (std::size_t j = i + 1; j < units.size(); ++j)
                if (! units[j].isConsonant)
                    return &units[j];
        }
        return nullptr;
    }

    // Shrinks the confidence of a unit that is part of a trend rather than standing out on its own;
    // may mark it as part of a build-up or fade.
    double trendFactor (const std::vector<Unit>& units, std::size_t ui, const Tuning& t, std::int32_t& cause)
    {
        const Unit& u = units[ui];
        const double x = u.vsNeighboursDb, L = u.levelDb;
        // With practically no offset there is no trend to judge, and the cause stays as it is.
        if (std::fabs (x) < 1e-6)
            return 1.0;
        const Unit* before = nearestWord (units, ui, true);
        const Unit* after = nearestWord (units, ui, false);
        // Both the level and the offset must resemble this unit's; a missing neighbour never
        // matches.
        auto alike = [&] (const Unit* o) {
            return o != nullptr && std::fabs ((double) o->levelDb - L) <= 2.0 && sameSignLikeSize (x, o->vsNeighboursDb);
        };
        const double near = (alike (before) || alike (after)) ? 0.4 : 1.0;

        bool checkBuildUp = false;
        double factor = near;
        // Steps of at least 0.5 dB in the same direction on both sides, such as -20, -19, -18 dB,
        // cap the factor at 0.5.
        if (before != nullptr && after != nullptr
            && ((L - before->levelDb >= 0.5 && after->levelDb - L >= 0.5)
                || (before->levelDb - L >= 0.5 && L - after->levelDb >= 0.5)))
        {
            factor = std::min (near, 0.5);
            checkBuildUp = true;
        }
        else if ((before == nullptr) != (after == nullptr))
        {
            // With a word on one side only, a similar offset at a level more than 2 dB away still
            // lowers the factor to 0.6, without marking a build-up.
            const Unit* o = before != nullptr ? before : after;
            if (sameSignLikeSize (x, o->vsNeighboursDb) && near == 1.0)
                factor = 0.6;
            else
                checkBuildUp = near == 0.4;
        }
        else
            checkBuildUp = near == 0.4;

        // Fills in the cause only where none was set, so an earlier finding is not overwritten.
        if (checkBuildUp && cause == 0 && std::fabs (x) > t.tolerance)
            cause = 6;
        return factor;
    }
}

double characterShare (double f, std::int32_t cause, const Tuning& t)
{
    // Full shares pass unchanged. For f = 0.5, forward gives 0.675 (cause 7 stays at 0.5), natural
    // gives 0.2 in version 1 and about 0.22 later. The later curve reaches 1 smoothly, while
    // version 1 jumps from just under 0.4.
    if (f >= 1.0)
        return f;
    if (t.character == forward)
        return cause == 7 ? f : f + 0.35 * (1.0 - f);
    if (t.character == natural)
        return t.version == 1 ? 0.4 * f : f * (0.4 + 0.6 * f * f * f * f);
    return f;
}

void suggestMoves (const PhraseWork& pw, const Tuning& t, const Work& w, const UserEdits& edits, Plan& plan)
{
    const Phrase& phrase = plan.phrases[pw.phraseIndex];
    const bool v3 = t.version >= 3;
    // The minus sign makes the gain oppose the excess: too loud becomes a cut, too quiet a lift.
    const double A = t.strategy.noteGain * (v3 ? -0.5 : -1.0) * t.ride;
    const double phraseThreshold = v3 ? 0.5 : t.tolerance;
    const double weight = phrase.weight;
    const double K = t.phraseFactor * t.strategy.phraseGain * (v3 ? -1.6 : -1.0) * t.ride * weight;
    // Rises from 0 at a weight of 0.25 to 1 at 0.5, the same ramp the note confidence gets below.
    const double gpw = clampd (4.0 * (weight - 0.25), 0.0, 1.0);
    const double T = t.tolerance;
    const double hopMs = t.hopMs;

    for (std::size_t j = 0; j < pw.segmentCount; ++j)
    {
        Segment& s = plan.segments[pw.firstSegment + j];
        const std::size_t ui = pw.unitOf[j];
        const Unit& u = pw.units[ui];
        const double v = s.vsNeighboursDb;

        // Level counts from 6 dB below the gate to 6 dB above it, length from 30 to 150 ms. A 90
        // ms segment right at the gate gets 0.5 * 0.5 = 0.25.
        double conf = clampd (((double) s.levelDb - (w.gate - 6.0)) / 12.0, 0.0, 1.0)
                      * clampd (((double) (s.end - s.start) * hopMs - 30.0) / 120.0, 0.0, 1.0);
        conf *= trendFactor (pw.units, ui, t, s.cause);

        const double f = characterShare (u.expression, s.cause, t);
        // Role 3 is stored as fully correctable and its confidence is not reduced by the
        // expression share.
        if (s.role == 3)
            s.expression = 1.0f;
        else
        {
            s.expression = (float) f;
            if (f < 1.0)
                conf *= f;
        }
        s.confidence = (float) conf;
        s.phraseConfidence = (float) weight;

        const double e = excessOver (v, T);
        s.isProtected = isProtectedBy (edits, s, plan.hop) ? 1 : 0;

        double U = e * conf * A;
        // Drops the note part for lifts of anything more than 12 dB under its neighbours, and for
        // protected segments; the phrase part still applies.
        if ((U > 0.0 && v < -12.0) || s.isProtected)
            U = 0.0;
        double V = excessOver (s.contextDb, phraseThreshold) * K;
        if (V < 0.0)
            V *= pw.peakFactor;

        double Uk = U, Vk = V, W = 0.0;
        if (t.character == natural)
        {
            if (t.version == 1)
            {
                // Version 1 is all or nothing: below 0.5 the whole part moves to the withheld sum.
                if (U != 0.0 && conf < 0.5)
                {
                    W = U;
                    Uk = 0.0;
                }
                if (weight < 0.5 && V != 0.0)
                {
                    W += V;
                    Vk = 0.0;
                }
            }
            else
            {
                // Splits each part instead: at conf 0.375, g is 0.5, so a 2 dB note move is ridden
                // by 1 dB and withheld by 1 dB.
                const double g = clampd (4.0 * (conf - 0.25), 0.0, 1.0);
                Uk = g * U;
                Vk = gpw * V;
                W = (1.0 - g) * U + (1.0 - gpw) * V;
            }
        }
        s.withheldDb = (s.role == 0 && std::fabs (W) >= 0.2) ? (float) clampd (W, t.cut, t.boost) : 0.0f;

        const bool first = j == 0;
        const double prev = first ? 0.0 : (double) plan.segments[pw.firstSegment + j - 1].suggestedDb;
        const double M = clampd (Uk + Vk, t.cut, t.boost);
        double X = M;
        // Role 3 may take over a lift but not exceed its own target: prev 2 and M 1 give 1, prev
        // -1 and M 1 give 0. A negative M still cuts.
        switch (s.role)
        {
            case 1: X = t.strategy.heldNoteOwnCut ? std::min (prev, M) : prev; break;
            case 2: X = prev; break;
            case 3: X = std::min (std::max (prev, 0.0), M); break;
            default: break;
        }
        // Whether it follows the move before it is settled here, before the headroom limits below.
        const bool follows = s.role != 0 && X == prev && X != 0.0;

        // Keeps a lifted peak at or below -0.3 dB: a peak at -2 allows 1.7 dB, and one already
        // above the limit allows no lift.
        if (X > 0.0)
            X = std::min (X, std::max (0.0, -0.3 - (double) s.peakDb));
        // With a tone above 0.35, a lift may not exceed the one before it.
        if (X > 0.0 && s.tone > 0.35f)
            X = std::min (std::max (prev, 0.0), X);

        int kind = 0;
        if (std::fabs (X) < 0.05)
            X = 0.0;
        else
            kind = std::fabs (Uk) < std::fabs (Vk) ? 2 : 1;
        // A segment that merely repeats the previous gain is no move of its own.
        if (s.role == 2 || ((s.role == 1 || s.role == 3) && X == prev && X != 0.0))
            kind = 0;
        s.suggestedDb = (float) X;
        s.kind = kind;

        const DecisionLookup d = lookUpDecision (edits, s.start);
        s.decision = d.decision;
        const bool ownDecision = d.found && d.decision != decisionKeep;
        double amount = d.amount;
        // A follower takes the amount of the segment before it, so both are scaled alike: after an
        // amount of 0.5, a -2 dB suggestion applies -1 dB. Its own decision, other than keep,
        // takes precedence. Using follows keeps this true when headroom has trimmed the lift.
        if ((follows || kind == 0) && ! first && ! ownDecision && X != 0.0)
            amount = plan.segments[pw.firstSegment + j - 1].amount;
        s.amount = (float) amount;
        s.appliedDb = (float) ((double) s.suggestedDb * amount);
    }
}

} // namespace gw::planner
