#include "Remap.h"

#include "Levels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace gw
{
namespace
{
constexpr float voicedDb = -60.0f;   // below this on both sides a hop pair says nothing
constexpr float matchFloorDb = -70.0f;
constexpr int margin = 50;           // hops of context on each side of a mark's profile
constexpr int coarseStep = 3;
constexpr double distanceWeight = 0.0004;
constexpr double infinity = std::numeric_limits<double>::infinity();

// A mark's level search costs about profile length x candidate count pair evaluations. Above this
// (a mark hours long, only a damaged project holds one) the search would stall the host instead of
// answering, so such a mark is left at the plain shift and flagged for review.
constexpr double maxSearchWork = 4294967296.0;

// Floor division: hop k covers k*h .. (k+1)*h - 1 everywhere in the system, so a position before the
// timeline's zero belongs to the hop below it (position -1 is in hop -1), as in the capture.
std::int64_t floorDiv (std::int64_t x, std::int64_t h) noexcept
{
    const auto q = x / h;
    return (x % h != 0 && x < 0) ? q - 1 : q;
}

std::int64_t ceilDiv (std::int64_t x, std::int64_t h) noexcept
{
    const auto q = x / h;
    return (x % h != 0 && x > 0) ? q + 1 : q;
}

std::int64_t saturate (__int128 v) noexcept
{
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    return v < lo ? lo : (v > hi ? hi : (std::int64_t) v);
}

std::int64_t addSat (std::int64_t a, std::int64_t b) noexcept { return saturate ((__int128) a + b); }
std::int64_t mulSat (std::int64_t a, std::int64_t b) noexcept { return saturate ((__int128) a * b); }

bool withinHopRange (std::int64_t hop) noexcept
{
    return hop >= -DenseLevels::maxHopIndex && hop <= DenseLevels::maxHopIndex;
}

float levelOf (const Frame& f) noexcept
{
    // A power that is not a finite number (a damaged project) would poison every sum it enters:
    // such a hop counts as one without a frame.
    const double db = powerToDb (f.weighted);
    return std::isfinite (db) ? (float) std::max ((double) DenseLevels::missingDb, db) : DenseLevels::missingDb;
}

/** Voiced hops (level above -60 dB) of a take in [a, b), counted up to `enough`; walks only the
    frames that are there, so any range costs at most the take's size. */
int voicedHopsIn (const AnalysisData& take, std::int64_t a, std::int64_t b, int enough)
{
    int n = 0;
    for (auto it = take.frames.lower_bound (a); it != take.frames.end() && it->first < b && n < enough; ++it)
        if (levelOf (it->second) > voicedDb)
            ++n;
    return n;
}

/** The cost of laying profile f (n values) on partner levels e(i), i = -1 .. n (e(-1) and e(n) are
    the outer neighbours). */
template <typename Partner>
double matchCost (const float* f, std::size_t n, Partner&& e)
{
    double sumE = 0.0, sumF = 0.0;
    std::int64_t counted = 0, voicedInProfile = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float fi = f[i], ei = e ((std::int64_t) i);
        if (fi < voicedDb && ei < voicedDb)
            continue;
        sumE += ei;
        sumF += fi;
        ++counted;
        if (fi >= voicedDb)
            ++voicedInProfile;
    }
    if (counted < 8 || voicedInProfile < 8)
        return infinity;

    const double offset = (sumE - sumF) / (double) counted;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float fi = f[i], ei = e ((std::int64_t) i);
        if (fi < voicedDb && ei < voicedDb)
            continue;
        // A level may meet its partner or either neighbour: a hop of timing slack.
        const double r = std::max (matchFloorDb, fi) + offset;
        const double before = std::max (matchFloorDb, e ((std::int64_t) i - 1));
        const double after = std::max (matchFloorDb, e ((std::int64_t) i + 1));
        const double here = std::max (matchFloorDb, ei);
        sum += std::min ({ std::fabs (r - before), std::fabs (r - here), std::fabs (r - after) });
    }
    return std::max (std::fabs (offset) - 1.0, 0.0) * 0.12 + sum / (double) counted;
}

