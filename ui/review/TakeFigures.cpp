#include "ui/review/TakeFigures.h"

#include "engine/CurveReader.h"
#include "engine/RepeatedSum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gw::ui
{
namespace
{
/** Below this a gain is not heard: the segment does not act. */
constexpr float audibleDb = 0.05f;

/** The expressive causes: soft, whispered, accent, build-up, repeating, held peak, emphasis.
    Level differences of the microphone kind (causes 1 and 5) are no expression. */
bool expressiveCause (std::int32_t cause)
{
    return cause == 2 || cause == 3 || cause == 4 || (cause >= 6 && cause <= 9);
}

std::int64_t hopCentre (std::int64_t j, std::int64_t h) { return j * h + h / 2; }

/** The first hop whose centre lies at or after a position. With h = 0 every centre is 0, so all
    hops are before it; with h < 0 centres fall as hops rise, and the answer is no hop. */
std::int64_t firstHopCentredFrom (std::int64_t position, std::int64_t h)
{
    if (h < 0)
        return std::numeric_limits<std::int64_t>::min();
    if (h == 0 || position == std::numeric_limits<std::int64_t>::max())
        return std::numeric_limits<std::int64_t>::max();
    const std::int64_t a = position - h / 2;
    return a / h + (a % h > 0 ? 1 : 0);
}

/** One hop's gain into the average ride and the largest move (the first of equal magnitudes stays). */
void noteGain (float g, std::int64_t j, double& sum, std::int64_t& hops, float& best, std::int64_t& bestHop)
{
    sum += std::abs ((double) g);
    ++hops;
    if (std::abs (g) > std::abs (best))
    {
        best = g;
        bestHop = j;
    }
}

/** Whether a hop of the segment has its centre under no Lock mark of the curve. */
bool anyHopUnlocked (const gw::Segment& s, const gw::GainCurve& curve, gw::CurveReader& reader, std::int64_t h)
{
    if (h < 1 || s.end <= s.start)
        return false;
    if (curve.zeroRanges.empty())
        return true;
    for (std::int64_t j = s.start; j < s.end; ++j)
        if (! reader.inZeroRange (hopCentre (j, h)))
            return true;
    return false;
}

/** Whether two pointers share one owner: a weak pointer's owner outlives its object, so no later
    plan or curve can take its place. */
template <typename T>
bool sameOwner (const std::weak_ptr<const T>& kept, const std::shared_ptr<const T>& held) noexcept
{
    return ! kept.owner_before (held) && ! held.owner_before (kept);
}
} // namespace

bool KeptTakeFigures::belongTo (const GainwrightProcessor::View& view) const noexcept
{
    return view.plan != nullptr && sameOwner (plan, view.plan) && sameOwner (curve, view.curve)
        && std::memcmp (&sampleRate, &view.sampleRate, sizeof sampleRate) == 0 && hop == view.hop;
}

TakeFigures takeFiguresOf (const GainwrightProcessor::View* view)
{
    // The rebuild walks the curve for these beside its own figures: the window need not again.
    if (view != nullptr && view->shownFigures != nullptr && view->shownFigures->belongTo (*view))
        return view->shownFigures->figures;
    return measureTakeFiguresOf (view);
}

std::shared_ptr<const KeptTakeFigures> keepTakeFiguresOf (const GainwrightProcessor::View& view)
{
    auto kept = std::make_shared<KeptTakeFigures>();
    kept->plan = view.plan;
    kept->curve = view.curve;
    kept->sampleRate = view.sampleRate;
    kept->hop = view.hop;
    kept->figures = measureTakeFiguresOf (&view);
    return kept;
}

TakeFigures measureTakeFiguresOf (const GainwrightProcessor::View* view)
{
    TakeFigures f;
    if (view == nullptr || view->plan == nullptr || ! (view->sampleRate > 0.0))
        return f;

    const auto& plan = *view->plan;
    const std::int64_t h = view->hop;

    std::int64_t playedHops = 0;
    for (const auto& [start, end] : plan.played)
        playedHops += end - start;
    f.analyzedSeconds = (double) h * (double) playedHops / view->sampleRate;
    f.gapCount = plan.played.empty() ? 0 : (std::int32_t) plan.played.size() - 1;
    f.phraseCount = (std::int32_t) plan.phrases.size();

    const auto leftAlone = [] (const gw::Segment& s) { return s.withheldDb != 0.0f && std::abs (s.appliedDb) < audibleDb; };
    if (view->curve == nullptr)
    {
        for (const auto& s : plan.segments)
            f.leftAloneCount += leftAlone (s) ? 1 : 0;
        return f;
    }
    const auto& curve = *view->curve;

    // Segments come in time order: each reader walks the take once.
    gw::CurveReader locks (curve), gains (curve);
    double sum = 0.0;
    std::int64_t hops = 0;
    float best = 0.0f;
    std::int64_t bestHop = 0;
    for (const auto& s : plan.segments)
    {
        // Counted here rather than in a walk of its own: the segments are read from memory once.
        f.leftAloneCount += leftAlone (s) ? 1 : 0;
        const bool acts = anyHopUnlocked (s, curve, locks, h) && std::abs (s.appliedDb) >= audibleDb;

        if (gw::isMove (s))
        {
            ++f.moveCount;
            if (acts)
                ++(s.appliedDb > 0.0f ? f.liftCount : f.cutCount);
            else if (std::abs (s.appliedDb) >= audibleDb)
                ++f.lockedMoveCount;
        }

        if (s.role == 0 && (s.isProtected != 0 || expressiveCause (s.cause)))
            ++(acts ? f.expressionPartlyCount : f.expressionKeptCount);

        // Where the gain holds over several hops, their magnitudes are added in one step that
        // gives what adding them one by one gives. Along a ramp every hop has a gain of its own:
        // the gains of a batch of its hops are worked out before they are added, so the processor
        // overlaps their cosines.
        for (std::int64_t j = s.start; j < s.end;)
        {
            gw::CurveReader::Stretch stretch;
            const float g = gains.gainDbAt (hopCentre (j, h), stretch);
            if (stretch.ramp && h > 0)
            {
                constexpr std::int64_t batch = 64;
                float ramp[batch];
                ramp[0] = g;
                std::int64_t count = 1;
                for (; count < batch && j + count < s.end && hopCentre (j + count, h) < stretch.until; ++count)
                    ramp[count] = gains.rampValueAt (stretch, hopCentre (j + count, h));
                for (std::int64_t k = 0; k < count; ++k)
                    noteGain (ramp[k], j + k, sum, hops, best, bestHop);
                j += count;
                continue;
            }
            const std::int64_t next = stretch.until <= hopCentre (j, h) + h
                ? j + 1
                : std::max (j + 1, std::min (s.end, firstHopCentredFrom (stretch.until, h)));
            sum = gw::addRepeatedly (sum, std::abs ((double) g), next - j);
            hops += next - j;
            if (std::abs (g) > std::abs (best))
            {
                best = g;
                bestHop = j;
            }
            j = next;
        }
    }

    f.averageRideDb = hops > 0 ? (float) (sum / (double) hops) : 0.0f;
    f.largestMoveDb = best;
    f.largestMoveSeconds = (double) bestHop * (double) h / view->sampleRate;
    return f;
}
} // namespace gw::ui
