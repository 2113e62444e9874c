/*
 * Feeds made-up signals to the level capture, its filter sections, the frame ring and the whole
 * engine, and checks which hops come out and what they hold. A capture is prepared with a rate,
 * then given blocks at running positions by play(), and passes each complete hop to a sink that
 * stores it in order. The filters are also compared with analog responses computed here. In the
 * engine tests the frames travel through the ring instead, after captureFlag is set; draining
 * empties it, so each look shows only what arrived since the last.
 */
#include "engine/Biquad.h"
#include "engine/FrameRing.h"
#include "engine/GainwrightEngine.h"
#include "engine/LevelCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Collected
{
    std::int64_t hop;
    gw::Frame frame;
};

struct VectorSink : gw::FrameSink
{
    std::vector<Collected> frames;
    void takeFrame (std::int64_t hopIndex, const gw::Frame& f) noexcept override { frames.push_back ({ hopIndex, f }); }
};

// Plays `samples` of a channel set through a capture in blocks of `block`, starting at `start`.
void play (gw::LevelCapture& c, VectorSink& sink, std::vector<std::vector<float>>& chans, std::int64_t start, int block)
{
    // The first channel's length is used for all, so there must be at least one channel and none
    // may be shorter.
    const int n = (int) chans[0].size();
    std::vector<float*> ptrs (chans.size());
    for (int pos = 0; pos < n; pos += block)
    {
        const int len = std::min (block, n - pos);
        for (size_t ch = 0; ch < chans.size(); ++ch)
            ptrs[ch] = chans[ch].data() + pos;
        // The position moves on with the data, so the capture sees one unbroken run. The last
        // block may be short: 24000 samples in blocks of 512 end with one of 448.
        c.measure (ptrs.data(), (int) chans.size(), len, start + pos, sink);
    }
}

std::vector<float> sine (double freq, double rate, int n, float amp)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amp * (float) std::sin (2.0 * pi * freq * i / rate);
    return v;
}
} // namespace

TEST (LevelCapture, HopFollowsTheRate)
{
    // A hop is a hundredth of a second. Rates of zero or less are measured as 48000, and a rate of
    // 50, where a hop would be half a sample, still gets a hop of 1.
    struct Case { double rate; double measured; int hop; };
    for (const auto& c : { Case { 48000, 48000, 480 }, Case { 44100, 44100, 441 }, Case { 96000, 96000, 960 },
                           Case { 0, 48000, 480 }, Case { -5, 48000, 480 }, Case { 50, 50, 1 } })
    {
        gw::LevelCapture cap;
        cap.prepare (c.rate);
        EXPECT_EQ (cap.hop, c.hop) << c.rate;
        EXPECT_EQ (cap.sampleRate, c.measured) << c.rate;
    }
}

TEST (LevelCapture, BlockEndingOnHopBoundaryEmitsAtOnce)
{
    gw::LevelCapture cap;
    cap.prepare (48000);
    VectorSink sink;
    std::vector<std::vector<float>> ch { std::vector<float> (480, 0.5f) };
    // The block covers 3360 to 3839, the whole of hop 7. Its frame has to arrive in this call and
    // not wait for the first sample of hop 8.
    play (cap, sink, ch, 480 * 7, 480);
    ASSERT_EQ (sink.frames.size(), 1u);
    EXPECT_EQ (sink.frames[0].hop, 7);
    EXPECT_NEAR (sink.frames[0].frame.full, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ (sink.frames[0].frame.peak, 0.5f);
}

TEST (LevelCapture, BlockSizesDoNotChangeTheFrames)
{
    auto signal = sine (440, 48000, 48000 / 2, 0.3f);
    std::vector<Collected> reference;
    for (int block : { 1, 64, 480, 512, 4096 })
    {
        gw::LevelCapture cap;
        cap.prepare (48000);
        VectorSink sink;
        std::vector<std::vector<float>> ch { signal };
        play (cap, sink, ch, 0, block);
        // 24000 samples at 480 a hop make 50 frames. A block of 4096 completes several hops in one
        // call, while a block of 1 spreads each hop over 480 calls.
        ASSERT_EQ (sink.frames.size(), 50u) << block;
        if (reference.empty())
            reference = sink.frames;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            EXPECT_EQ (sink.frames[i].hop, reference[i].hop);
            // Equality is exact on purpose: filters and sums must run through the same arithmetic
            // wherever the blocks are cut, or the same audio would measure differently from host
            // to host.
            EXPECT_EQ (sink.frames[i].frame, reference[i].frame) << "block " << block << " hop " << i;
        }
    }
}

