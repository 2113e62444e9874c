#pragma once

#include "GainCurve.h"

#include <memory>
#include <vector>

namespace gw
{
/** GainCurve::build for a take whose frame references are already known: `refs` must be the
    references GainCurve::build gave for this very take. The curve is the one build gives, field for
    field; only the frames the chorus lifts look at are read, instead of every frame of the take
    (a level and a tone each, the larger part of a long take's curve). */
std::shared_ptr<const GainCurve> buildCurveWithRefs (const Plan& plan, const AnalysisData& take,
                                                     const std::vector<LockRange>& locks, Source source,
                                                     const ChorusMarks& chorusMarks,
                                                     const std::vector<GainCurve::Ref>& refs);
} // namespace gw
