// The engine rides in spans and runs; the plain per-sample ride in tests/support computes every
// sample on its own. Both play the same takes, settings and events here, and every output sample,
// meter and frame must agree.

#include "CurveTestPlans.h"
#include "TakeFixture.h"

#include "engine/GainwrightEngine.h"
#include "tests/support/ReferenceRide.h"
#include "tests/support/RideStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace curvetest;

namespace
{
constexpr double rate = 48000.0;
constexpr std::int64_t second = 48000;
constexpr double relativeTolerance = 1e-5; // -100 dB

using CurvePtr = std::shared_ptr<const gw::GainCurve>;

// The engine and the reference side by side, fed the same settings.
struct Pair
{
    gw::GainwrightEngine engine;
    gwtest::ReferenceRide reference;
    std::int64_t position = 0;
    bool rolling = true;

    explicit Pair (double hostRate = rate)
    {
        engine.prepare (hostRate);
        reference.prepare (hostRate);
    }
    void publish (CurvePtr c)
    {
        engine.publishCurve (c);
        reference.publishCurve (c);
    }
    void aim (float db, std::int64_t start, std::int64_t end)
    {
        engine.setAimDb (db);
        engine.setAimSpan (start, end);
        reference.aimDb = db;
        reference.aimSpanStart = start;
        reference.aimSpanEnd = end;
    }
    void ceiling (float db)
    {
        const float linear = db > -200.0f ? (float) std::pow (10.0, db / 20.0) : 0.0f;
        engine.setAimCeiling (linear);
        reference.aimCeiling = linear;
    }
    void output (float db)
    {
        engine.setOutputDb (db);
        reference.outputDb = db;
    }
    void bypass (bool on)
    {
        engine.setHearingBypass (on);
        reference.hearingBypass = on;
    }
    void mismatch()
    {
        engine.guard.noLongerMatches.store (true);
        reference.guard.noLongerMatches.store (true);
    }
    void clearFlags()
    {
        engine.clearAudioFlags();
        reference.guard.noLongerMatches.store (false);
        reference.guard.levelChanged.store (false);
    }
    void reset()
    {
        engine.requestReset();
        reference.resetRequest = true;
    }
    void capture (bool on)
    {
        engine.captureFlag.store (on ? 1 : 0);
        reference.captureFlag = on ? 1 : 0;
    }
};

struct Event
{
    std::int64_t at; // samples played so far (not the position: jumps move that)
    std::function<void (Pair&)> act;
};

struct Scenario
{
    std::string name;
    std::int64_t length;
    std::vector<Event> events;
    double hostRate = rate;
};

// A deterministic part: two partials and a slow swell, a little different on each channel.
float inputSample (std::int64_t n, int ch)
{
    const double t = (double) n / rate;
    const double swell = 0.6 + 0.4 * std::sin (2.0 * 3.14159265358979 * 0.7 * t + ch);
    return (float) (swell * (0.22 * std::sin (2.0 * 3.14159265358979 * 220.0 * t + 0.3 * ch)
                             + 0.05 * std::sin (2.0 * 3.14159265358979 * 3100.0 * t)));
}

struct Outcome
{
    double worst = 0.0; // largest relative difference of an output sample
    std::int64_t worstAt = -1;
    double worstMeter = 0.0; // largest meter difference, dB
    double worstRideDb = 0.0;
    bool flagsAgree = true;
    std::vector<gwtest::ReferenceRide::HopFrame> engineFrames;
    std::vector<float> output; // the engine's, channel after channel block by block
};

Outcome play (const Scenario& sc, int channels, int block, int wideCapture = 2)
{
    Pair pair (sc.hostRate);
    pair.engine.capture.wide = std::min (pair.engine.capture.wide, wideCapture);
    Outcome out;
    std::vector<std::vector<float>> a ((size_t) channels), b ((size_t) channels);
    std::vector<float*> pa ((size_t) channels), pb ((size_t) channels);
    size_t next = 0;
    for (std::int64_t played = 0; played < sc.length;)
    {
        while (next < sc.events.size() && sc.events[next].at <= played)
            sc.events[next++].act (pair);
        const int n = (int) std::min<std::int64_t> (block, sc.length - played);
        for (int ch = 0; ch < channels; ++ch)
        {
            a[(size_t) ch].resize ((size_t) n);
            for (int i = 0; i < n; ++i)
                a[(size_t) ch][(size_t) i] = inputSample (played + i, ch);
            b[(size_t) ch] = a[(size_t) ch];
            pa[(size_t) ch] = a[(size_t) ch].data();
            pb[(size_t) ch] = b[(size_t) ch].data();
        }
        const gw::GainwrightEngine::BlockInfo info { pair.position, pair.rolling };
        pair.engine.process (pa.data(), channels, n, info);
        pair.reference.process (pb.data(), channels, n, info);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const double x = a[(size_t) ch][(size_t) i], y = b[(size_t) ch][(size_t) i];
                out.output.push_back ((float) x);
                const double d = std::fabs (x - y) / std::max (std::fabs (y), 1e-9);
                if (d > out.worst)
                {
                    out.worst = d;
                    out.worstAt = played + i;
                }
            }
        const auto& e = pair.engine;
        const auto& r = pair.reference;
        out.worstMeter = std::max ({ out.worstMeter, (double) std::fabs (e.getInputMeterDb() - r.inputMeterDb),
                                     (double) std::fabs (e.getOutputMeterDb() - r.outputMeterDb),
                                     (double) std::fabs (e.getAverageOutputDb() - r.averageOutputDb) });
        out.worstRideDb = std::max (out.worstRideDb, (double) std::fabs (e.getRideDb() - r.rideDb));
        out.flagsAgree = out.flagsAgree && e.audioNoLongerMatches() == r.guard.noLongerMatches.load()
                      && e.inputLevelChanged() == r.guard.levelChanged.load() && e.getPlayPosition() == r.playPosition
                      && e.isPlaying() == r.playing;

        pair.engine.ring.drain ([&] (const gw::FrameRing::Slot& s) { out.engineFrames.push_back ({ s.hopIndex, s.frame }); });
        if (pair.rolling)
            pair.position += n;
        played += n;
    }
    // The filters ran the same operations: their states are the reference's to the last bit, and
    // so are the frames the engine captured.
    for (size_t j = 0; j < 12; ++j)
    {
        const auto& x = pair.engine.capture.filters[j];
        const auto& y = pair.reference.measuringFilters()[j];
        EXPECT_TRUE (x.z1 == y.z1 && x.z2 == y.z2) << sc.name << ": filter section " << j;
    }
    EXPECT_EQ (out.engineFrames.size(), pair.reference.captured.size()) << sc.name;
    for (size_t i = 0; i < std::min (out.engineFrames.size(), pair.reference.captured.size()); ++i)
    {
        const auto& x = out.engineFrames[i];
        const auto& y = pair.reference.captured[i];
        if (x.hopIndex != y.hopIndex || x.frame != y.frame)
        {
            ADD_FAILURE() << sc.name << ": frame " << i << " of hop " << x.hopIndex << " differs";
            break;
        }
    }
    return out;
}

