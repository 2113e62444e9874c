// processBlock at 48 kHz stereo in 512-sample blocks: idle (stopped), capturing and riding (one
// region; with 200 Lock marks and 50 choruses; with 100,000 Lock marks; with 10,000 choruses), each
// reported in ns per sample frame and per sample and channel, as a multiple of a plain copy of the
// same buffer timed in the same run, as a multiple of a SmoothedValue ramp of the same block timed
// in the same run and, for the riding ones, as a multiple of real time. Beside them
// the two references a user compares with: a plain copy and a JUCE SmoothedValue multiplicative
// gain ramp, the simplest gain plug-in there is.

#include "BenchSupport.h"
#include "engine/Biquad.h"
#include "processor/PluginProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/RideStates.h"
#include "tests/support/RidingProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 512;
constexpr int stereo = 2;
constexpr double rate = 48000.0;

struct Rig
{
    explicit Rig (float peak = 0.1f, int channelCount = stereo) : channels (channelCount)
    {
        proc.setPlayHead (&head);
        proc.setPlayConfigDetails (channels, channels, rate, blockSize);
        proc.prepareToPlay (rate, blockSize);
        input.setSize (channels, blockSize);
        buffer.setSize (channels, blockSize);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, peak * (float) std::sin (0.05 * i + ch));
    }
    ~Rig() { proc.setPlayHead (nullptr); }

    gw::bench::JuceOnce juceOnce;
    int channels;
    gwtest::FakePlayHead head { true };
    GainwrightProcessor proc;
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
};

void copyBlock (juce::AudioBuffer<float>& to, const juce::AudioBuffer<float>& from)
{
    for (int ch = 0; ch < to.getNumChannels(); ++ch)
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

// ns per sample frame of a JUCE SmoothedValue multiplicative ramp over the same block (as
// BM_SmoothedValueRamp runs it), timed here too, so each result carries the ratio the targets name.
double smoothedValueNsPerSample (Rig& rig)
{
    constexpr int repeats = 50000;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gain (1.0f);
    gain.reset (rate, 0.05);
    bool up = true;
    double took = 0.0;
    for (int r = 0; r < repeats; ++r)
    {
        copyBlock (rig.buffer, rig.input);
        const auto start = std::chrono::steady_clock::now();
        gain.setTargetValue (up ? 2.0f : 0.5f);
        gain.applyGain (rig.buffer, blockSize);
        took += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
        up = ! up;
    }
    return took / ((double) repeats * blockSize);
}

enum class Mode { idle, capturing, riding };

// The take every riding benchmark plays: 300 s of moves in one region.
constexpr std::int64_t takeHops = 30000;

void report (benchmark::State& state, double processNs, double copyNs, double smoothedNs = 0.0, int channels = stereo)
{
    const double perFrame = processNs / ((double) state.iterations() * blockSize);
    if (smoothedNs > 0.0)
        state.counters["ratio_to_smoothed_value"] = perFrame / smoothedNs;
    state.counters["ns_per_sample"] = perFrame;
    state.counters["ns_per_sample_channel"] = perFrame / channels;
    state.counters["copy_ns_per_sample"] = copyNs;
    state.counters["ratio_to_copy"] = perFrame / copyNs;
    state.counters["times_real_time"] = (1e9 / rate) / perFrame;
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The input peaks at -20 dBFS, in keeping with the take the riding benchmarks hand the processor
// (level -24 dB, peak -10 dB), so the aim's ceiling has nothing to cut. `peak` louder than the take
// says shows the cost of the ceiling cutting the aim boost back sample by sample.
void run (benchmark::State& state, Mode mode, const gwtest::RideState& ride = {}, float peak = 0.1f, int channels = stereo)
{
    Rig rig (peak, channels);
    rig.head.playing = mode != Mode::idle;
    if (mode == Mode::capturing)
        rig.proc.engine.captureFlag.store (1);
    if (mode == Mode::riding)
        gwtest::rideAlong (rig.proc, gwtest::ridingCurve (ride), { -24.0f, -10.0f, 480 * ride.hops });
    const double copyNs = copyNsPerSample (rig);
    const double smoothedNs = smoothedValueNsPerSample (rig);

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
        if (rig.head.position > 480 * (ride.hops - 500)) // stay inside the curve's played region
            rig.head.position = 0;
        if (mode == Mode::capturing && (++blocks % 4096) == 0)
        {
            state.PauseTiming();
            rig.proc.engine.ring.drain ([] (const gw::FrameRing::Slot&) {});
            state.ResumeTiming();
        }
    }
    report (state, processNs, copyNs, smoothedNs, channels);
}

void BM_ProcessBlockIdle (benchmark::State& s) { run (s, Mode::idle); }
void BM_ProcessBlockCapturing (benchmark::State& s) { run (s, Mode::capturing); }
// A mono track: its ratio is to a SmoothedValue ramp of the same mono block.
void BM_ProcessBlockCapturingMono (benchmark::State& s) { run (s, Mode::capturing, {}, 0.1f, 1); }
void BM_ProcessBlockRiding (benchmark::State& s) { run (s, Mode::riding, { takeHops }); }
// Louder audio than the take says (the take no longer describes it): the aim boost is cut back
// under the -3 dBFS ceiling wherever the lifts would push the peaks above it.
void BM_ProcessBlockRidingCeilingCuts (benchmark::State& s) { run (s, Mode::riding, { takeHops }, 0.25f); }
void BM_ProcessBlockRiding200Locks50Choruses (benchmark::State& s) { run (s, Mode::riding, { takeHops, 200, 4800, 50, 96000 }); }
// 100,000 Lock marks of 20 ms over a three-hour take, and of 0.5 ms every 3 ms over five minutes.
void BM_ProcessBlockRiding100000Locks (benchmark::State& s) { run (s, Mode::riding, { 1080000, 100000, 960, 0, 0 }); }
void BM_ProcessBlockRiding100000LocksDense (benchmark::State& s) { run (s, Mode::riding, { takeHops, 100000, 24, 0, 0 }); }
// 10,000 chorus marks of 0.1 s every 30 ms over five minutes: a dozen lifts overlap everywhere.
void BM_ProcessBlockRiding10000Choruses (benchmark::State& s) { run (s, Mode::riding, { takeHops, 0, 0, 10000, 4800 }); }

// The ride gain alone, without the hop measurement the stale-audio guard needs while riding: the
// curve read in runs, the one-pole and the gain applied to both channels, as processBlock does it.
void BM_RideGainOnly (benchmark::State& state)
{
    Rig rig;
    const double copyNs = copyNsPerSample (rig);
    const auto curve = gwtest::ridingCurve ({ takeHops });
    gw::RideRuns ride;
    ride.prepare ((float) (1.0 - std::exp (-1.0 / (0.001 * rate))));
    const gw::RideRuns::Stretch stretch { curve.get(), nullptr, 2400, 1.0f };
    std::int32_t crossfade = 2400;
    float gain = 1.0f;
    std::int64_t position = 0;
    alignas (16) float gains[blockSize];
    double processNs = 0.0;
    for (auto _ : state)
    {
        copyBlock (rig.buffer, rig.input);
        const auto start = std::chrono::steady_clock::now();
        ride.ride (stretch, position, blockSize, crossfade, gain, gains);
        for (int ch = 0; ch < stereo; ++ch)
        {
            float* x = rig.buffer.getWritePointer (ch);
            for (int i = 0; i < blockSize; ++i)
                x[i] *= gains[i];
        }
        processNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
        position = position > 480 * (takeHops - 500) ? 0 : position + blockSize;
    }
    report (state, processNs, copyNs);
}

// What every hop measurement costs at the least: one measuring section per channel and nothing
// else, each sample's state waiting on the previous sample's four rounded operations (multiply,
// subtract, add, add) in the order the frames are defined by. The two channels run side by side;
// capturing and riding run six such sections a channel, so neither can come in under this ratio.
void BM_CaptureSectionFloor (benchmark::State& state)
{
    Rig rig;
    const double copyNs = copyNsPerSample (rig);
    const double smoothedNs = smoothedValueNsPerSample (rig);
    gw::Biquad left, right;
    left.setHighPass (40.0, rate);
    right.setHighPass (40.0, rate);
    const float* l = rig.input.getReadPointer (0);
    const float* r = rig.input.getReadPointer (1);
    double processNs = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        gw::Biquad a = left, b = right; // in registers for the block, as the capture keeps them
        double sum = 0.0;
        for (int i = 0; i < blockSize; ++i)
            sum += a.process ((double) l[i]) + b.process ((double) r[i]);
        left = a;
        right = b;
        benchmark::DoNotOptimize (sum);
        processNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
    }
    report (state, processNs, copyNs, smoothedNs);
}

