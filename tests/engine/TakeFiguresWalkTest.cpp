// The take figures walk the curve with a cursor; they must be what reading gainDbAt at every
// measured hop gives, bit for bit, with many Lock marks and choruses and with frames scattered
// far apart (every other frame starting a stretch of its own).

#include "engine/CurveReader.h"
#include "engine/GainCurve.h"
#include "engine/Levels.h"
#include "engine/TakeFigures.h"
#include "tests/support/LongSungTake.h"
#include "tests/support/SamePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** The figures as measured hop by hop through gainDbAt. */
gw::TakeFigures figuresByEveryHop (const gw::AnalysisData& take, const gw::GainCurve& curve, float silenceDb)
{
    const double threshold = gw::dbToPower (silenceDb);
    const std::int64_t hop = take.hop;
    std::int64_t measured = 0, ridden = 0;
    float largest = 0.0f;
    double dry = 0.0, wet = 0.0, full = 0.0, peak = 0.0;
    for (const auto& [k, f] : take.frames)
    {
        const double w = f.weighted;
        // Written as a negated comparison so that a NaN power is skipped too; w <= threshold would
        // let it through. A hop exactly at the threshold does not count.
        if (! (w > threshold))
            continue;
        // Integer division rounds the middle down: hop 3 of 480 samples is read at 1440 + 240 =
        // 1680.
        const float g = curve.gainDbAt (k * hop + hop / 2);
        ++measured;
        ridden += std::abs (g) >= 0.5f ? 1 : 0;
        // The comparison is strict, so the first of two equally large rides keeps its sign: +3 dB
        // followed by -3 dB stays +3.
        if (std::abs (g) > std::abs (largest))
            largest = g;
        dry += w;
        // The ride's loudness change is the ratio of these power sums, so loud hops weigh more
        // than quiet ones.
        wet += w * gw::dbToPower (g);
        full += (double) f.full * gw::dbToPower (g);
        // The argument order matters: with the running peak first, std::max keeps it when the
        // hop's value is NaN. A negative peak cannot raise it either, since it starts at 0.
        peak = std::max (peak, (double) f.peak * gw::dbToGain (g));
    }
    gw::TakeFigures r;
    // With no hop measured, wet / dry would be 0 / 0, so the change is given as 0 dB.
    r.overallRideDb = dry > 0.0 ? (float) (10.0 * std::log10 (wet / dry)) : 0.0f;
    r.largestRideDb = largest;
    r.shareRidden = measured > 0 ? (float) ((double) ridden / (double) measured) : 0.0f;
    // The mean is taken over the measured hops, not the whole take. The test full > 0 also sends a
    // negative or NaN sum to -120 dB, where the logarithm would have no usable result.
    r.levelDb = measured > 0 && full > 0.0 ? (float) (10.0 * std::log10 (full / (double) measured)) : -120.0f;
    r.peakDb = peak > 0.0 ? (float) (20.0 * std::log10 (peak)) : -120.0f;
    r.measuredHops = measured;
    return r;
}

struct Marked
{
    const char* name;
    int locks;
    int choruses;
    bool scattered;
};

gw::AnalysisData scatteredTake (int frames)
{
    gw::AnalysisData t;
    t.sampleRate = 48000.0;
    t.hop = 480;
    // Frames come in neighbouring pairs 1000 hops apart: i = 0, 1, 2, 3 land on hops 0, 1, 1000,
    // 1001. The first argument cycles through seven values from -20 to -38.
    for (int i = 0; i < frames; ++i)
        t.frames[(std::int64_t) (i / 2) * 1000 + i % 2] = gwtest::longtake::frameOf (-20.0 - (i % 7) * 3.0, 0.1, -6.0, 8.0);
    return t;
}
} // namespace