// ---- takes --------------------------------------------------------------------------------

// Curves whose stale-guard references are dropped, so the synthetic input never stops the ride.
CurvePtr withoutReferences (CurvePtr c)
{
    auto copy = std::make_shared<gw::GainCurve> (*c);
    copy->refs.clear();
    return copy;
}

gw::AnalysisData takeWithPeaks (std::int64_t hops, float peakDb)
{
    gw::AnalysisData t;
    t.sampleRate = rate;
    t.hop = 480;
    for (std::int64_t k = 0; k < hops; ++k)
        t.frames[k] = gw::Frame { 0.01f, 0.01f, 0.001f, 0.002f, (float) std::pow (10.0, peakDb / 20.0) };
    return t;
}

CurvePtr longMoves()
{
    return curve (plan ({ { 100, 400, 6.0f }, { 420, 800, -8.0f, true }, { 900, 1000, 3.0f }, { 1100, 1150, 12.0f, true } },
                        { { 0, 1300 } }));
}

CurvePtr manyShortMoves (float scale, std::vector<gw::LockRange> locks = {})
{
    gw::Plan p;
    p.sampleRate = rate;
    p.hop = 480;
    for (int i = 0; i < 120; ++i)
    {
        gw::Segment s;
        s.start = i * 9;
        s.end = i * 9 + 4 + i % 4;
        s.appliedDb = scale * (i % 2 == 0 ? 2.5f : -3.0f) * (1.0f + (float) (i % 5) * 0.3f);
        s.hardStart = (std::uint8_t) (i % 3 == 0);
        s.kind = 1;
        p.segments.push_back (s);
    }
    // Regions with gaps, one adjacent pair and one overlapping the one before it.
    p.played = { { 0, 300 }, { 320, 600 }, { 600, 800 }, { 790, 1100 } };
    return curve (p, std::move (locks), gw::Source::Vocal);
}