TEST (LevelCapture, JumpIntoAHopLosesThatHopOnly)
{
    gw::LevelCapture cap;
    cap.prepare (48000);
    VectorSink sink;
    std::vector<std::vector<float>> ch { std::vector<float> (480 * 3, 0.1f) };
    // The samples run from 240 to 1679: half of hop 0, all of hops 1 and 2, and half of hop 3,
    // which is still unfinished and so not reported.
    play (cap, sink, ch, 240, 512); // starts in the middle of hop 0
    ASSERT_EQ (sink.frames.size(), 2u);
    EXPECT_EQ (sink.frames[0].hop, 1);
    EXPECT_EQ (sink.frames[1].hop, 2);
}

TEST (LevelCapture, NegativePositionsRoundDown)
{
    gw::LevelCapture cap;
    cap.prepare (48000);
    VectorSink sink;
    std::vector<std::vector<float>> ch { std::vector<float> (960, 0.1f) };
    play (cap, sink, ch, -480, 960);
    ASSERT_EQ (sink.frames.size(), 2u);
    EXPECT_EQ (sink.frames[0].hop, -1);
    EXPECT_EQ (sink.frames[1].hop, 0);
    // Integer division in C++ would turn -1 / 480 into 0 and mix the last samples before zero into
    // hop 0; the index has to be rounded down.
    EXPECT_EQ (gw::hopIndexOf (-1, 480), -1);
}

TEST (LevelCapture, ChannelsAveragedAndOnlyTwoMeasured)
{
    const auto measure = [] (std::vector<std::vector<float>> ch) {
        gw::LevelCapture cap;
        cap.prepare (48000);
        VectorSink sink;
        play (cap, sink, ch, 0, 480);
        // ASSERT_EQ cannot be used in a lambda that returns a value, so at() below stops the test
        // by throwing when no frame came.
        EXPECT_EQ (sink.frames.size(), 1u);
        return sink.frames.at (0).frame;
    };
    const std::vector<float> half (480, 0.5f), zero (480, 0.0f), loud (480, 0.9f);
    EXPECT_NEAR (measure ({ half }).full, 0.25f, 1e-6f);              // mono: C = 1
    EXPECT_NEAR (measure ({ half, zero }).full, 0.125f, 1e-6f);       // stereo: mean of squares
    // Were the third channel measured, the peak would be 0.9 and the mean (0.25 + 0.81) / 3 =
    // 0.35.
    const auto three = measure ({ half, zero, loud });                // third channel ignored
    EXPECT_NEAR (three.full, 0.125f, 1e-6f);
    EXPECT_FLOAT_EQ (three.peak, 0.5f);
}

TEST (LevelCapture, FiltersWeightAndSplitTheSpectrum)
{
    const auto frameOf = [] (double freq) {
        gw::LevelCapture cap;
        cap.prepare (48000);
        VectorSink sink;
        // One second gives 100 hops, and only the last is used, when the filters' response to the
        // sudden start has died away.
        std::vector<std::vector<float>> ch { sine (freq, 48000, 48000, 0.5f) };
        play (cap, sink, ch, 0, 512);
        return sink.frames.back().frame; // settled filters
    };
    const auto db = [] (double p) { return 10.0 * std::log10 (p); };

    const auto low = frameOf (1000);
    EXPECT_NEAR (low.full, 0.125f, 1e-3f);
    EXPECT_NEAR (db (low.weighted / low.full), 0.9, 0.6); // shelf starts to rise around its corner
    // 1000 Hz lies two octaves below the corner, where a second-order high-pass takes off about 24
    // dB.
    EXPECT_LT (db (low.above4k / low.full), -20.0);
    EXPECT_LT (db (low.above1k2 / low.full), -1.0);

    const auto high = frameOf (12000);
    EXPECT_NEAR (db (high.weighted / high.full), 4.0, 0.3); // +4 dB shelf
    EXPECT_NEAR (db (high.above4k / high.full), 0.0, 0.3);
    EXPECT_NEAR (db (high.above1k2 / high.full), 0.0, 0.1);

    // A hop holds only a tenth of a 10 Hz cycle, so the ratio depends on where in the cycle it
    // falls, and the filter shifts the phase as well. That is why only a loose bound is checked.
    const auto rumble = frameOf (10);
    EXPECT_LT (db (rumble.weighted / rumble.full), -15.0); // 40 Hz high-pass
}