// Four levels at a time: both takes' level arrays are long and every remap walks them hundreds of
// times, so the inner loops work on vectors of four floats (GCC and Clang vector extensions; plain
// arithmetic on each element, nothing target-specific).
typedef float Lanes __attribute__ ((vector_size (16)));
typedef std::int32_t LaneMask __attribute__ ((vector_size (16)));

inline LaneMask splatMask (std::int32_t x) noexcept { return LaneMask { x, x, x, x }; }

inline Lanes load4 (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
inline Lanes splat (float x) noexcept { return Lanes { x, x, x, x }; }
inline Lanes keep (Lanes v, LaneMask m) noexcept { return (Lanes) ((LaneMask) v & m); }
inline Lanes select (LaneMask m, Lanes a, Lanes b) noexcept { return (Lanes) (((LaneMask) a & m) | ((LaneMask) b & ~m)); }
inline Lanes abs4 (Lanes v) noexcept { return (Lanes) ((LaneMask) v & splatMask (0x7fffffff)); }
inline Lanes max4 (Lanes a, Lanes b) noexcept { return select (a > b, a, b); }
inline Lanes min4 (Lanes a, Lanes b) noexcept { return select (a < b, a, b); }
inline double sum4 (Lanes v) noexcept { return (double) v[0] + (double) v[1] + (double) v[2] + (double) v[3]; }

struct PairSums
{
    double sumE = 0.0, sumF = 0.0, counted = 0.0, voicedInProfile = 0.0;
};

/** The first pass of the cost where every partner lies in memory (e[0] .. e[n-1]): sums over the
    pairs that are not both below -60 dB. Lane sums are widened to double every 256 values so that
    long marks keep their precision. */
PairSums sumPairsInMemory (const float* f, std::size_t n, const float* e) noexcept
{
    constexpr std::size_t chunk = 256;
    const Lanes voiced = splat (voicedDb), one = splat (1.0f);
    PairSums s;
    const std::size_t whole = n - n % 4;
    for (std::size_t start = 0; start < whole; start += chunk)
    {
        const auto end = std::min (whole, start + chunk);
        Lanes se {}, sf {}, c {}, v {};
        for (auto i = start; i < end; i += 4)
        {
            const Lanes fi = load4 (f + i), ei = load4 (e + i);
            const LaneMask voicedF = fi >= voiced;
            const LaneMask m = voicedF | (ei >= voiced);
            se += keep (ei, m);
            sf += keep (fi, m);
            c += keep (one, m);
            v += keep (one, voicedF);
        }
        s.sumE += sum4 (se);
        s.sumF += sum4 (sf);
        s.counted += sum4 (c);
        s.voicedInProfile += sum4 (v);
    }
    for (auto i = whole; i < n; ++i)
    {
        if (f[i] < voicedDb && e[i] < voicedDb)
            continue;
        s.sumE += e[i];
        s.sumF += f[i];
        s.counted += 1.0;
        s.voicedInProfile += f[i] >= voicedDb ? 1.0 : 0.0;
    }
    return s;
}

/** The cost where every partner and both outer neighbours lie in memory (e[-1] .. e[n]); fc and g
    are f and e with -70 dB as their floor (either may be null: then the floor is applied here).
    Every term of the second pass is at least 0, so a partial sum is a lower bound of the cost: a
    caller that only needs to know whether the cost stays at or below giveUpAbove learns it early,
    and gets some value above giveUpAbove back. */
double matchCostInMemory (const float* f, const float* fc, std::size_t n, const float* e, const float* g,
                          double giveUpAbove)
{
    const auto s = sumPairsInMemory (f, n, e);
    if (s.counted < 8.0 || s.voicedInProfile < 8.0)
        return infinity;

    const Lanes voiced = splat (voicedDb), floor = splat (matchFloorDb);
    const double offset = (s.sumE - s.sumF) / s.counted;
    const double offsetCost = std::max (std::fabs (offset) - 1.0, 0.0) * 0.12;
    const Lanes off = splat ((float) offset);
    const std::size_t whole = n - n % 4;
    double sum = 0.0;
    constexpr std::size_t checkEvery = 64;
    for (std::size_t start = 0; start < whole; start += checkEvery)
    {
        if (offsetCost + sum / s.counted > giveUpAbove)
            return offsetCost + sum / s.counted;
        const auto end = std::min (whole, start + checkEvery);
        Lanes acc {};
        if (fc != nullptr && g != nullptr)
            for (auto i = start; i < end; i += 4)
            {
                // Floored values are below -60 exactly where the raw ones are.
                const Lanes fi = load4 (fc + i), gi = load4 (g + i);
                const LaneMask m = (fi >= voiced) | (gi >= voiced);
                // A level may meet its partner or either neighbour: a hop of timing slack.
                const Lanes r = fi + off;
                const Lanes d0 = abs4 (r - load4 (g + i - 1));
                const Lanes d1 = abs4 (r - gi);
                const Lanes d2 = abs4 (r - load4 (g + i + 1));
                acc += keep (min4 (d1, min4 (d0, d2)), m);
            }
        else
            for (auto i = start; i < end; i += 4)
            {
                const Lanes fi = load4 (f + i), ei = load4 (e + i);
                const LaneMask m = (fi >= voiced) | (ei >= voiced);
                const Lanes r = max4 (fi, floor) + off;
                const Lanes d0 = abs4 (r - max4 (load4 (e + i - 1), floor));
                const Lanes d1 = abs4 (r - max4 (ei, floor));
                const Lanes d2 = abs4 (r - max4 (load4 (e + i + 1), floor));
                acc += keep (min4 (d1, min4 (d0, d2)), m);
            }
        sum += sum4 (acc);
    }
    for (auto i = whole; i < n; ++i)
    {
        if (f[i] < voicedDb && e[i] < voicedDb)
            continue;
        const float r = std::max (matchFloorDb, f[i]) + (float) offset;
        const float d0 = std::fabs (r - std::max (matchFloorDb, e[(std::ptrdiff_t) i - 1]));
        const float d1 = std::fabs (r - std::max (matchFloorDb, e[i]));
        const float d2 = std::fabs (r - std::max (matchFloorDb, e[i + 1]));
        sum += std::min (d1, std::min (d0, d2));
    }
    return offsetCost + sum / s.counted;
}

/** giveUpAbove: the caller only needs the exact cost when it is at most this; above it, any value
    above it may come back. */
double costAt (const float* f, std::size_t n, std::int64_t position, const DenseLevels& levels, std::int64_t shift,
               double giveUpAbove = infinity, const float* flooredProfile = nullptr,
               const DenseLevels* flooredLevels = nullptr)
{
    const __int128 base = (__int128) position + shift; // profile value i meets hop base + i
    const auto size = (std::int64_t) levels.levels.size();
    const __int128 index = base - levels.first;
    if (index >= 1 && index + (__int128) n + 1 <= size)
    {
        const float* floored = flooredLevels != nullptr ? flooredLevels->levels.data() + (std::ptrdiff_t) index : nullptr;
        return matchCostInMemory (f, flooredProfile, n, levels.levels.data() + (std::ptrdiff_t) index, floored, giveUpAbove);
    }
    return matchCost (f, n, [&] (std::int64_t i) {
        const __int128 k = index + i;
        return k >= 0 && k < size ? levels.levels[(std::size_t) k] : DenseLevels::missingDb;
    });
}

/** The hop marks move in: the new take's, else the earlier take's, else the 10 ms hop at 48 kHz. */
std::int64_t markHop (const AnalysisData& earlierTake, const AnalysisData& newTake) noexcept
{
    return newTake.hop > 0 ? newTake.hop : (earlierTake.hop > 0 ? earlierTake.hop : 480);
}

/** Remaps single marks from one take onto another, holding both takes' levels for all of them. */
class MarkMatcher
{
public:
    MarkMatcher (const AnalysisData& earlierTake, const AnalysisData& newTake, std::int64_t shiftHops,
                 std::int64_t padHops)
        : earlier (earlierTake),
          earlierLevels (DenseLevels::of (earlierTake)),
          shift (shiftHops),
          hop (markHop (earlierTake, newTake))
    {
        const auto plain = DenseLevels::of (newTake);
        newFirst = plain.first;
        newLength = (std::int64_t) plain.levels.size();
        if (plain.empty())
            return;

        // -90 padding changes no value (outside the array is -90 anyway) but lets nearly every
        // window of the search read its partners straight from memory.
        const auto pad = std::clamp<std::int64_t> (padHops, 0, DenseLevels::maxHops);
        padded.first = plain.first - pad;
        padded.levels.assign ((std::size_t) (newLength + 2 * pad), DenseLevels::missingDb);
        std::copy (plain.levels.begin(), plain.levels.end(), padded.levels.begin() + (std::ptrdiff_t) pad);
        floored.first = padded.first;
        floored.levels.resize (padded.levels.size());
        std::transform (padded.levels.begin(), padded.levels.end(), floored.levels.begin(),
                        [] (float x) { return std::max (matchFloorDb, x); });
    }

    struct Outcome
    {
        LockRange mark;
        bool moved = false, unconfirmed = false, ambiguous = false;
    };

    Outcome remap (const LockRange& mark) const
    {
        const auto a = floorDiv (mark.start, hop);
        const auto b = std::max (ceilDiv (mark.end, hop), addSat (a, 1));

        Outcome out;
        std::int64_t offset = shift;
        if (voicedHopsIn (earlier, a, b, 3) > 2)
        {
            const auto found = search (a, b);
            if (found.confirmed)
                offset = found.offset;
            else
            {
                out.unconfirmed = true;
                out.ambiguous = found.ambiguous;
            }
        }

        const auto moveBy = mulSat (offset, hop);
        out.mark = { addSat (mark.start, moveBy), addSat (mark.end, moveBy), mark.review || out.unconfirmed };
        out.moved = offset != 0;
        return out;
    }

private:
    struct Found
    {
        bool confirmed = false, ambiguous = false;
        std::int64_t offset = 0;
    };

    Found search (std::int64_t a, std::int64_t b) const
    {
        Found none;
        if (padded.empty() || earlierLevels.empty() || ! withinHopRange (a) || ! withinHopRange (b)
            || ! withinHopRange (shift))
            return none;

        const auto span = b - a;
        const auto profileLength = span + 2 * margin;
        const double candidates = (double) (newLength + span + 2 * margin) / coarseStep + 1.0;
        if (profileLength > DenseLevels::maxHops || (double) profileLength * candidates > maxSearchWork)
            return none;

        std::vector<float> profile ((std::size_t) profileLength);
        for (std::int64_t i = 0; i < profileLength; ++i)
            profile[(std::size_t) i] = earlierLevels.at (a - margin + i);

        std::vector<float> flooredProfile (profile.size());
        std::transform (profile.begin(), profile.end(), flooredProfile.begin(),
                        [] (float x) { return std::max (matchFloorDb, x); });

        const auto position = a - margin;
        auto costBelow = [&] (std::int64_t o, double giveUpAbove) {
            return costAt (profile.data(), profile.size(), position, padded, o, giveUpAbove, flooredProfile.data(), &floored);
        };
        auto cost = [&] (std::int64_t o) { return costBelow (o, infinity); };
        auto distance = [&] (std::int64_t o) { return distanceWeight * std::fabs ((double) o - (double) shift); };

        // Coarse search over the whole new take. The best is the lowest cost plus distance, the
        // plain shift winning ties and then the lowest place, so the places may be visited in any
        // order: nearest the shift first, because a good best found early rules out every place
        // whose distance term alone reaches it (a cost is never below 0), and that ends the scan.
        std::int64_t best = shift;
        bool bestIsShift = true;
        double bestC = cost (shift);
        const auto lo = newFirst - b - margin, hi = newFirst + newLength - a + margin;
        auto consider = [&] (std::int64_t o) {
            const double d = distance (o);
            // Tolerance for rounding only: whatever comes back at or below it is the exact cost.
            const double raw = costBelow (o, bestC - d + 1e-9 * (1.0 + std::fabs (bestC)));
            const double c = raw + d;
            if (c < bestC || (c == bestC && ! bestIsShift && o < best))
            {
                best = o;
                bestC = c;
                bestIsShift = false;
            }
        };
        if (lo <= hi)
        {
            const auto steps = (hi - lo) / coarseStep; // places lo + j * step, j = 0 .. steps
            // Upward from the first place at or above the shift, downward from the one below it,
            // so that the distance grows with every step on either side.
            std::int64_t up = std::clamp<std::int64_t> (ceilDiv (shift - lo, coarseStep), 0, steps + 1);
            std::int64_t down = up - 1;
            bool upOpen = true, downOpen = true;
            while (upOpen || downOpen)
            {
                // Distance grows away from the shift on each side and the best only falls.
                if (upOpen && (up > steps || distance (lo + up * coarseStep) > bestC))
                    upOpen = false;
                if (downOpen && (down < 0 || distance (lo + down * coarseStep) > bestC))
                    downOpen = false;
                const bool takeUp = upOpen && (! downOpen
                                               || std::llabs (lo + up * coarseStep - shift) <= std::llabs (lo + down * coarseStep - shift));
                if (takeUp)
                    consider (lo + up++ * coarseStep);
                else if (downOpen)
                    consider (lo + down-- * coarseStep);
            }
        }

        // Fine search around the best; a best that keeps moving up extends the scan.
        for (auto k = best - 3;; ++k)
        {
            const double c = cost (k) + distance (k);
            if (c < bestC)
            {
                best = k;
                bestC = c;
            }
            if (k >= best + 3)
                break;
        }

        const double cb = cost (best);
        const bool nearShift = std::llabs (best - shift) <= 2;
        const double limit = nearShift ? 3.0 : 2.0;
        if (! (cb <= limit))
            return none;
        if (nearShift)
            return { true, false, best };

        // Rivals: a coarse place far from the best that costs at most cb + 4, with a place within
        // two hops of it matching nearly as well. One is enough to make the mark ambiguous.
        const double rivalCandidate = cb + 4.0, rivalLimit = cb + 0.8;
        for (auto o = lo; o <= hi; o += coarseStep)
        {
            if (std::llabs (o - best) <= span + margin || ! (costBelow (o, rivalCandidate) <= rivalCandidate))
                continue;
            for (auto k = o - 2; k <= o + 2; ++k)
                if (costBelow (k, rivalLimit) <= rivalLimit)
                    return { false, true, 0 };
        }
        return { true, false, best };
    }

    const AnalysisData& earlier;
    DenseLevels earlierLevels;
    DenseLevels padded;
    DenseLevels floored; // padded with -70 dB as its floor, for the second pass of the cost
    std::int64_t newFirst = 0, newLength = 0;
    std::int64_t shift = 0;
    std::int64_t hop = 480;
};

/** Padding that keeps a mark's whole coarse search inside the padded array. */
std::int64_t paddingFor (std::int64_t longestSpanHops) noexcept
{
    // Windows of longer marks that reach past the padding are read element by element instead; the
    // padding never grows with a mark no search would take on.
    constexpr std::int64_t largestPadding = std::int64_t (1) << 16;
    return std::min (longestSpanHops, largestPadding) + 2 * margin + 8;
}

std::int64_t markSpanHops (const LockRange& m, std::int64_t hop) noexcept
{
    const auto a = floorDiv (m.start, hop), b = ceilDiv (m.end, hop);
    return b > a ? saturate ((__int128) b - a) : 1;
}

/** The cost of one lag of the shift estimate: |lag| * 0.0005 plus the mean |x - y| over the n pairs
    that are not both below -60 dB; +infinity with fewer than 50 such pairs. Lane sums are widened
    to double every 256 values so that a long take keeps its precision.

    The pairs never number more than n and every term is at least 0, so a partial sum over n is a
    lower bound of the mean: once that bound is above giveUpAbove the lag cannot matter, and
    +infinity comes back. Otherwise the value is the one the full sum gives. */
double lagCost (const float* x, const float* y, std::int64_t n, std::int64_t lag, double giveUpAbove) noexcept
{
    constexpr std::int64_t chunk = 256;
    const Lanes voiced = splat (voicedDb), one = splat (1.0f);
    const double lagCostPart = (double) std::llabs (lag) * 0.0005;
    const std::int64_t whole = n - n % 4;
    double sum = 0.0, counted = 0.0;
    for (std::int64_t start = 0; start < whole; start += chunk)
    {
        const auto end = std::min (whole, start + chunk);
        Lanes acc {}, cnt {};
        for (auto i = start; i < end; i += 4)
        {
            const Lanes a = load4 (x + i), b = load4 (y + i);
            const LaneMask m = (a >= voiced) | (b >= voiced);
            acc += keep (abs4 (a - b), m);
            cnt += keep (one, m);
        }
        sum += sum4 (acc);
        counted += sum4 (cnt);
        if (lagCostPart + sum / (double) n > giveUpAbove)
            return infinity;
    }
    for (auto i = whole; i < n; ++i)
        if (x[i] >= voicedDb || y[i] >= voicedDb)
        {
            sum += std::fabs (x[i] - y[i]);
            counted += 1.0;
        }
    const auto count = (std::int64_t) counted;
    if (count < 50)
        return infinity;
    return lagCostPart + sum / (double) count;
}

/** A rough cost of one lag from short stretches spread over the overlap: only to pick the lag
    that is costed first, so that the lower bound rules the others out early. */
double roughLagCost (const float* x, const float* y, std::int64_t n, std::int64_t lag) noexcept
{
    constexpr std::int64_t stretch = 16, every = 256;
    const Lanes voiced = splat (voicedDb), one = splat (1.0f);
    Lanes acc {}, cnt {};
    for (std::int64_t start = 0; start + stretch <= n; start += every)
        for (auto i = start; i < start + stretch; i += 4)
        {
            const Lanes a = load4 (x + i), b = load4 (y + i);
            const LaneMask m = (a >= voiced) | (b >= voiced);
            acc += keep (abs4 (a - b), m);
            cnt += keep (one, m);
        }
    const double count = sum4 (cnt);
    return count > 0.0 ? (double) std::llabs (lag) * 0.0005 + sum4 (acc) / count : infinity;
}
} // namespace