std::vector<gw::LockRange> manyLocks()
{
    // Long and short, adjacent, overlapping and nested ranges, and one shorter than its fades.
    std::vector<gw::LockRange> l;
    for (int i = 0; i < 40; ++i)
    {
        const std::int64_t s = 20000 + i * 11000 + (i % 3) * 700;
        l.push_back ({ s, s + 500 + (i % 7) * 1300, false });
    }
    l.push_back ({ 150000, 160000, false });
    l.push_back ({ 152000, 155000, false });
    l.push_back ({ 160000, 161000, false });
    l.push_back ({ 300000, 300010, false });
    return l;
}

CurvePtr choruses()
{
    const auto take = takeWithPeaks (1400, -12.0f);
    gw::ChorusMarks marks { { { 2 * second, 3 * second, false }, { 4 * second, 5 * second, false },
                              { 9 * second, 11 * second, false }, { 11 * second + 24000, 12 * second, false } },
                            2.0f, true };
    const auto p = plan ({ { 50, 300, 2.0f }, { 320, 700, -3.0f, true }, { 760, 1300, 1.0f } }, { { 0, 1400 } });
    return withoutReferences (curve (p, { { 7 * second, 7 * second + 9000, false } }, gw::Source::General, marks, take));
}

gw::AnalysisData realTake() { return gw::test::syntheticTake (14.0, 5); }

CurvePtr realCurve (bool keepReferences)
{
    const auto take = realTake();
    gw::UserEdits edits;
    edits.locks = { { 3 * second, 3 * second + 20000, false } };
    edits.choruses = { { 6 * second, 9 * second, false } };
    const auto p = gw::RidePlanner::build (take, gw::test::settingsFor (gw::Source::Vocal), edits);
    const auto c = gw::GainCurve::build (p, take, edits.locks, gw::Source::Vocal, edits.chorusMarks());
    return keepReferences ? c : withoutReferences (c);
}

constexpr int scenarioCount = 12;
constexpr float ceilingDb = -3.0f; // "Line -18"'s peak limit

// The long moves at another rate (hops of 10 ms there too).
CurvePtr longMovesAt (double hostRate)
{
    auto p = plan ({ { 100, 400, 6.0f }, { 420, 800, -8.0f, true }, { 900, 1000, 3.0f } }, { { 0, 1100 } });
    p.sampleRate = hostRate;
    p.hop = gw::LevelCapture::hopFor (hostRate);
    const gw::LockRange lock { (std::int64_t) (5.0 * hostRate), (std::int64_t) (5.5 * hostRate), false };
    return curve (p, { lock }, gw::Source::Bass);
}

