/*
 * Turns levels, gain rides and Aim settings into the short strings, y coordinates and needle angle
 * that a painter can draw directly. Results depend on the arguments alone, so calls can come in
 * any order. The Aim tab and the VU average line both add the output gain to the take's average
 * level, subtract the target from aimTargetDb and accept 3 dB either way. Both VU lines take their
 * signed numbers from aimDb.
 */
#include "ui/review/MeterTexts.h"

#include <cmath>
#include <cstdio>

namespace meterText
{
namespace
{
const juce::String minusSign (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
const juce::String checkMark (juce::CharPointer_UTF8 ("\xe2\x9c\x93"));
const juce::String middleDot (juce::CharPointer_UTF8 ("\xc2\xb7"));

/** The magnitude rounded half up to tenths, always with one digit after the point. */
juce::String tenthsHalfUp (double magnitude)
{
    // Adding 0.5 before the floor sends halves upward: 2.25 becomes 22.5, then 23, and prints as
    // "2.3".
    const double tenths = std::floor (magnitude * 10.0 + 0.5);
    return juce::String (tenths / 10.0, 1);
}

/** The plain number in its shortest form: "18", "38", "2.5". */
juce::String shortest (double magnitude)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%g", magnitude);
    return buffer;
}
} // namespace

float aimTargetDb (int aimMode)
{
    return aimMode == 2 ? -38.0f : -18.0f;
}

juce::String columnValue (float v, bool rideColumn)
{
    if (rideColumn)
    {
        // Without this case a tiny ride would round to "+0.0" or "-0.0".
        if (std::abs (v) < 0.05f)
            return "0.0";
        return (v > 0.0f ? "+" : "-") + juce::String (std::abs (v), 1);
    }
    if (v > -59.5f)
        return juce::String (v, 1);
    return "-" + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
}

float rideCapY (float v)
{
    if (v / 6.0f < -1.0f)
        return 128.0f;
    // Each dB moves the cap 34/6 pixels, so +3 dB gives 94 - 17 = 77. The formula reaches 128 at
    // -6 dB, so the early return joins it without a jump.
    return 94.0f - 34.0f * std::min (1.0f, v / 6.0f);
}

float levelTop (float v)
{
    const float u = (v + 60.0f) / 60.0f;
    if (u < 0.0f)
        return 128.0f;
    return 128.0f - 68.0f * std::min (1.0f, u);
}

float aimScaleY (float levelDb)
{
    return levelTop (levelDb);
}

juce::String aimTabText (int aimMode, bool hasLevel, float avgLevelDb, float effectiveOutputDb)
{
    const juce::String base = aimMode == 1 ? "Aim " + minusSign + "18" : aimMode == 2 ? "Aim pad" : "Aim off";
    if (! hasLevel || avgLevelDb < -100.0f)
        return base;
    // With Aim mode 1, an average of -24 and +2 dB of output, d is -22 + 18 = -4, which reads "4.0
    // low".
    const float d = avgLevelDb + effectiveOutputDb - aimTargetDb (aimMode);
    if (std::abs (d) <= 3.0f)
        return base + " " + checkMark;
    return base + " " + middleDot + " " + juce::String (std::abs (d), 1) + (d < 0.0f ? " low" : " hot");
}

juce::String aimDb (float x, int decimals)
{
    const double magnitude = std::abs ((double) x);
    if (magnitude < 0.05)
        return decimals == 0 ? "0" : "0.0";
    const juce::String sign = x > 0.0f ? juce::String ("+") : minusSign;
    return sign + (decimals == 0 ? shortest (magnitude) : tenthsHalfUp (magnitude));
}

juce::String outputKnobText (bool aimOn, bool aimValid, float aimTrimDb, const juce::String& ownText)
{
    if (aimOn && aimValid)
        return juce::String (aimTrimDb, 1) + " dB";
    return ownText;
}

double aimKnobPosition (float aimTrimDb, double rangeMin, double rangeMax)
{
    // An empty or reversed range returns early, which also keeps the division below away from
    // zero.
    if (! (rangeMax > rangeMin))
        return 0.0;
    return juce::jlimit (0.0, 1.0, ((double) aimTrimDb - rangeMin) / (rangeMax - rangeMin));
}

float vuAngleDegrees (float vu)
{
    const double v = juce::jlimit (-22.0, 4.0, (double) vu);
    // The needle follows amplitude, not dB. The divisor is 10^(3/20) - 0.1, so -20 VU lands at -48
    // degrees, 0 VU near +17.8 and +3 VU at +48. The outer limit lets it overshoot to about +50.9.
    const double f = juce::jlimit (-0.03, 1.03, (std::pow (10.0, v / 20.0) - 0.1) / 1.3125375446227543);
    return 96.0f * (float) f - 48.0f;
}

juce::String vuOutputLine (int aimMode, bool aimValid, float eff)
{
    if (aimMode == 0)
        return "Output " + aimDb (eff, 1) + " dB, your trim";
    if (aimValid)
        return "Output " + aimDb (eff, 1) + " dB, set by Aim";
    return "Aim sets Output after Analyze";
}

AverageLine vuAverageLine (int aimMode, bool hasLevel, float avgLevelDb, float eff, bool peakLimited)
{
    AverageLine line;
    // The early return leaves measured and onTarget false.
    if (! hasLevel || avgLevelDb <= -100.0f)
    {
        line.text = "Analyze first: Aim sets Output from the whole take";
        return line;
    }
    const float avg = eff + avgLevelDb;
    const float d = avg - aimTargetDb (aimMode);
    line.measured = true;
    line.onTarget = std::abs (d) <= 3.0f;
    line.text = "Avg out " + aimDb (avg, 1) + " dBFS ";
    if (line.onTarget)
        line.text << checkMark << " in the sweet spot";
    else
        line.text << middleDot << " " << juce::String (std::abs (d), 1) << (d < 0.0f ? " dB under" : " dB over");
    if (aimMode == 1 && peakLimited)
        line.text << " (peaks limit it)";
    return line;
}
} // namespace meterText
