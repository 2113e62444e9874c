#include "PhraseWork.h"

#include <cmath>

namespace gw
{

Plan RidePlanner::build (const AnalysisData& analysis, const Settings& settings, const UserEdits& edits)
{
    Plan plan;
    plan.sampleRate = analysis.sampleRate;
    plan.hop = analysis.hop;
    // Without a usable hop length or rate no duration can be turned into hops: an empty plan rides nothing.
    if (analysis.hop <= 0 || analysis.frames.empty() || ! std::isfinite (analysis.sampleRate) || analysis.sampleRate <= 0.0)
        return plan;

    using namespace planner;
    const Tuning t = makeTuning (settings, analysis.sampleRate, analysis.hop);
    if (! std::isfinite (t.hopMs) || t.hopMs <= 0.0f)
        return plan;

    Work w;
    buildHopRecords (analysis, t, w, plan);
    findActiveHops (t, w, plan);
    cutPhrases (t, w, plan);
    measurePhrases (t, w, plan);

    PhraseWork pw;
    for (std::size_t p = 0; p < plan.phrases.size(); ++p)
    {
        pw.phraseIndex = p;
        pw.cuts = w.phraseSegments[p];
        pw.peakFactor = 1.0;
        measureSegments (pw, t, w, plan);
        compareUnits (pw, plan);
        findCauses (pw, t, plan);
        suggestMoves (pw, t, w, edits, plan);
    }

    cutLevelSlips (w, t, edits, plan);
    applyLearnedStyle (edits, plan);
    return plan;
}

} // namespace gw