bool DenseLevels::canHold (const AnalysisData& take) noexcept
{
    if (take.frames.empty())
        return false;
    const auto first = take.frames.begin()->first, last = take.frames.rbegin()->first;
    return withinHopRange (first) && withinHopRange (last) && last - first < maxHops;
}

DenseLevels DenseLevels::of (const AnalysisData& take)
{
    DenseLevels d;
    if (! canHold (take))
        return d;
    d.first = take.frames.begin()->first;
    d.levels.assign ((std::size_t) (take.frames.rbegin()->first - d.first + 1), missingDb);
    for (const auto& [hopIndex, frame] : take.frames)
        d.levels[(std::size_t) (hopIndex - d.first)] = levelOf (frame);
    return d;
}

std::int64_t estimateShift (const AnalysisData& earlierTake, const AnalysisData& newTake, int maxLagHops)
{
    const auto x = DenseLevels::of (earlierTake), y = DenseLevels::of (newTake);
    if (x.empty() || y.empty())
        return 0;

    const auto maxLag = std::clamp<std::int64_t> (maxLagHops, 0, DenseLevels::maxHops);
    // Earlier hop k meets new hop k + lag, where both arrays have it: k in [from, to).
    auto overlap = [&] (std::int64_t lag) {
        return std::pair<std::int64_t, std::int64_t> { std::max (x.first, y.first - lag), std::min (x.end(), y.end() - lag) };
    };
    auto costOf = [&] (std::int64_t lag, double giveUpAbove) {
        const auto [from, to] = overlap (lag);
        if (to - from < 50)
            return infinity;
        return lagCost (x.levels.data() + (from - x.first), y.levels.data() + (from + lag - y.first), to - from, lag,
                        giveUpAbove);
    };

    // The lowest cost wins, ties the more negative lag; the lags may therefore be costed in any
    // order. The one that looks best roughly goes first, so the rest can mostly be given up early.
    std::int64_t likely = 0;
    double likelyRough = infinity;
    for (auto lag = -maxLag; lag <= maxLag; ++lag)
    {
        const auto [from, to] = overlap (lag);
        if (to - from < 50)
            continue;
        const double r = roughLagCost (x.levels.data() + (from - x.first), y.levels.data() + (from + lag - y.first),
                                       to - from, lag);
        if (r < likelyRough)
        {
            likelyRough = r;
            likely = lag;
        }
    }

    std::int64_t bestLag = 0;
    double bestCost = costOf (likely, infinity);
    if (bestCost < infinity)
        bestLag = likely;
    for (auto lag = -maxLag; lag <= maxLag; ++lag)
    {
        if (lag == likely)
            continue;
        const double c = costOf (lag, bestCost);
        if (c < bestCost || (c == bestCost && c < infinity && lag < bestLag))
        {
            bestCost = c;
            bestLag = lag;
        }
    }
    return bestLag;
}