// The simplest gain plug-in: a JUCE SmoothedValue multiplicative ramp applied to the block, always
// on its way to a new target (a gain change every block, ramping over 50 ms), beside a plain copy.
void BM_SmoothedValueRamp (benchmark::State& state)
{
    Rig rig;
    const double copyNs = copyNsPerSample (rig);
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gain (1.0f);
    gain.reset (rate, 0.05);
    bool up = true;
    double processNs = 0.0;
    for (auto _ : state)
    {
        copyBlock (rig.buffer, rig.input);
        const auto start = std::chrono::steady_clock::now();
        gain.setTargetValue (up ? 2.0f : 0.5f);
        gain.applyGain (rig.buffer, blockSize);
        processNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (rig.buffer.getWritePointer (0));
        up = ! up;
    }
    report (state, processNs, copyNs);
}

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
BENCHMARK (BM_SmoothedValueRamp);
BENCHMARK (BM_RideGainOnly);
BENCHMARK (BM_CaptureSectionFloor);
BENCHMARK (BM_ProcessBlockIdle);
BENCHMARK (BM_ProcessBlockCapturing);
BENCHMARK (BM_ProcessBlockCapturingMono);
BENCHMARK (BM_ProcessBlockRiding);
BENCHMARK (BM_ProcessBlockRidingCeilingCuts);
BENCHMARK (BM_ProcessBlockRiding200Locks50Choruses);
BENCHMARK (BM_ProcessBlockRiding100000Locks);
BENCHMARK (BM_ProcessBlockRiding100000LocksDense);
BENCHMARK (BM_ProcessBlockRiding10000Choruses);

