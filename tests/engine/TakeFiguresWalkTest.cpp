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
        if (! (w > threshold))
            continue;
        const float g = curve.gainDbAt (k * hop + hop / 2);
        ++measured;
        ridden += std::abs (g) >= 0.5f ? 1 : 0;
        if (std::abs (g) > std::abs (largest))
            largest = g;
        dry += w;
        wet += w * gw::dbToPower (g);
        full += (double) f.full * gw::dbToPower (g);
        peak = std::max (peak, (double) f.peak * gw::dbToGain (g));
    }
    gw::TakeFigures r;
    r.overallRideDb = dry > 0.0 ? (float) (10.0 * std::log10 (wet / dry)) : 0.0f;
    r.largestRideDb = largest;
    r.shareRidden = measured > 0 ? (float) ((double) ridden / (double) measured) : 0.0f;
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
        const std::int64_t length = (take.frames.rbegin()->first + 1) * take.hop;
        gw::UserEdits edits;
        for (int i = 0; i < c.locks; ++i)
        {
            const std::int64_t a = length / (c.locks + 1) * (i + 1);
            edits.locks.push_back ({ a, a + 4800 + 97 * i, false });
        }
        for (int i = 0; i < c.choruses; ++i)
        {
            const std::int64_t a = length / (c.choruses + 2) * (i + 1);
            edits.choruses.push_back ({ a, a + length / (c.choruses + 2) * 2, false });
        }
        const auto curve = gw::GainCurve::build (plan, take, edits.locks, settings.source, edits.chorusMarks());
        for (const float silence : { -50.0f, -30.0f })
            EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (take, *curve, silence),
                                                  figuresByEveryHop (take, *curve, silence)),
                       "")
                << c.name << ", silence " << silence;
        for (const float silence : { -50.0f, -30.0f })
            EXPECT_EQ (gwtest::figuresDifference (gw::measureTakeFigures (gw::figureFramesOf (take), take.hop, *curve, silence),
                                                  figuresByEveryHop (take, *curve, silence)),
                       "")
                << c.name << " from the kept frames, silence " << silence;

        // Walked through at a step that lands in every fade and held stretch, and read back and
        // forth, the reader gives gainDbAt's values.
        {
            gw::CurveReader walk (*curve);
            int differing = 0;
            for (std::int64_t p = -4800; p < std::min<std::int64_t> (length + 96000, 6000000) && differing < 5; p += 61)
                if (walk.gainDbAt (p) != curve->gainDbAt (p))
                {
                    ADD_FAILURE() << c.name << ": walked at " << p << " " << walk.gainDbAt (p) << " against " << curve->gainDbAt (p);
                    ++differing;
                }
        }
        gw::CurveReader reader (*curve);
        for (std::int64_t p : { length / 2, length / 3, length / 3 + 1, length - 1, (std::int64_t) 0, length / 2 + 480 })
        {
            EXPECT_EQ (reader.gainDbAt (p), curve->gainDbAt (p)) << c.name << " at " << p;
            EXPECT_EQ (reader.inZeroRange (p), curve->inZeroRange (p)) << c.name << " at " << p;
        }
    }
}