double markMatchCost (const std::vector<float>& profile, std::int64_t position, const DenseLevels& levels,
                      std::int64_t shift)
{
    return costAt (profile.data(), profile.size(), position, levels, shift);
}

RemapResult remapMarks (const std::vector<LockRange>& marks, const AnalysisData& earlierTake,
                        const AnalysisData& newTake, std::int64_t shift)
{
    RemapResult result;
    if (marks.empty())
        return result;

    const std::int64_t hop = markHop (earlierTake, newTake);
    std::int64_t longest = 0;
    for (const auto& m : marks)
        longest = std::max (longest, markSpanHops (m, hop));

    const MarkMatcher matcher (earlierTake, newTake, shift, paddingFor (longest));
    result.marks.reserve (marks.size());
    for (const auto& m : marks)
    {
        const auto out = matcher.remap (m);
        result.marks.push_back (out.mark);
        result.moved += out.moved ? 1 : 0;
        result.unconfirmed += out.unconfirmed ? 1 : 0;
        result.ambiguous += out.ambiguous ? 1 : 0;
    }
    return result;
}

float remapDecisions (const std::vector<Segment>& segments)
{
    std::vector<float> levels;
    levels.reserve (segments.size());
    for (const auto& s : segments)
        if (s.levelDb > -90.0f)
            levels.push_back (s.levelDb);
    if (levels.empty())
        return 0.0f;
    const auto mid = levels.begin() + (std::ptrdiff_t) (levels.size() / 2);
    std::nth_element (levels.begin(), mid, levels.end());
    return *mid;
}