TEST (TakeFiguresWalk, EqualTheFiguresReadHopByHop)
{
    const Marked cases[] = {
        { "no marks", 0, 0, false },
        { "200 Lock marks", 200, 0, false },
        { "Lock marks and overlapping choruses", 300, 60, false },
        { "scattered frames", 0, 0, true },
        { "scattered frames with Lock marks", 100, 10, true },
    };
    gw::Settings settings;
    settings.source = gw::Source::Vocal;
    settings.plannerVersion = 4;
    for (const auto& c : cases)
    {
        const auto take = c.scattered ? scatteredTake (4000) : gwtest::longtake::takeOf (10);
        const auto plan = gw::RidePlanner::build (take, settings, {});
        // The map is ordered by hop, so its last key plus one gives the end in samples. For 4000
        // scattered frames that is hop 1999001, or 959520960 samples.
        const std::int64_t length = (take.frames.rbegin()->first + 1) * take.hop;
        gw::UserEdits edits;
        for (int i = 0; i < c.locks; ++i)
        {
            // Dividing by one more than the number of marks spaces the starts evenly and keeps the
            // last one inside the take. The lengths grow by 97 samples a mark, so the ends do not
            // all fall at the same place within a hop.
            const std::int64_t a = length / (c.locks + 1) * (i + 1);
            edits.locks.push_back ({ a, a + 4800 + 97 * i, false });
        }
        for (int i = 0; i < c.choruses; ++i)
        {
            // Each chorus lasts two spacings while the starts lie one apart, so neighbours overlap
            // by half. The + 2 lets the last chorus end no later than the take.
            const std::int64_t a = length / (c.choruses + 2) * (i + 1);
            edits.choruses.push_back ({ a, a + length / (c.choruses + 2) * 2, false });
        }
        const auto curve = gw::GainCurve::build (plan, take, edits.locks, settings.source, edits.chorusMarks());
        // The higher threshold leaves out every hop the lower one does and may leave out more,
        // which changes the stretches that are walked.
        for (const float silence : { -50.0f, -30.0f })
            EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (take, *curve, silence),
                                                  figuresByEveryHop (take, *curve, silence)),
                       "")
                << c.name << ", silence " << silence;
        for (const float silence : { -50.0f, -30.0f })
        {
            const auto audible = gw::audibleFramesOf (take, silence);
            // The packed frames may only be measured when usable is set, so the test stops here
            // otherwise.
            ASSERT_TRUE (audible.usable) << c.name;
            EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (audible, *curve),
                                                  figuresByEveryHop (take, *curve, silence)),
                       "")
                << c.name << " from the audible frames, silence " << silence;
        }

        // Walked through at a step that lands in every fade and held stretch, and read back and
        // forth, the reader gives gainDbAt's values.
        {
            gw::CurveReader walk (*curve);
            int differing = 0;
            // The step of 61 shares no factor with 480, so the reads drift through all offsets of
            // a 480-sample hop. The cap at 6000000 keeps the scattered takes from being walked for
            // hundreds of millions of samples, and five differences end the walk.
            for (std::int64_t p = -4800; p < std::min<std::int64_t> (length + 96000, 6000000) && differing < 5; p += 61)
                if (walk.gainDbAt (p) != curve->gainDbAt (p))
                {
                    ADD_FAILURE() << c.name << ": walked at " << p << " " << walk.gainDbAt (p) << " against " << curve->gainDbAt (p);
                    ++differing;
                }
        }
        gw::CurveReader reader (*curve);
        // The order jumps back, moves on by one sample, runs to the last sample and returns to 0,
        // so the reader cannot rely on rising positions.
        for (std::int64_t p : { length / 2, length / 3, length / 3 + 1, length - 1, (std::int64_t) 0, length / 2 + 480 })
        {
            EXPECT_EQ (reader.gainDbAt (p), curve->gainDbAt (p)) << c.name << " at " << p;
            EXPECT_EQ (reader.inZeroRange (p), curve->inZeroRange (p)) << c.name << " at " << p;
        }
    }
}

TEST (TakeFiguresWalk, AudibleFramesMeasureDamagedAndFarFlungTakesAsTheTakeItself)
{
    // Frames from a damaged project may carry anything; the packed frames must take them as the
    // walk over the take does. Peaks rise at hops whose gain differs from the hop before (the
    // amplitude is worked out only where it could raise the peak) and where it does not.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Damage
    {
        const char* name;
        float weighted, full, peak;
    };
    // The damage reaches different figures: a NaN weighted power drops the hop, while an infinite
    // one makes dry and wet both infinite and their ratio NaN. A NaN full-band power spoils only
    // the level.
    const Damage damages[] = {
        { "a peak of infinity", 0.01f, 0.01f, inf },
        { "a NaN peak", 0.01f, 0.01f, nan },
        { "a negative peak", 0.01f, 0.01f, -0.9f },
        { "a peak far above the others", 0.01f, 0.01f, 40.0f },
        { "a NaN weighted power", nan, 0.01f, 0.5f },
        { "an infinite weighted power", inf, 0.01f, 0.5f },
        { "a negative full-band power", 0.01f, -0.2f, 0.5f },
        { "a NaN full-band power", 0.01f, nan, 0.5f },
    };
    gw::Settings settings;
    settings.source = gw::Source::Vocal;
    settings.plannerVersion = 4;
    const auto clean = gwtest::longtake::takeOf (3);
    const auto plan = gw::RidePlanner::build (clean, settings, {});
    // Plan and curve come from the undamaged take and serve all cases, so a difference can only
    // come from the measuring.
    const auto curve = gw::GainCurve::build (plan, clean, {}, settings.source, {});
    for (const auto& d : damages)
    {
        auto take = clean;
        int i = 0;
        // Frames 0, 997, 1994 and so on are damaged, the rest left as they were, so damaged values
        // have to mix with ordinary ones in the same sums.
        for (auto& [k, f] : take.frames)
            if (i++ % 997 == 0)
                f = gw::Frame { d.weighted, d.full, f.above4k, f.above1k2, d.peak };
        const auto audible = gw::audibleFramesOf (take, -50.0f);
        ASSERT_TRUE (audible.usable) << d.name;
        EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (audible, *curve), figuresByEveryHop (take, *curve, -50.0f)), "")
            << d.name;
        EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (take, *curve, -50.0f), figuresByEveryHop (take, *curve, -50.0f)), "")
            << d.name;
    }

    // Hop indices as far apart as the packed offsets reach, and one hop further.
    for (const std::int64_t spread : { (std::int64_t) std::numeric_limits<std::uint32_t>::max(),
                                       (std::int64_t) std::numeric_limits<std::uint32_t>::max() + 1 })
    {
        gw::AnalysisData take;
        take.sampleRate = 48000.0;
        take.hop = 480;
        // Starting at hop -7 shows that the reach counts from the first frame and not from hop 0:
        // the second frame lies at 4294967288 in the first case.
        take.frames[-7] = gwtest::longtake::frameOf (-20.0, 0.1, -6.0, 8.0);
        take.frames[-7 + spread] = gwtest::longtake::frameOf (-26.0, 0.1, -6.0, 8.0);
        const auto audible = gw::audibleFramesOf (take, -50.0f);
        // A spread of 4294967295 hops just fits 32 bits; one more must be reported as not usable,
        // and no figures are then taken from the packed frames.
        EXPECT_EQ (audible.usable, spread <= (std::int64_t) std::numeric_limits<std::uint32_t>::max()) << spread;
        if (audible.usable)
        {
            EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (audible, *curve), figuresByEveryHop (take, *curve, -50.0f)), "")
                << spread;
        }
    }
}
