/*
 * Sorts each non-consonant unit of a phrase into a numbered cause by how far its level stands from
 * its neighbours, and for some causes sets the unit's expression. The units are judged one by one
 * first; then, for vocals from version 2 on, the held-peak pass reads those causes, may replace
 * them with 8 and yields one factor for the phrase. Only after that are the results copied to the
 * plan's segments, so the order of the three passes matters. A unit that no test matches keeps the
 * cause it came in with.
 */
#include "PhraseWork.h"

#include <algorithm>
#include <cmath>

namespace gw::planner
{

namespace
{
    double accentShare (const Tuning& t) { return clampd (t.strategy.accentKeep * (1.2 - t.preserve), 0.0, 1.0); }

    // The max caps the result at 0.85 however high preserve is; preserve 1 gives 1 - 0.2 = 0.8.
    double emphasisKeep (const Tuning& t) { return 1.0 - std::max (0.15, 0.5 * (1.4 - t.preserve)); }

    double heldPeakKeep (const Tuning& t) { return 1.0 - clampd (0.1 * (1.4 - t.preserve), 0.03, 0.3); }

    // A repeating figure: a unit 2-4 places away that stands out the same way at the same level.
    bool repeatsNearby (const std::vector<Unit>& units, std::size_t i)
    {
        const Unit& u = units[i];
        const double x = u.vsNeighboursDb;
        // Direct neighbours are left out, and consonants still count as places although they can
        // never match.
        static const int offsets[] = { -4, -3, -2, 2, 3, 4 };
        for (const int d : offsets)
        {
            const auto j = (std::ptrdiff_t) i + d;
            if (j < 0 || j >= (std::ptrdiff_t) units.size())
                continue;
            const Unit& o = units[(std::size_t) j];
            if (o.isConsonant)
                continue;
            if (std::fabs ((double) o.levelDb - (double) u.levelDb) <= 1.0 && sameSignLikeSize (x, o.vsNeighboursDb))
                return true;
        }
        return false;
    }

    void causeOf (Unit& u, const std::vector<Unit>& units, std::size_t i, const Tuning& t)
    {
        const double x = u.vsNeighboursDb;
        const double T = t.tolerance;
        const double pv = u.presenceVsNeighboursDb;
        const bool tests = t.strategy.presenceTests && u.presenceComparable && std::fabs (x) >= 2.0;

        // Runs first and returns, so a repeating figure is never taken for an accent or a masked
        // unit. It also accepts a difference of exactly T, which the branches below do not.
        if (t.strategy.repeatPatterns && std::fabs (x) >= T && repeatsNearby (units, i))
        {
            u.cause = 7;
            u.expression = 0.05f;
            return;
        }
        if (x < -T)
        {
            const double tone = u.body.tone;
            // With a neighbour tone of 0.2 the unit needs 0.45; below a neighbour tone of 0.1 the
            // fixed 0.25 decides.
            if (tone >= 0.25 && tone >= 2.0 * (double) u.neighbourTone + 0.05)
            {
                u.cause = 3;
                u.expression = 0.1f;
            }
            else if (tests)
            {
                // The presence must fall well beyond the level: at x = -8 the limit is -2.8 - 4 =
                // -6.8 dB. Values between that and -1.5 leave the cause as it was.
                if (pv <= 0.35 * x - 4.0)
                {
                    u.cause = 2;
                    u.expression = 0.5f;
                }
                else if (std::fabs (pv) <= 1.5)
                    u.cause = 1;
            }
        }
        else if (x > T)
        {
            if (u.hardStart && (double) u.body.crestDb - (double) u.neighbourCrestDb >= t.strategy.accentCrestDb)
            {
                u.cause = 4;
                u.expression = (float) accentShare (t);
            }
            else if (tests && pv >= 0.35 * x + 4.0)
            {
                u.cause = 4;
                u.expression = (float) accentShare (t);
            }
            else if (tests && std::fabs (pv) <= 1.5)
                u.cause = 5;
            else if (t.version >= 2 && t.isVocal() && u.hardStart && x < 12.0)
            {
                u.cause = 9;
                // Reaches 1 as x nears 12, so there is no jump where this case ends. At x = 9 with
                // preserve 1 it is 1 - 0.5 * 0.8 = 0.6.
                u.expression = (float) (1.0 - (1.0 - clampd ((x - 6.0) / 6.0, 0.0, 1.0)) * emphasisKeep (t));
            }
        }
    }