CarriedDecisions carryDecisions (const std::map<std::int64_t, Decision>& decisions,
                                 const std::map<std::int64_t, float>& amounts, const Plan& earlierPlan,
                                 const Plan& newPlan, const AnalysisData& earlierTake,
                                 const AnalysisData& newTake, std::int64_t shift)
{
    CarriedDecisions out;
    if (earlierPlan.segments.empty() || newPlan.segments.empty())
    {
        out.unmatched = (std::int32_t) decisions.size();
        return out;
    }

    // 40 ms of the new take's hops.
    std::int64_t tolerance = 4;
    if (newTake.sampleRate > 0.0 && newTake.hop > 0)
    {
        const double hops = 40.0 / ((double) newTake.hop * 1000.0 / newTake.sampleRate);
        tolerance = std::max<std::int64_t> (1, std::lround (std::clamp (hops, 0.0, 1.0e9)));
    }

    const double levelOffset = (double) remapDecisions (newPlan.segments) - (double) remapDecisions (earlierPlan.segments);

    std::map<std::int64_t, const Segment*> earlierByStart; // the first segment of each start hop
    for (const auto& s : earlierPlan.segments)
        earlierByStart.emplace (s.start, &s);

    struct Pair
    {
        Decision decision;
        float amount;
    };
    std::map<std::int64_t, Pair> carried;

    // The new moves by start hop (plan order breaking ties), so that each decision looks only at
    // the moves that start within the tolerance instead of walking the whole plan.
    std::vector<std::pair<std::int64_t, std::size_t>> byStart;
    byStart.reserve (newPlan.segments.size());
    for (std::size_t i = 0; i < newPlan.segments.size(); ++i)
        byStart.push_back ({ newPlan.segments[i].start, i });
    std::sort (byStart.begin(), byStart.end());

    // The nearest qualifying move wins; of equally near ones the earliest in plan order, as a walk
    // through the plan keeping only strictly nearer ones would find.
    auto findMove = [&] (const Segment& was, std::int64_t expected) -> const Segment* {
        const double len = (double) was.end - (double) was.start;
        const Segment* found = nullptr;
        std::size_t foundIndex = 0;
        std::int64_t bestDistance = tolerance + 1;
        const auto from = addSat (expected, -tolerance), to = addSat (expected, tolerance);
        auto it = std::lower_bound (byStart.begin(), byStart.end(), std::pair<std::int64_t, std::size_t> { from, 0 });
        for (; it != byStart.end() && it->first <= to; ++it)
        {
            const Segment& s = newPlan.segments[it->second];
            const __int128 d = (__int128) s.start - expected;
            const __int128 distance = d < 0 ? -d : d;
            if (distance > tolerance || distance > bestDistance || (distance == bestDistance && it->second > foundIndex))
                continue;
            const double length = (double) s.end - (double) s.start;
            if (length < 0.6 * len || length > 1.6 * len)
                continue;
            if (std::fabs ((double) s.levelDb - (double) was.levelDb - levelOffset) > 3.0)
                continue;
            if (carried.count (s.start) != 0)
                continue;
            found = &s;
            foundIndex = it->second;
            bestDistance = (std::int64_t) distance;
        }
        return found;
    };

    std::int64_t longestMove = 1;
    for (const auto& s : earlierPlan.segments)
        longestMove = std::max (longestMove, saturate ((__int128) s.end - s.start));
    std::unique_ptr<MarkMatcher> matcher; // built on the first decision that needs it
    for (const auto& [key, decision] : decisions)
    {
        const auto amountIt = amounts.find (key);
        const Pair pair { decision, amountIt != amounts.end() ? amountIt->second : 1.0f };

        const auto wasIt = earlierByStart.find (key);
        if (wasIt == earlierByStart.end())
        {
            ++out.unmatched;
            continue;
        }
        const Segment& was = *wasIt->second;

        const Segment* match = findMove (was, addSat (was.start, shift));
        const std::int64_t H = earlierTake.hop;
        if (match == nullptr && H > 0)
        {
            // Follow the move's own audio: it may have moved on its own (an edited take).
            const LockRange asMark { mulSat (was.start, H), mulSat (was.end, H), false };
            if (matcher == nullptr)
                matcher = std::make_unique<MarkMatcher> (earlierTake, newTake, shift, paddingFor (longestMove));
            const auto followed = matcher->remap (asMark);
            if (! followed.unconfirmed)
                match = findMove (was, addSat (was.start, (followed.mark.start - asMark.start) / H));
        }

        if (match == nullptr)
        {
            ++out.unmatched;
            continue;
        }
        carried[match->start] = pair;
    }

    for (const auto& [start, pair] : carried)
    {
        out.decisions[start] = pair.decision;
        if (pair.decision == decisionCustom)
            out.amounts[start] = pair.amount;
    }
    return out;
}
} // namespace gw
