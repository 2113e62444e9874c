// processBlock at 48 kHz stereo in 512-sample blocks: idle (stopped), capturing and riding, each
// reported in ns per sample and as a multiple of a plain copy of the same buffer timed in the same run.

#include "BenchSupport.h"
#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/RidingProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr double rate = 48000.0;

std::shared_ptr<const gw::GainCurve> ridingCurve()
{
    gw::Plan plan;
    plan.sampleRate = rate;
    plan.hop = 480;
    for (int i = 0; i < 400; ++i)
    {
        gw::Segment s;
        s.start = i * 25;
        s.end = i * 25 + 15;
        s.appliedDb = (i % 2 == 0 ? 2.5f : -3.0f) * (1.0f + (float) (i % 4) * 0.25f);
        s.hardStart = (std::uint8_t) (i % 3 == 0);
        s.kind = 1;
        plan.segments.push_back (s);
    }
    plan.played.push_back ({ 0, 10000 });
    gw::AnalysisData take; // no references: the stale guard stays quiet
    take.sampleRate = rate;
    take.hop = 480;
    gw::ChorusMarks chorus { { { 48000 * 20, 48000 * 40, false } }, 1.5f, true };
    return gw::GainCurve::build (plan, take, { { 48000 * 60, 48000 * 62, false } }, gw::Source::Vocal, chorus);
}

// The processor's timer needs JUCE initialised before the processor is built.
struct JuceOnce
{
    JuceOnce() { gw::bench::ensureJuceInitialised(); }
};

struct Rig
{
    Rig()
    {
        proc.setPlayHead (&head);
        proc.setPlayConfigDetails (channels, channels, rate, blockSize);
        proc.prepareToPlay (rate, blockSize);
        input.setSize (channels, blockSize);
        buffer.setSize (channels, blockSize);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, 0.25f * (float) std::sin (0.05 * i + ch));
    }
    ~Rig() { proc.setPlayHead (nullptr); }

    JuceOnce juceOnce;
    gwtest::FakePlayHead head { true };
    GainwrightProcessor proc;
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
};

void copyBlock (juce::AudioBuffer<float>& to, const juce::AudioBuffer<float>& from)
{
    for (int ch = 0; ch < channels; ++ch)
        std::memcpy (to.getWritePointer (ch), from.getReadPointer (ch), sizeof (float) * (size_t) blockSize);
}

// ns per sample of a plain copy of one block, timed here so each result has its own reference.
double copyNsPerSample (Rig& rig)
{
    constexpr int repeats = 200000;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
    {
        copyBlock (rig.buffer, rig.input);
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / ((double) repeats * blockSize);
}

enum class Mode { idle, capturing, riding };

void run (benchmark::State& state, Mode mode)
{
    Rig rig;
    rig.head.playing = mode != Mode::idle;
    if (mode == Mode::capturing)
        rig.proc.engine.captureFlag.store (1);
    if (mode == Mode::riding)
    {
        gwtest::rideAlong (rig.proc, ridingCurve(), { -24.0f, -10.0f, 480 * 10000 });
    }
    const double copyNs = copyNsPerSample (rig);

    std::int64_t blocks = 0;
    double processNs = 0.0;
    for (auto _ : state)
    {
        copyBlock (rig.buffer, rig.input); // fresh input, as a host hands over each block
        const auto start = std::chrono::steady_clock::now();
        rig.proc.processBlock (rig.buffer, rig.midi);
        processNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));

        rig.head.position += rig.head.playing ? blockSize : 0;
        if (rig.head.position > 480 * 9000) // stay inside the curve's played region
            rig.head.position = 0;
        if (mode == Mode::capturing && (++blocks % 4096) == 0)
        {
            state.PauseTiming();
            rig.proc.engine.ring.drain ([] (const gw::FrameRing::Slot&) {});
            state.ResumeTiming();
        }
    }
    const double perSample = processNs / ((double) state.iterations() * blockSize);
    state.counters["ns_per_sample"] = perSample;
    state.counters["copy_ns_per_sample"] = copyNs;
    state.counters["ratio_to_copy"] = perSample / copyNs;
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_ProcessBlockIdle (benchmark::State& s) { run (s, Mode::idle); }
void BM_ProcessBlockCapturing (benchmark::State& s) { run (s, Mode::capturing); }
void BM_ProcessBlockRiding (benchmark::State& s) { run (s, Mode::riding); }

void BM_PlainCopy (benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        copyBlock (rig.buffer, rig.input);
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (BM_PlainCopy);
BENCHMARK (BM_ProcessBlockIdle);
BENCHMARK (BM_ProcessBlockCapturing);
BENCHMARK (BM_ProcessBlockRiding);

