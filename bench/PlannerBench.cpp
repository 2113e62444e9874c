// Building the ride plan of a synthetic sung take, as every edit and every rebuild does:
// 5 and 30 minutes, planner version 4, Vocal and General, with decisions and learned style.

#include "tests/support/LongSungTake.h"

#include <benchmark/benchmark.h>


namespace
{
using gwtest::longtake::editsFor;
using gwtest::longtake::takeOf;

void BM_BuildPlan (benchmark::State& state)
{
    const int minutes = (int) state.range (0);
    gw::Settings settings;
    settings.source = (gw::Source) state.range (1);
    settings.plannerVersion = 4;
    const gw::AnalysisData& take = takeOf (minutes);
    const gw::UserEdits edits = editsFor (take, settings);
    std::size_t segments = 0, slips = 0;
    for (auto _ : state)
    {
        gw::Plan plan = gw::RidePlanner::build (take, settings, edits);
        segments = plan.segments.size();
        benchmark::DoNotOptimize (plan.segments.data());
    }
    for (const auto& s : gw::RidePlanner::build (take, settings, edits).segments)
        slips += s.levelSlip;
    state.counters["segments"] = (double) segments;
    state.counters["slipPieces"] = (double) slips;
    state.counters["hops"] = (double) take.frames.size();
    state.SetLabel (settings.source == gw::Source::Vocal ? "Vocal" : "General");
}

BENCHMARK (BM_BuildPlan)->ArgsProduct ({ { 5, 30 }, { 0, 1 } })->Unit (benchmark::kMillisecond);

// Putting every move of a plan into words, as the map's hover card and the move panel do.
void BM_DescribeMoves (benchmark::State& state)
{
    gw::Settings settings;
    settings.source = gw::Source::Vocal;
    settings.plannerVersion = 4;
    const gw::Plan plan = gw::RidePlanner::build (takeOf (5), settings, {});
    for (auto _ : state)
    {
        std::size_t chars = 0;
        for (const auto& s : plan.segments)
            chars += gw::RidePlanner::describe (s, settings.source, true).size() + gw::RidePlanner::appliedText (s).size();
        benchmark::DoNotOptimize (chars);
    }
}

BENCHMARK (BM_DescribeMoves)->Unit (benchmark::kMillisecond);

} // namespace