namespace
{
// Evaluates the section on the unit circle, with z1 as a delay of one sample. The leading
// denominator coefficient is taken as 1, and a1 and a2 are added there, so a section storing them
// with the opposite sign would not match.
double magnitude (const gw::Biquad& f, double freq, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * freq / rate);
    return std::abs ((f.b0 + f.b1 * z1 + f.b2 * z1 * z1) / (1.0 + f.a1 * z1 + f.a2 * z1 * z1));
}

// The analog prototypes the sections are bilinear transforms of, at the prewarped frequency.
double warped (double freq, double corner, double rate) { return std::tan (pi * freq / rate) / std::tan (pi * corner / rate); }

// With w as frequency over corner, the gain at w = 1 is 1 / sqrt (2), or -3 dB, and falls with the
// square of w far below it.
double analogHighPass (double w)
{
    const double invQ = 2.0 / 1.41421356;
    return w * w / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w * invQ) * (w * invQ));
}

double analogShelf (double w)
{
    // A is the square root of the shelf's full gain. At w = 0 the expression is A / A = 1, at w =
    // 1 it is A, or +2 dB, and far above the corner it tends to A * A, or +4 dB.
    const double A = std::pow (10.0, 4.0 / 40.0), k = std::sqrt (A) * std::sqrt (2.0); // shelf slope 1
    const std::complex<double> s (0.0, w);
    return std::abs (A * (A * s * s + k * s + 1.0) / (s * s + k * s + A));
}
} // namespace

// Checks every section's coefficients through its whole response rather than one point, so a
// wrong cosine sign, alpha or shelf constant shows at once.
TEST (Biquad, SectionsMatchTheirAnalogPrototypes)
{
    // The frequencies stay below 22050, half the lowest rate, because the tangent used for warping
    // changes sign beyond that point.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double freq : { 10.0, 40.0, 200.0, 1000.0, 1200.0, 1500.0, 4000.0, 8000.0, 18000.0 })
        {
            gw::Biquad hp40, shelf, hp4k, hp1k2;
            hp40.setHighPass (40.0, rate);
            shelf.setHighShelf4dB (1500.0, rate);
            hp4k.setHighPass (4000.0, rate);
            hp1k2.setHighPass (1200.0, rate);
            EXPECT_NEAR (magnitude (hp40, freq, rate), analogHighPass (warped (freq, 40.0, rate)), 1e-9) << rate << " " << freq;
            EXPECT_NEAR (magnitude (hp4k, freq, rate), analogHighPass (warped (freq, 4000.0, rate)), 1e-9) << rate << " " << freq;
            EXPECT_NEAR (magnitude (hp1k2, freq, rate), analogHighPass (warped (freq, 1200.0, rate)), 1e-9) << rate << " " << freq;
            EXPECT_NEAR (magnitude (shelf, freq, rate), analogShelf (warped (freq, 1500.0, rate)), 1e-9) << rate << " " << freq;
        }

    // The shelf: 0 dB at DC, +2 dB at its corner, +4 dB at the top.
    gw::Biquad shelf;
    shelf.setHighShelf4dB (1500.0, 48000.0);
    EXPECT_NEAR (20.0 * std::log10 (magnitude (shelf, 0.0, 48000.0)), 0.0, 1e-9);
    EXPECT_NEAR (20.0 * std::log10 (magnitude (shelf, 1500.0, 48000.0)), 2.0, 1e-9);
    // Half the sample rate is where the bilinear transform puts infinite analog frequency, so the
    // full 4 dB is reached exactly here.
    EXPECT_NEAR (20.0 * std::log10 (magnitude (shelf, 24000.0, 48000.0)), 4.0, 1e-9);
}

TEST (LevelCapture, DefaultFrameIsUnmeasuredAbove1k2)
{
    // A mean square cannot be negative, so -1 is told apart from 0, which is measured silence.
    EXPECT_EQ (gw::Frame {}.above1k2, -1.0f);
}

