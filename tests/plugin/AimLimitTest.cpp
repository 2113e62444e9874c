// The aim trim's peak limit ("Line -18" keeps the output at or below -3 dBFS) whatever the take:
// a take too short to compare with the audio under it gives no aim trim, the measured trim never
// puts the measured peak above the limit, and audio that the take does not describe (changed
// under it, or a damaged project) is not lifted above the limit either. The reproducer: a state
// whose take held 2 frames rode -9 dBFS audio to +5.7 dBFS with Aim on.
#include "ListeningTestHarness.h"

#include "tests/support/PlainParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using gwtest::Rig;

namespace
{
const float peakLimit = std::pow (10.0f, GainwrightProcessor::aimPeakLimitDb / 20.0f);

/** `hops` frames from hop 0 at a steady level (weighted and full-band power, dB), peaks 3 dB up. */
gw::AnalysisData steadyTake (int hops, float levelDb)
{
    gw::AnalysisData take;
    take.sampleRate = 48000.0;
    take.hop = 480;
    const auto power = (float) std::pow (10.0, levelDb / 10.0);
    const auto peak = (float) std::sqrt (2.0 * power);
    for (int k = 0; k < hops; ++k)
        take.frames[k] = gw::Frame { power, power, power * 0.05f, power * 0.3f, peak };
    return take;
}

void setAim (GainwrightProcessor& p, int mode)
{
    gwtest::setPlain (p, ids::aimMode, (float) mode);
}

void ride (Rig& rig, const gw::AnalysisData& take, int aimMode)
{
    auto& p = *rig.proc;
    setAim (p, aimMode);
    const GainwrightProcessor::FairLock::Scoped lock (p.editLock);
    p.take = take;
    p.rebuildNow();
}

/** A 220 Hz tone whose peaks reach `peakDb` dBFS. */
std::function<float (std::int64_t)> tone (float peakDb)
{
    const auto amplitude = (float) std::pow (10.0, peakDb / 20.0);
    return [amplitude] (std::int64_t p) { return amplitude * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (double) p / 48000.0); };
}

float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float x : samples)
        peak = std::max (peak, std::fabs (x));
    return peak;
}
} // namespace

TEST (AimLimit, ATakeTooShortToCompareWithTheAudioGivesNoAimTrim)
{
    for (const int hops : { 1, 2, 11, 12, 40 })
    {
        SCOPED_TRACE (hops);
        Rig rig;
        ride (rig, steadyTake (hops, -40.0f), 1);
        const bool measurable = hops >= GainwrightProcessor::aimMeasuredHopsAtLeast;
        EXPECT_EQ (rig.proc->aimValid.load(), measurable);
        EXPECT_FLOAT_EQ (rig.proc->engine.aimDb.load(), measurable ? rig.proc->aimTrimDb.load() : 0.0f);
    }
}

TEST (AimLimit, TheTrimNeverPutsTheMeasuredPeakAboveTheLimit)
{
    Rig rig;
    auto& p = *rig.proc;
    setAim (p, 1);
    p.aimValid.store (true);
    int limitedCases = 0;
    for (float level = -70.0f; level <= 0.0f; level += 0.37f)
        for (float above = -12.0f; above <= 30.0f; above += 0.113f) // below 0: a damaged take's peak
        {
            p.riddenLevelDb.store (level);
            p.riddenPeakDb.store (level + above);
            p.applyOutputAndAB();
            const float trim = p.aimTrimDb.load();
            const float peak = std::max (level + above, level);
            ASSERT_LE (trim + peak, GainwrightProcessor::aimPeakLimitDb + 1e-4f) << level << " " << above;
            limitedCases += p.aimPeakLimited.load() ? 1 : 0;
        }
    EXPECT_GT (limitedCases, 1000);
}

TEST (AimLimit, AudioTheTakeDoesNotDescribeIsNotLiftedAboveTheLimit)
{
    // Takes that say the part is at -45 dB while -9 dBFS audio plays: with 20 frames the trim is
    // +24 dB, and the stale-audio guard needs a while to notice; with 600 it notices later still.
    for (const int hops : { 2, 20, 600 })
    {
        SCOPED_TRACE (hops);
        Rig rig;
        ride (rig, steadyTake (hops, -45.0f), 1);
        const auto out = rig.play (1.0, tone (-9.0f));
        EXPECT_LE (peakOf (out), peakLimit * 1.0001f);
    }
}

TEST (AimLimit, AudioTheTakeDescribesIsLiftedByTheWholeTrim)
{
    // The same take over audio that matches it: the trim (+24 dB, well under the limit) applies.
    Rig rig;
    ride (rig, steadyTake (600, -45.0f), 1);
    ASSERT_FLOAT_EQ (rig.proc->aimTrimDb.load(), 24.0f);
    const auto input = tone (-42.0f);
    const auto out = rig.play (1.0, input);
    const auto lifted = std::vector<float> (out.begin() + 4800, out.begin() + 24000); // inside the span, past the fade
    const float expected = (float) std::pow (10.0, (-42.0 + 24.0) / 20.0);
    EXPECT_NEAR (peakOf (lifted), expected, expected * 0.12f); // the ride of the take's plan on top
}
