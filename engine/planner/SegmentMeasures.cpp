/*
 * Turns a phrase's cuts into measured plan segments, groups those into units and sets each unit
 * against its neighbours. The first pass over a phrase writes the segments with their roles; the
 * second reads those roles back to build the units. compareUnits works on these units, so it has
 * to run after the measuring. Records are addressed by index here, and converted to hop numbers
 * when a segment is written.
 */
#include "PhraseWork.h"

#include <algorithm>
#include <cmath>

namespace gw::planner
{

namespace
{
    // Averages linear power and converts afterwards, so loud records weigh more than they would in
    // a mean of dB values.
    double meanPowerDb (const Records& recs, std::uint64_t a, std::uint64_t b)
    {
        double sum = 0.0;
        for (std::uint64_t k = a; k < b; ++k)
            sum += recs[k].power;
        return dbOfPower (sum / (double) (b - a));
    }

    // Deviation of a segment's surroundings from the target, from 500 ms blocks; false when the
    // surroundings are too thin to say.
    bool blockContext (std::int64_t m, const Tuning& t, const Work& w, double& context)
    {
        const auto n = (std::int64_t) w.records.size();
        const std::int64_t near = t.hops (1200.0);
        const std::int64_t wide = t.hops (20000.0);
        const std::int64_t neighbour = t.hops (8000.0);
        const std::int64_t lo = std::max<std::int64_t> (0, m - near);
        const std::int64_t hi = std::min (m + near, n);
        // Prefix sums give count and power of the active records in [lo, hi) by one subtraction
        // each, however long the window; hi may equal n because entry i covers the records before
        // i.
        const std::int64_t count = w.activeCountPrefix[(std::size_t) hi] - w.activeCountPrefix[(std::size_t) lo];
        if (count < 20)
            return false;
        const double local =
            dbOfPower ((w.activePowerPrefix[(std::size_t) hi] - w.activePowerPrefix[(std::size_t) lo]) / (double) count);

        const auto& blocks = w.blocks;
        // Relies on the blocks being sorted by middle. Starting at the wider radius leaves just
        // the far side to be checked in the loop.
        const auto from = std::lower_bound (blocks.begin(), blocks.end(), m - std::max (wide, neighbour),
                                            [] (const Blk& b, std::int64_t v) { return b.middle < v; });
        double sum = 0.0;
        int sumCount = 0;
        std::vector<double> levels;
        for (auto it = from; it != blocks.end(); ++it)
        {
            const std::int64_t d = it->middle > m ? it->middle - m : m - it->middle;
            if (it->middle > m && d > std::max (wide, neighbour))
                break;
            if (d <= wide)
            {
                sum += w.blockPower[(std::size_t) (it - blocks.begin())];
                ++sumCount;
            }
            // Blocks within the near window are left out, as local already covers them and would
            // otherwise be compared partly with itself.
            if (d > near && d <= neighbour)
                levels.push_back (it->levelDb);
        }
        if (levels.size() < 4)
            return false;
        const double med = medianOf (std::move (levels));
        const double wideLevel = sumCount == 0 ? med : dbOfPower (sum / (double) sumCount);
        // With local -18, med -20, wideLevel -26 and preserve 0.8 this gives 2 + 0.2 * 6 = 3.2 dB.
        // A higher preserve lets less of the slow drift between med and wideLevel count.
        context = (local - med) + (1.0 - t.preserve) * (med - wideLevel);
        return true;
    }
}

// Resizes plan.segments, which can move every segment, so it must not run while other phrases are
// being measured into the same plan.
void measureSegments (PhraseWork& pw, const Tuning& t, const Work& w, Plan& plan)
{
    pw.firstSegment = plan.segments.size();
    pw.segmentCount = pw.cuts.size();
    plan.segments.resize (pw.firstSegment + pw.segmentCount);
    measureSegmentsInPlace (pw, t, w, plan);
}

// Expects plan.segments to reach firstSegment + cuts.size() already, and each cut to hold at least
// one record. The loops go by cuts.size(), so pw.segmentCount has to agree with it.
void measureSegmentsInPlace (PhraseWork& pw, const Tuning& t, const Work& w, Plan& plan)
{
    const auto& recs = w.records;
    const auto& cuts = pw.cuts;
    const Phrase& phrase = plan.phrases[pw.phraseIndex];
    const double Lp = phrase.levelDb;
    const std::size_t count = cuts.size();
    const double hopMs = t.hopMs;

    std::vector<Body> bodies (count);
    for (std::size_t j = 0; j < count; ++j)
        bodies[j] = bodyStats (recs, { { cuts[j].first, cuts[j].end } }, t.strategy.breathFilter,
                               t.strategy.attackSkipMs, t);

    auto lengthMs = [&] (std::size_t j) { return (double) (cuts[j].end - cuts[j].first) * hopMs; };
    // At 10 ms hops in a phrase at -20 dB, a segment needs 10 hops and a level of -35 dB or more
    // to count as real.
    auto isReal = [&] (std::size_t j) { return lengthMs (j) >= 100.0 && (double) bodies[j].levelDb >= Lp - 15.0; };

    // Found ahead of the main loop because the roles depend on it; a short or quiet tail does not
    // take the last place from the real segment before it.
    bool hasLastReal = false;
    std::size_t lastReal = 0;
    for (std::size_t j = 0; j < count; ++j)
        if (isReal (j))
        {
            hasLastReal = true;
            lastReal = j;
        }

    const bool useBlocks = t.version >= 3 && w.blocks.size() >= 6;

    for (std::size_t j = 0; j < count; ++j)
    {
        const std::uint64_t a = cuts[j].first, b = cuts[j].end;
        const std::uint64_t n = b - a;
        double tone = 0.0, peak = -120.0;
        for (std::uint64_t k = a; k < b; ++k)
        {
            tone += recs[k].tone;
            peak = std::max (peak, (double) recs[k].peakDb);
        }
        tone /= (double) n;

        const Body& body = bodies[j];
        const bool shortOrQuiet = ! isReal (j);
        // Compares the first third with the last: 30 records give 10 against 10. The minimum of 1
        // keeps both ranges filled for segments under three records.
        const std::uint64_t k3 = std::max<std::uint64_t> (1, n / 3);
        const double drop = meanPowerDb (recs, a, a + k3) - meanPowerDb (recs, b - k3, b);
        const bool decay = j > 0 && (double) bodies[j - 1].levelDb - 3.0 > (double) body.levelDb;
        const bool isLastReal = hasLastReal && j == lastReal;

        // 3 is short or quiet, 2 falls away, 0 is a hard start and 1 a soft one. A drop of 8 dB
        // makes a soft start 2 anywhere, but a hard start only when it is the phrase's last real
        // segment.
        int role = 0;
        if (shortOrQuiet)
            role = 3;
        else if (cuts[j].hardStart)
            role = (isLastReal && drop >= 6.0) ? 2 : 0;
        else
            role = (drop >= 6.0 || (isLastReal && decay)) ? 2 : 1;

        // The phrase's own offset stands whenever blocks are not used or blockContext finds too
        // little around the segment.
        double context = phrase.offsetDb;
        if (useBlocks)
        {
            double c = 0.0;
            if (blockContext ((std::int64_t) ((a + b) / 2), t, w, c))
                context = c;
        }

        Segment& s = plan.segments[pw.firstSegment + j];
        // Clears whatever the place held before, including fields not set below such as
        // suggestedDb.
        s = Segment {};
        s.start = recs[a].hop;
        // The end is exclusive, and taken from the last record because b may lie one past the
        // final record.
        s.end = recs[b - 1].hop + 1;
        s.phrase = (std::int32_t) pw.phraseIndex;
        s.levelDb = body.levelDb;
        s.peakDb = (float) peak;
        s.tone = (float) tone;
        s.contextDb = (float) context;
        s.presenceDb = body.presenceDb;
        s.crestDb = body.crestDb;
        s.hardStart = cuts[j].hardStart;
        s.role = role;
    }

    // Words or notes with their held continuations.
    pw.units.clear();
    pw.unitOf.assign (count, 0);
    for (std::size_t j = 0; j < count; ++j)
    {
        const Segment& s = plan.segments[pw.firstSegment + j];
        // Roles 0, 1, 3, 1 give unitOf 0, 0, 1, 2: the last segment opens its own unit, since a
        // consonant cannot be continued.
        const bool continues = (s.role == 1 || s.role == 2) && ! pw.units.empty() && ! pw.units.back().isConsonant;
        if (! continues)
        {
            Unit u;
            u.isConsonant = s.role == 3 ? 1 : 0;
            u.hardStart = s.hardStart;
            pw.units.push_back (std::move (u));
        }
        Unit& u = pw.units.back();
        u.ranges.push_back ({ cuts[j].first, cuts[j].end });
        pw.unitOf[j] = pw.units.size() - 1;
    }
    for (auto& u : pw.units)
    {
        // Measured over all ranges together once the grouping is complete, not averaged from the
        // segments' levels.
        u.body = bodyStats (recs, u.ranges, t.strategy.breathFilter, t.strategy.attackSkipMs, t);
        u.levelDb = u.body.levelDb;
    }
}

// Lists earlier units first, nearest first, then later ones. Each side has its own limit, so a
// unit at the phrase's edge gets fewer neighbours rather than more from the other side.
std::vector<std::size_t> nonConsonantNeighbours (const std::vector<Unit>& units, std::size_t i, int perSide)
{
    std::vector<std::size_t> out;
    int taken = 0;
    for (std::size_t j = i; j-- > 0 && taken < perSide;)
        if (! units[j].isConsonant)
        {
            out.push_back (j);
            ++taken;
        }
    taken = 0;
    for (std::size_t j = i + 1; j < units.size() && taken < perSide; ++j)
        if (! units[j].isConsonant)
        {
            out.push_back (j);
            ++taken;
        }
    return out;
}

// Consonant units are compared too, but never serve as neighbours.
void compareUnits (PhraseWork& pw, const Plan& plan)
{
    const double Lp = plan.phrases[pw.phraseIndex].levelDb;
    auto& units = pw.units;
    std::vector<double> levels, presences, tones, crests;
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        Unit& u = units[i];
        const auto near = nonConsonantNeighbours (units, i, 3);
        levels.clear();
        presences.clear();
        tones.clear();
        crests.clear();
        // One neighbour without valid presence is enough to switch off the presence comparison for
        // this unit.
        bool allPresence = u.body.presenceValid != 0;
        for (const std::size_t j : near)
        {
            levels.push_back (units[j].levelDb);
            presences.push_back (units[j].body.presenceDb);
            tones.push_back (units[j].body.tone);
            crests.push_back (units[j].body.crestDb);
            allPresence = allPresence && units[j].body.presenceValid;
        }
        // Neighbours at -22, -20, -19 and -18 have the median -19.5, so a unit at -15 stands 4.5
        // dB above them. A unit with no neighbours is held against the phrase level.
        u.neighbourMedianDb = (float) (near.empty() ? Lp : medianOf (levels));
        u.vsNeighboursDb = (float) ((double) u.levelDb - (double) u.neighbourMedianDb);
        u.presenceComparable = (allPresence && ! near.empty()) ? 1 : 0;
        u.presenceVsNeighboursDb = u.presenceComparable ? (float) ((double) u.body.presenceDb - medianOf (presences)) : 0.0f;
        u.neighbourTone = (float) (near.empty() ? 0.0 : medianOf (tones));
        // Falling back to the unit's own crest makes a lone unit show no crest difference.
        u.neighbourCrestDb = (float) (near.empty() ? (double) u.body.crestDb : medianOf (crests));
    }
}

} // namespace gw::planner