std::vector<Scenario> scenarios()
{
    const auto at = [] (double seconds) { return (std::int64_t) (seconds * (double) second); };
    std::vector<Scenario> list;

    list.push_back ({ "long moves, aim and output glides", at (13.5),
                      { { 0, [] (Pair& p) { p.publish (longMoves()); p.aim (4.0f, second, 10 * second); } },
                        { at (3.0), [] (Pair& p) { p.output (-3.0f); } },
                        { at (6.0), [] (Pair& p) { p.aim (0.0f, second, 10 * second); } },
                        { at (9.0), [] (Pair& p) { p.output (0.0f); } } } });

    list.push_back ({ "many short moves, position jumps", at (9.0),
                      { { 0, [] (Pair& p) { p.publish (manyShortMoves (1.0f)); } },
                        { at (4.0), [] (Pair& p) { p.position = second; } },
                        { at (6.0), [] (Pair& p) { p.position = 8 * second + 123; } },
                        { at (7.5), [] (Pair& p) { p.position = -3000; } } } });

    list.push_back ({ "Lock marks", at (8.0), { { 0, [] (Pair& p) { p.publish (manyShortMoves (1.5f, manyLocks())); } } } });

    list.push_back ({ "choruses", at (13.0), { { 0, [] (Pair& p) { p.publish (choruses()); } } } });

    list.push_back ({ "crossfades, bypass and transport", at (9.5),
                      { { 0, [] (Pair& p) { p.publish (longMoves()); } },
                        { at (2.6), [] (Pair& p) { p.publish (manyShortMoves (1.0f)); } },
                        { at (2.62), [] (Pair& p) { p.publish (manyShortMoves (-1.0f, manyLocks())); } },
                        { at (5.0), [] (Pair& p) { p.publish (nullptr); } },
                        { at (5.5), [] (Pair& p) { p.publish (longMoves()); } },
                        { at (6.0), [] (Pair& p) { p.bypass (true); } },
                        { at (6.4), [] (Pair& p) { p.bypass (false); } },
                        { at (7.0), [] (Pair& p) { p.rolling = false; } },
                        { at (7.2), [] (Pair& p) { p.rolling = true; } },
                        { at (8.0), [] (Pair& p) { p.capture (true); } } } });

    list.push_back ({ "stale audio fading out", at (8.0),
                      { { 0, [] (Pair& p) { p.publish (manyShortMoves (1.0f, manyLocks())); p.aim (-5.0f, 0, 20 * second); } },
                        { at (3.0), [] (Pair& p) { p.mismatch(); } },
                        { at (3.1), [] (Pair& p) { p.clearFlags(); } },
                        { at (4.0), [] (Pair& p) { p.mismatch(); } },
                        { at (5.0), [] (Pair& p) { p.clearFlags(); } },
                        { at (6.0), [] (Pair& p) { p.reset(); } } } });

    list.push_back ({ "real take", at (14.0),
                      { { 0, [] (Pair& p) { p.publish (realCurve (false)); p.aim (3.0f, 0, 14 * second); } } } });

    list.push_back ({ "real take heard against other audio", at (8.0),
                      { { 0, [] (Pair& p) { p.publish (realCurve (true)); } } } });

    for (double hostRate : { 44100.0, 96000.0 })
        list.push_back ({ hostRate == 44100.0 ? "44.1 kHz" : "96 kHz", (std::int64_t) (11.0 * hostRate),
                          { { 0, [hostRate] (Pair& p) { p.publish (longMovesAt (hostRate)); p.aim (2.0f, 0, (std::int64_t) (9.0 * hostRate)); } },
                            { (std::int64_t) (3.0 * hostRate), [] (Pair& p) { p.output (2.0f); } },
                            { (std::int64_t) (7.0 * hostRate), [] (Pair& p) { p.bypass (true); } } },
                          hostRate });

    // The input peaks near -11 dBFS; moves of up to +12 dB and a +8 to +10 dB aim would take it
    // far past the ceiling, so the boost is cut back sample by sample: in held stretches, in the
    // aim's edge fades, while the trims glide and while a stale ride fades out.
    list.push_back ({ "aim boost cut back under the ceiling", at (12.0),
                      { { 0, [] (Pair& p) { p.publish (longMoves()); p.ceiling (ceilingDb); p.aim (8.0f, second, 10 * second); } },
                        { at (3.0), [] (Pair& p) { p.output (-2.0f); } },
                        { at (5.0), [] (Pair& p) { p.aim (10.0f, second, 10 * second); } },
                        { at (6.5), [] (Pair& p) { p.output (0.0f); } },
                        { at (8.0), [] (Pair& p) { p.mismatch(); } },
                        { at (9.0), [] (Pair& p) { p.clearFlags(); } } } });

    list.push_back ({ "capturing", at (6.0),
                      { { 0, [] (Pair& p) { p.capture (true); } },
                        { at (2.0), [] (Pair& p) { p.position = 100 * 480 + 17; } },
                        { at (3.0), [] (Pair& p) { p.rolling = false; } },
                        { at (3.1), [] (Pair& p) { p.rolling = true; } } } });
    return list;
}
} // namespace

// One test per scenario, so that they run side by side.
class RideEqualityOf : public ::testing::TestWithParam<int>
{
};

TEST_P (RideEqualityOf, EveryOutputSampleAgreesWithThePerSampleRide)
{
    const auto list = scenarios();
    ASSERT_EQ (list.size(), (size_t) scenarioCount);
    const auto& sc = list[(size_t) GetParam()];
    for (int channels : { 1, 2 })
        for (int block : { 1, 7, 64, 512, 4096 })
        {
            const auto o = play (sc, channels, block);
            EXPECT_LE (o.worst, relativeTolerance)
                << sc.name << ", " << channels << " ch, blocks of " << block << ": sample " << o.worstAt;
            EXPECT_LE (o.worstMeter, 1e-3) << sc.name << ", " << channels << " ch, blocks of " << block;
            EXPECT_LE (o.worstRideDb, 1e-5) << sc.name << ", " << channels << " ch, blocks of " << block;
            EXPECT_TRUE (o.flagsAgree) << sc.name << ", " << channels << " ch, blocks of " << block;
        }
}

