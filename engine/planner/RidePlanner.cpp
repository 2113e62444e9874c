#include "TakeAnalysis.h"

#include <cmath>

namespace gw
{
namespace planner
{

void analyseTake (const AnalysisData& analysis, const Settings& settings, TakeAnalysis& out, const Workers& workers)
{
    out = TakeAnalysis {};
    out.workers = workers;
    Plan& plan = out.plan;
    plan.sampleRate = analysis.sampleRate;
    plan.hop = analysis.hop;
    // Without a usable hop length or rate no duration can be turned into hops: an empty plan rides nothing.
    if (analysis.hop <= 0 || analysis.frames.empty() || ! std::isfinite (analysis.sampleRate) || analysis.sampleRate <= 0.0)
        return;

    out.t = makeTuning (settings, analysis.sampleRate, analysis.hop);
    const Tuning& t = out.t;
    if (! std::isfinite (t.hopMs) || t.hopMs <= 0.0f)
        return;

    Work& w = out.w;
    buildHopRecords (analysis, t, w, plan, workers);
    findActiveHops (t, w, plan, workers);
    cutPhrases (t, w, plan);
    measurePhrases (t, w, plan, workers);

    // Every phrase's segments have their places in the plan before any is measured, so the
    // phrases are measured side by side, each writing only its own segments.
    const std::size_t phraseCount = plan.phrases.size();
    out.phrases.resize (phraseCount);
    std::size_t segmentCount = 0;
    for (std::size_t p = 0; p < phraseCount; ++p)
    {
        PhraseWork& pw = out.phrases[p];
        pw.phraseIndex = p;
        pw.firstSegment = segmentCount;
        pw.segmentCount = w.phraseSegments[p].size();
        segmentCount += pw.segmentCount;
    }
    plan.segments.resize (segmentCount);
    workers.forPieces (phraseCount, 32, [&] (std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p)
        {
            PhraseWork& pw = out.phrases[p];
            pw.cuts = w.phraseSegments[p];
            pw.peakFactor = 1.0;
            measureSegmentsInPlace (pw, t, w, plan);
            compareUnits (pw, plan);
            findCauses (pw, t, plan);
        }
    });
    out.plans = true;
}

void keepWhatEditsRead (TakeAnalysis& a)
{
    auto& w = a.w;
    w.runs = {};
    w.dip = {};
    w.phraseSegments = {};
    w.activePowerPrefix = {};
    w.activeCountPrefix = {};
    w.blocks = {};
    w.blockPower = {};
    for (auto& pw : a.phrases)
        pw.cuts = {};
}

namespace
{
std::vector<SlipMemo::Suggestion> suggestionsOf (const Plan& plan)
{
    std::vector<SlipMemo::Suggestion> out;
    out.reserve (plan.segments.size());
    for (const auto& s : plan.segments)
        out.push_back ({ s.start, s.end, s.suggestedDb });
    return out;
}

std::vector<SlipRegion> levelSlipsOf (const TakeAnalysis& a, const Plan& plan, SlipMemo* memo)
{
    if (memo == nullptr)
        return findLevelSlips (a.w, a.t, plan, a.workers);
    auto suggestions = suggestionsOf (plan);
    if (! memo->valid || suggestions != memo->suggestions)
    {
        memo->regions = findLevelSlips (a.w, a.t, plan, a.workers);
        memo->suggestions = std::move (suggestions);
        memo->valid = true;
    }
    return memo->regions;
}
} // namespace

Plan finishPlan (const TakeAnalysis& a, const UserEdits& edits, SlipMemo* memo)
{
    Plan plan = a.plan;
    if (! a.plans)
        return plan;

    // The moves of each phrase read their own segments only, as measured above.
    for (const auto& pw : a.phrases)
        suggestMoves (pw, a.t, a.w, edits, plan);

    cutOutLevelSlips (levelSlipsOf (a, plan, memo), a.t, edits, plan);
    applyLearnedStyle (edits, plan);
    return plan;
}

} // namespace planner

Plan planner::buildWith (const AnalysisData& analysis, const Settings& settings, const UserEdits& edits, const Workers& workers)
{
    TakeAnalysis a;
    analyseTake (analysis, settings, a, workers);
    // What only the analysis read goes before the level slips need their own arrays, which then
    // take its memory over.
    keepWhatEditsRead (a);
    return finishPlan (a, edits, nullptr);
}

Plan RidePlanner::build (const AnalysisData& analysis, const Settings& settings, const UserEdits& edits)
{
    return planner::buildWith (analysis, settings, edits, planner::Workers::forThisMachine());
}

} // namespace gw
