#include "CurveWithRefs.h"
#include "SaturatingMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace gw
{
namespace
{
/** Beyond any chorus lead and fade: a chorus lift looks at no frame further than this from its mark. */
constexpr double chorusReachSeconds = 2.0;

/** The frames of the take within reach of the chorus marks, which is all a lift reads. */
AnalysisData framesNearChoruses (const AnalysisData& take, const ChorusMarks& marks)
{
    AnalysisData near;
    near.sampleRate = take.sampleRate;
    near.hop = take.hop;
    if (! marks.on || marks.ranges.empty() || take.hop <= 0 || ! (take.sampleRate > 0.0))
        return near;
    const std::int64_t reach = (std::int64_t) std::ceil (chorusReachSeconds * take.sampleRate / take.hop) + 2;
    // The stretches of hops in reach, merged (thousands of overlapping choruses copy each frame once).
    std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
    for (const auto& range : marks.ranges)
        if (range.end > range.start)
            stretches.push_back ({ saturatingAdd (range.start / take.hop, -reach), saturatingAdd (range.end / take.hop, reach) });
    std::sort (stretches.begin(), stretches.end());
    std::int64_t copiedTo = std::numeric_limits<std::int64_t>::min();
    for (const auto& [from, to] : stretches)
    {
        if (to <= copiedTo)
            continue;
        const std::int64_t start = copiedTo == std::numeric_limits<std::int64_t>::min() ? from : std::max (from, copiedTo + 1);
        for (auto it = take.frames.lower_bound (start); it != take.frames.end() && it->first <= to; ++it)
            near.frames.emplace_hint (near.frames.end(), *it);
        copiedTo = to;
    }
    return near;
}
} // namespace

std::shared_ptr<const GainCurve> buildCurveWithRefs (const Plan& plan, const AnalysisData& take,
                                                     const std::vector<LockRange>& locks, Source source,
                                                     const ChorusMarks& chorusMarks,
                                                     const std::vector<GainCurve::Ref>& refs)
{
    const auto built = GainCurve::build (plan, framesNearChoruses (take, chorusMarks), locks, source, chorusMarks);
    auto curve = std::make_shared<GainCurve> (*built);
    curve->refs = refs;
    return curve;
}
} // namespace gw