INSTANTIATE_TEST_SUITE_P (RideEquality, RideEqualityOf, ::testing::Range (0, scenarioCount));

// How the host cuts the audio into blocks changes no output sample at all: a ridden take is the
// same file at any block size and pace.
TEST (RideEquality, BlockSizeChangesNoSampleAtAll)
{
    const auto list = scenarios();
    for (const auto& sc : list)
    {
        // Events land on block edges, and so does a mismatch the guard finds: those rides may differ.
        if (sc.name != "Lock marks" && sc.name != "choruses" && sc.name != "real take")
            continue;
        std::vector<float> first;
        for (int block : { 512, 1, 7, 480, 1000, 4096 })
        {
            auto o = play (sc, 1, block);
            if (first.empty())
                first = std::move (o.output);
            else
                EXPECT_TRUE (o.output == first) << sc.name << ", blocks of " << block;
        }
    }
}

// The ceiling scenario means something: without the ceiling its aim lifts peaks well past it;
// with it the output is pressed against the ceiling and never above.
TEST (RideEquality, TheCeilingScenarioIsCutBackToTheCeiling)
{
    const auto list = scenarios();
    const auto found = std::find_if (list.begin(), list.end(), [] (const Scenario& sc) { return sc.name.find ("ceiling") != std::string::npos; });
    ASSERT_NE (found, list.end());
    const float ceiling = std::pow (10.0f, ceilingDb / 20.0f);
    const auto peakOf = [] (const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (const float v : x)
            peak = std::max (peak, std::fabs (v));
        return peak;
    };

    auto uncut = *found;
    uncut.events.insert (uncut.events.begin() + 1, { 0, [] (Pair& p) { p.ceiling (-1000.0f); } });
    EXPECT_GT (peakOf (play (uncut, 2, 512).output), ceiling * 1.5f);

    for (int block : { 1, 64, 4096 })
    {
        const float peak = peakOf (play (*found, 2, block).output);
        EXPECT_LE (peak, ceiling * 1.00001f) << "blocks of " << block;
        EXPECT_GE (peak, ceiling * 0.999f) << "blocks of " << block;
    }
}

TEST (RideEquality, CapturedFramesAreTheSameBitForBit)
{
    // Three channels (the third is never measured), a jump into the middle of a hop and a stop.
    const auto list = scenarios();
    const auto& sc = list.back();
    // Every way of running the filters this processor allows: two, four or eight sections at a time.
    for (int wide : { 0, 1, 2 })
        for (int channels : { 1, 2, 3 })
            for (int block : { 1, 7, 64, 480, 512, 4096 })
            {
                const auto o = play (sc, channels, block, wide);
                EXPECT_GT (o.engineFrames.size(), 400u) << channels << " ch, blocks of " << block << ", width " << wide;
            }
}

// A project state far beyond any real one still rides as the per-sample ride does (its speed is
// BM_ProcessBlockRiding100000Locks and BM_ProcessBlockRiding10000Choruses in gw_bench). The per-
// sample ride looks at every mark for every sample, so only a few stretches are compared, reached
// by jumps as a user would reach them.
TEST (RideEquality, HugeProjectStatesRideAsThePerSampleRide)
{
    struct Case { const char* name; gwtest::RideState state; };
    for (const auto& k : { Case { "100,000 Lock marks over 3 hours", { 1080000, 100000, 960, 0, 0 } },
                           Case { "100,000 Lock marks over 5 minutes", { 30000, 100000, 24, 0, 0 } },
                           Case { "10,000 choruses over 5 minutes", { 30000, 0, 0, 10000, 4800 } } })
    {
        const auto c = gwtest::ridingCurve (k.state);
        Scenario sc { k.name, 6 * 2048, { { 0, [c] (Pair& p) { p.publish (c); p.position = 60 * second; } } } };
        for (int jump = 1; jump < 6; ++jump)
            sc.events.push_back ({ jump * 2048, [jump] (Pair& p) { p.position = (std::int64_t) jump * 47 * second + jump * 333; } });
        const auto o = play (sc, 2, 512);
        EXPECT_LE (o.worst, relativeTolerance) << k.name << ": sample " << o.worstAt;
        EXPECT_LE (o.worstRideDb, 1e-5) << k.name;
    }
}
