#include "CurveWithRefs.h"

#include <algorithm>
#include <cmath>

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
    for (const auto& range : marks.ranges)
    {
        if (range.end <= range.start)
            continue;
        const std::int64_t from = range.start / take.hop - reach;
        const std::int64_t to = range.end / take.hop + reach;
        for (auto it = take.frames.lower_bound (from); it != take.frames.end() && it->first <= to; ++it)
            near.frames.insert (*it);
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
