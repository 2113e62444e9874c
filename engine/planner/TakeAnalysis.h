#pragma once

// The planner split in two: the stages that read only the take and the settings, and the
// stages that apply the user's edits to what they found. RidePlanner::build runs both; the plan
// cache keeps the first half between edits. Private to the planner.

#include "PhraseWork.h"
#include "Workers.h"

#include <cstring>
#include <vector>

namespace gw::planner
{

/** What the take and the settings alone give: the hop records, the phrases, the segments measured
    and given their causes, and each phrase's working state for the moves. */
struct TakeAnalysis
{
    bool plans = false; // false: the take cannot be planned and the plan is `plan` as it stands
    Workers workers { 1 }; // the threads the stages of this take run on, the edits' stages too
    Tuning t;
    Work w;
    Plan plan;
    std::vector<PhraseWork> phrases;
};

void analyseTake (const AnalysisData& analysis, const Settings& settings, TakeAnalysis& out,
                  const Workers& workers = Workers::forThisMachine());
/** Lets go of what only the analysis read: the moves, slips and style read the rest, so a kept
    3-hour take does not hold the stages' scaffolding. */
void keepWhatEditsRead (TakeAnalysis& analysis);

/** A found level slip, a stretch of hops that sits apart from the singing around it. */
struct SlipRegion
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    float correction = 0.0f;
    float difference = 0.0f;
};

/** The level slips of the take as ridden by the plan's suggestions. They depend on the records,
    the Ride setting and each segment's start, end and suggestion only. */
std::vector<SlipRegion> findLevelSlips (const Work& w, const Tuning& t, const Plan& plan, const Workers& workers = Workers (1));
/** Cuts the slips out of the plan's segments and looks up the decisions of the new pieces. */
void cutOutLevelSlips (const std::vector<SlipRegion>& regions, const Tuning& t, const UserEdits& edits, Plan& plan);

/** Remembers the slips found for one set of suggestions, so an edit that leaves every suggestion
    as it was (a decision, an amount) finds them again without the search. */
struct SlipMemo
{
    struct Suggestion
    {
        std::int64_t start, end;
        float suggestedDb;
        bool operator== (const Suggestion& o) const noexcept
        {
            return start == o.start && end == o.end && std::memcmp (&suggestedDb, &o.suggestedDb, sizeof (float)) == 0;
        }
    };
    bool valid = false;
    std::vector<Suggestion> suggestions;
    std::vector<SlipRegion> regions;
};

/** The moves, the level slips and the learned style over a take's analysis: with the analysis of
    the same take and settings, the plan RidePlanner::build gives. `memo` may be null. */
Plan finishPlan (const TakeAnalysis& analysis, const UserEdits& edits, SlipMemo* memo);

/** RidePlanner::build on the given threads: the same plan, bit for bit, on any number of them. */
Plan buildWith (const AnalysisData& analysis, const Settings& settings, const UserEdits& edits, const Workers& workers);

} // namespace gw::planner