TEST (FrameRing, FullRingDropsTheNewFrame)
{
    gw::FrameRing ring;
    // The ring takes one frame fewer than it has slots, and the next push must report failure.
    for (std::int64_t i = 0; i < gw::FrameRing::slotCount - 1; ++i)
        ASSERT_TRUE (ring.push (i, gw::Frame { 1.0f, 0, 0, 0, 0 }));
    EXPECT_EQ (ring.waiting(), gw::FrameRing::slotCount - 1);
    EXPECT_FALSE (ring.push (999999, gw::Frame {}));

    std::vector<std::int64_t> got;
    ring.drain ([&] (const gw::FrameRing::Slot& s) { got.push_back (s.hopIndex); });
    ASSERT_EQ ((std::int64_t) got.size(), gw::FrameRing::slotCount - 1);
    EXPECT_EQ (got.front(), 0);
    // The refused 999999 is not among the drained hops: frames already waiting are kept and the
    // newcomer is the one lost.
    EXPECT_EQ (got.back(), gw::FrameRing::slotCount - 2);
    EXPECT_TRUE (ring.push (5, gw::Frame {})); // space again after draining
    ring.discardAll();
    EXPECT_EQ (ring.waiting(), 0);
}

TEST (FrameRing, SlotIs32Bytes)
{
    EXPECT_EQ (sizeof (gw::FrameRing::Slot), 32u);
}

// ---- capture inside the engine: ring routing, transport, non-finite input ---------------

namespace
{
struct EngineRig
{
    gw::GainwrightEngine engine;
    std::vector<float> left, right;
    EngineRig() { engine.prepare (48000); }

    void block (std::int64_t pos, bool rolling, float value, int n = 480)
    {
        // The buffers are filled anew for every block because the engine processes them in place.
        left.assign ((size_t) n, value);
        right.assign ((size_t) n, value);
        float* ch[] = { left.data(), right.data() };
        engine.process (ch, 2, n, { pos, rolling });
    }

    std::vector<std::int64_t> drain()
    {
        std::vector<std::int64_t> hops;
        engine.ring.drain ([&] (const gw::FrameRing::Slot& s) { hops.push_back (s.hopIndex); });
        return hops;
    }
};
} // namespace

TEST (EngineCapture, FramesGoToTheRingOnlyWhileArmedAndRolling)
{
    EngineRig rig;
    rig.block (0, true, 0.1f);
    EXPECT_TRUE (rig.drain().empty()); // not armed
    rig.engine.captureFlag.store (1);
    rig.block (480, true, 0.1f);
    rig.block (960, false, 0.1f); // stopped
    EXPECT_EQ (rig.drain(), (std::vector<std::int64_t> { 1 }));
}

TEST (EngineCapture, PauseAtTheSamePositionDoesNotStitchAHop)
{
    EngineRig rig;
    rig.engine.captureFlag.store (1);
    rig.block (0, true, 0.1f, 240);   // first half of hop 0
    // The position is 240 both before and after the stop, so it alone looks continuous. The
    // stopped block itself has to drop the first half, or hop 0 would be joined from audio on both
    // sides of the pause.
    rig.block (240, false, 0.1f, 240); // transport stops; the host holds the position
    rig.block (240, true, 0.1f, 240); // resumes where it stopped
    rig.block (480, true, 0.1f, 480);
    EXPECT_EQ (rig.drain(), (std::vector<std::int64_t> { 1 }));
}

TEST (EngineCapture, NanZeroesTheSampleAndDiscardsThePartialHop)
{
    EngineRig rig;
    rig.engine.captureFlag.store (1);
    rig.block (0, true, 0.1f, 240);
    rig.left.assign (240, 0.1f);
    rig.right.assign (240, 0.1f);
    // One odd value goes into each channel, at different places, so both channels have to be
    // repaired. NaN in a recursive filter feeds back into its later output, so one such sample
    // could spoil far more than its own hop.
    rig.left[10] = std::numeric_limits<float>::quiet_NaN();
    rig.right[20] = std::numeric_limits<float>::infinity();
    float* ch[] = { rig.left.data(), rig.right.data() };
    rig.engine.process (ch, 2, 240, { 240, true });
    EXPECT_EQ (rig.left[10], 0.0f);
    EXPECT_EQ (rig.right[20], 0.0f);
    rig.block (480, true, 0.1f);
    EXPECT_EQ (rig.drain(), (std::vector<std::int64_t> { 1 })); // hop 0 lost, hop 1 complete
}
