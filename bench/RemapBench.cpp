// Remapping a 10-minute take onto a shifted copy: the shift estimate, eight Protect marks and the
// decisions of every move, as finishing an analysis runs them.

#include "engine/Remap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr int hop = 480;
constexpr int tenMinutes = 60000; // hops of 10 ms
// In hops, so 1.37 s at 10 ms each. The later take holds the earlier take's frame k at k + 137,
// which makes 137 the shift the estimate has to return.
constexpr std::int64_t moved = 137;

// Two takes with the same frames at different places, plus the plans, marks and decisions that go
// with them. Marks are kept in samples, while segment bounds and decision keys are in hops.
struct Fixture
{
    gw::AnalysisData earlier, later;
    gw::Plan earlierPlan, laterPlan;
    std::vector<gw::LockRange> protects;
    std::map<std::int64_t, gw::Decision> decisions;

    Fixture()
    {
        // The fixed seed gives the same take on each run, so timings can be compared.
        std::mt19937 rng (42);
        std::uniform_int_distribution<int> wordLen (8, 40), restLen (3, 30);
        std::uniform_real_distribution<double> level (-35.0, -10.0), wobble (-2.0, 2.0);
        earlier.sampleRate = later.sampleRate = earlierPlan.sampleRate = laterPlan.sampleRate = 48000.0;
        earlier.hop = later.hop = earlierPlan.hop = laterPlan.hop = hop;

        std::int64_t k = 0;
        // Words and rests alternate. The length is tested only before a word, so the last word and
        // its rest may run up to 69 hops past the ten minutes.
        while (k < tenMinutes)
        {
            const double l = level (rng);
            const auto start = k;
            // The length is drawn once, in the initialiser; k moves on with each frame and is left
            // one past the word's last hop, the exclusive end stored below.
            for (int i = wordLen (rng); i > 0; --i, ++k)
                add (k, l + wobble (rng));
            gw::Segment s;
            s.start = start;
            s.end = k;
            s.levelDb = (float) l;
            earlierPlan.segments.push_back (s);
            // The earlier plan already has its own copy of s, so moving s here changes only what
            // the later plan receives.
            s.start += moved;
            s.end += moved;
            laterPlan.segments.push_back (s);
            // Counted after the push: the 4th, 8th, 12th word and so on get a decision, keyed by
            // the start in the earlier take.
            if (earlierPlan.segments.size() % 4 == 0)
                decisions[start] = gw::decisionReduce;
            // Rests are stored as very quiet frames, so neither take has gaps in its hop numbers.
            for (int i = restLen (rng); i > 0; --i, ++k)
                add (k, -100.0);
        }
        for (int i = 0; i < 8; ++i)
        {
            // Starts run from hop 3000 to 52000, each mark 250 hops (2.5 s) long, so the last ends
            // at 52250, well inside the take. The first covers samples 1440000 to 1560000.
            const std::int64_t a = 3000 + i * 7000;
            protects.push_back ({ a * hop, (a + 250) * hop, false });
        }
    }

    void add (std::int64_t k, double db)
    {
        gw::Frame f;
        // Power, not amplitude, hence the division by 10: -20 dB becomes 0.01.
        f.weighted = f.full = (float) std::pow (10.0, db / 10.0);
        earlier.frames[k] = f;
        later.frames[k + moved] = f;
    }
};

const Fixture& fixture()
{
    // Built on the first call and then shared read-only; the benchmarks call this before their
    // loops, so building is not timed.
    static const Fixture f;
    return f;
}

void RemapTenMinuteTake (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        const auto shift = gw::estimateShift (f.earlier, f.later);
        auto marks = gw::remapMarks (f.protects, f.earlier, f.later, shift);
        gw::mergeRanges (marks.marks);
        auto carried = gw::carryDecisions (f.decisions, {}, f.earlierPlan, f.laterPlan, f.earlier, f.later, shift);
        benchmark::DoNotOptimize (marks);
        benchmark::DoNotOptimize (carried);
        // A fast but wrong remap must not count as a result: the exact shift has to be found, with
        // each mark confirmed and each decision matched.
        if (shift != moved || marks.unconfirmed != 0 || carried.unmatched != 0)
            state.SkipWithError ("the remap did not find the moved take");
    }
}
BENCHMARK (RemapTenMinuteTake)->Unit (benchmark::kMillisecond);

void EstimateShiftTenMinutes (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (gw::estimateShift (f.earlier, f.later));
}
BENCHMARK (EstimateShiftTenMinutes)->Unit (benchmark::kMillisecond);

void RemapOneMarkTenMinutes (benchmark::State& state)
{
    const auto& f = fixture();
    const std::vector<gw::LockRange> one { f.protects.front() };
    // The known shift is passed in, so the estimate's cost stays out of this figure.
    for (auto _ : state)
        benchmark::DoNotOptimize (gw::remapMarks (one, f.earlier, f.later, moved));
}
BENCHMARK (RemapOneMarkTenMinutes)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The hard case: the new take is other audio, so no mark finds a place and no search can stop
// early, and the shift estimate has no good lag to rule the others out with.
void RemapTenMinuteTakeOntoOtherAudio (benchmark::State& state)
{
    const auto& f = fixture();
    gw::AnalysisData other;
    other.sampleRate = f.later.sampleRate;
    other.hop = f.later.hop;
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> level (-40.0, -5.0);
    // The hop numbers stay, but each frame gets its own random level, former rests included, so
    // the word and rest pattern is gone too.
    for (const auto& [k, frame] : f.later.frames)
    {
        auto g = frame;
        g.weighted = g.full = (float) std::pow (10.0, level (rng) / 10.0);
        other.frames[k] = g;
    }
    for (auto _ : state)
    {
        const auto shift = gw::estimateShift (f.earlier, other);
        auto marks = gw::remapMarks (f.protects, f.earlier, other, shift);
        benchmark::DoNotOptimize (marks);
    }
}
BENCHMARK (RemapTenMinuteTakeOntoOtherAudio)->Unit (benchmark::kMillisecond);

/** What every remap call pays first: a take's levels from its frames. */
void DenseLevelsTenMinutes (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (gw::DenseLevels::of (f.later));
}
BENCHMARK (DenseLevelsTenMinutes)->Unit (benchmark::kMillisecond);
} // namespace
