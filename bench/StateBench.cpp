// Project state of a 10-minute take (60,000 hops of 10 ms): the host's save, the host's load up
// to its closing rebuild of plan, curve and View, and that rebuild on its own; a whole load costs
// the sum of the two.
#include "BenchSupport.h"
#include "processor/PluginProcessor.h"
#include "tests/support/TempUserFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr int tenMinutesOfHops = 60000;

/** Sung-like hops: words of varying level, short pauses, a few decisions and marks. */
void fillTenMinuteProject (GainwrightProcessor& p)
{
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> jitter (0.7f, 1.3f);
    p.take.sampleRate = 48000.0;
    p.take.hop = 480;
    for (int k = 0; k < tenMinutesOfHops; ++k)
    {
        const bool word = (k % 47) < 35;
        const float level = word ? 0.003f * (float) (1 + (k / 47) % 5) : 1.0e-7f;
        gw::Frame f;
        f.weighted = level * jitter (random);
        f.full = level * 1.3f * jitter (random);
        f.above4k = level * 0.08f * jitter (random);
        f.above1k2 = level * 0.35f * jitter (random);
        f.peak = std::sqrt (level) * 1.5f;
        p.take.frames[k] = f;
    }
    for (int i = 0; i < 40; ++i)
        p.edits.decisions[(std::int64_t) i * 1400] = (gw::Decision) (i % 4);
    p.edits.amounts[3 * 1400] = 0.4f;
    p.edits.locks = { { 480000, 960000, false } };
    p.edits.protects = { { 4800000, 5280000, false } };
}

struct Fixture
{
    Fixture()
    {
        fillTenMinuteProject (source);
        source.getStateInformation (state);
    }
    gwtest::TempUserFolder home { "gw-state-bench" };
    GainwrightProcessor source;
    juce::MemoryBlock state;
};

Fixture& fixture()
{
    gw::bench::ensureJuceInitialised();
    static auto* f = new Fixture();
    return *f;
}
} // namespace

static void BM_StateSaveTenMinuteTake (benchmark::State& s)
{
    auto& f = fixture();
    for (auto _ : s)
    {
        juce::MemoryBlock block;
        f.source.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    s.counters["bytes"] = (double) f.state.getSize();
}
BENCHMARK (BM_StateSaveTenMinuteTake)->Unit (benchmark::kMillisecond);

static void BM_StateLoadTenMinuteTakeBeforeRebuild (benchmark::State& s)
{
    auto& f = fixture();
    GainwrightProcessor p;
    for (auto _ : s)
    {
        const GainwrightProcessor::FairLock::ScopedPriority lock (p.editLock);
        benchmark::DoNotOptimize (p.restoreState (f.state.getData(), (int) f.state.getSize()));
    }
    if (p.take.frames.size() != (size_t) tenMinutesOfHops)
        s.SkipWithError ("the take did not load");
}
BENCHMARK (BM_StateLoadTenMinuteTakeBeforeRebuild)->Unit (benchmark::kMillisecond);

/** The rebuild that closes every load: plan, curve, figures and View of the whole take. */
static void BM_StateLoadRebuildOfTenMinuteTake (benchmark::State& s)
{
    auto& f = fixture();
    GainwrightProcessor p;
    {
        const GainwrightProcessor::FairLock::ScopedPriority lock (p.editLock);
        p.restoreState (f.state.getData(), (int) f.state.getSize());
    }
    for (auto _ : s)
    {
        // A loaded project brings a take the processor has not seen: nothing kept helps.
        s.PauseTiming();
        p.forgetKeptTake();
        s.ResumeTiming();
        p.rebuildNow();
    }
}
BENCHMARK (BM_StateLoadRebuildOfTenMinuteTake)->Unit (benchmark::kMillisecond)->Iterations (3);

/** A project with 100,000 Protect marks and 100,000 decisions: saving must stay linear in them. */
static void BM_StateSaveHundredThousandMarksAndDecisions (benchmark::State& s)
{
    gw::bench::ensureJuceInitialised();
    gwtest::TempUserFolder home { "gw-state-bench-marks" };
    GainwrightProcessor p;
    {
        const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
        for (int i = 0; i < 100000; ++i)
        {
            p.edits.protects.push_back ({ (std::int64_t) i * 960, (std::int64_t) i * 960 + 480, i % 2 == 0 });
            p.edits.decisions[(std::int64_t) i * 3] = (gw::Decision) (i % 4);
        }
    }
    size_t bytes = 0;
    for (auto _ : s)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        bytes = block.getSize();
        benchmark::DoNotOptimize (block.getData());
    }
    s.counters["bytes"] = (double) bytes;
}
BENCHMARK (BM_StateSaveHundredThousandMarksAndDecisions)->Unit (benchmark::kMillisecond);