    std::uint64_t hopsOf (const Unit& u)
    {
        std::uint64_t n = 0;
        // Ranges are half-open, and gaps between them do not count.
        for (const auto& [a, b] : u.ranges)
            n += b - a;
        return n;
    }

    // The emotional high point of a phrase keeps most of its level; its cuts are scaled by the factor.
    double findHeldPeak (std::vector<Unit>& units, const Tuning& t)
    {
        double peakFactor = 1.0, best = 0.0;
        double maxLevel = -1e30;
        bool any = false;
        for (const auto& u : units)
            if (! u.isConsonant)
            {
                maxLevel = std::max (maxLevel, (double) u.levelDb);
                any = true;
            }
        if (! any)
            return peakFactor;

        const double T = t.tolerance;
        const double k8 = heldPeakKeep (t);
        for (std::size_t i = 0; i < units.size(); ++i)
        {
            Unit& u = units[i];
            const double x = u.vsNeighboursDb;
            // Written as a negation so that a NaN difference is skipped too.
            if (u.isConsonant || u.cause == 7 || ! (x > T))
                continue;
            // Falls from 1 at the phrase's loudest unit to 0 at 3 dB below it.
            const double closeness = clampd (1.0 - (maxLevel - (double) u.levelDb) / 3.0, 0.0, 1.0);
            if (closeness <= 0.0)
                continue;

            // Consonants right after it that carry on at nearly its level extend the hold.
            std::uint64_t length = hopsOf (u);
            std::uint64_t reachedEnd = u.ranges.back().second;
            for (std::size_t j = i + 1; j < units.size(); ++j)
            {
                const Unit& c = units[j];
                // A gap of at most one hop is bridged; the first unit that fails ends the hold.
                // Ranges must not be empty here.
                if (! c.isConsonant || c.ranges.front().first > reachedEnd + 1
                    || (double) c.levelDb < (double) u.levelDb - 6.0)
                    break;
                length += hopsOf (c);
                reachedEnd = c.ranges.back().second;
            }
            // Nothing up to 350 ms, full from 1200 ms; 775 ms gives 0.5.
            const double hold = clampd (((double) length * (double) t.hopMs - 350.0) / 850.0, 0.0, 1.0);

            bool wordFollows = false;
            for (std::size_t j = i + 1; j < units.size() && ! wordFollows; ++j)
                wordFollows = ! units[j].isConsonant;
            const double after = wordFollows ? 0.7 : 1.0;
            const double colour =
                (t.strategy.presenceTests && u.presenceComparable && std::fabs ((double) u.presenceVsNeighboursDb) <= 1.5)
                    ? 0.8
                    : 1.0;
            // A product, so one factor near 0 rules the unit out. The last term halves the
            // strength as x goes from 10 to 16 dB.
            const double s = closeness * hold * after * colour * (1.0 - 0.5 * clampd ((x - 10.0) / 6.0, 0.0, 1.0));
            if (s <= 0.02)
                continue;

            const double f = 1.0 - s * k8;
            // An accent whose expression is already at or below f stays as it is, while causes 0,
            // 5 and 9 give way in either case.
            if ((double) u.expression > f || u.cause == 0 || u.cause == 5 || u.cause == 9)
            {
                u.cause = 8;
                u.expression = (float) f;
            }
            // Only the strongest peak sets the phrase's factor; on a tie the earlier one stays.
            if (s > best)
            {
                best = s;
                // The phrase's cuts are scaled as the moves themselves are, by the character.
                peakFactor = characterShare (f, u.cause, t);
            }
        }
        return peakFactor;
    }
}

void findCauses (PhraseWork& pw, const Tuning& t, Plan& plan)
{
    auto& units = pw.units;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (! units[i].isConsonant)
            causeOf (units[i], units, i, t);

    pw.peakFactor = (t.version >= 2 && t.isVocal()) ? findHeldPeak (units, t) : 1.0;

    for (std::size_t j = 0; j < pw.segmentCount; ++j)
    {
        Segment& s = plan.segments[pw.firstSegment + j];
        const Unit& u = units[pw.unitOf[j]];
        // Segments of other roles are measured by their own level, since the unit's difference
        // does not describe them.
        s.vsNeighboursDb = (s.role == 0 || s.role == 2) ? u.vsNeighboursDb
                                                        : (float) ((double) s.levelDb - (double) u.neighbourMedianDb);
        s.cause = u.cause;
        // Read after the held-peak pass, so an accent turned into cause 8 is no longer flagged.
        s.accent = u.cause == 4 ? 1 : 0;
        s.presenceVsNeighboursDb = u.presenceVsNeighboursDb;
    }
}

} // namespace gw::planner
