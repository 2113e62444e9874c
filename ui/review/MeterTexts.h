#pragma once

#include <juce_core/juce_core.h>

/** The Output card's meter columns, the Aim tab and the VU page as pure functions: value texts,
    the columns' geometry, the needle's angle law and the Aim sentences. Levels in dB. */
namespace meterText
{
/** The Aim target in dBFS for an Aim mode: -38 for the preamp pad, else -18 (Off included). */
float aimTargetDb (int aimMode);

/** A column's value text: the ride as "0.0", "+x.x" or "-x.x"; a level with one decimal, or
    "-∞" at -59.5 dB and below. */
juce::String columnValue (float valueDb, bool rideColumn);
/** The y of the ride column's cap: 94 at 0 dB, 60 at +6 dB or more, 128 at -6 dB or less. */
float rideCapY (float rideDb);
/** The top of a level column's fill: 128 at -60 dB and below, 60 at 0 dB and above. */
float levelTop (float levelDb);
/** The y of a level on the OUT column's scale for the Aim band and tick (the same -60 .. 0 law). */
float aimScaleY (float levelDb);

/** The Aim tab: "Aim off", "Aim −18" or "Aim pad", and with a measured take " ✓" within 3 dB of
    the target or " · d.d low" / " · d.d hot". */
juce::String aimTabText (int aimMode, bool hasLevel, float avgLevelDb, float effectiveOutputDb);

/** A signed Aim number: "0" / "0.0" under 0.05 in size, else "+" or "−" (U+2212) and the
    magnitude with `decimals` (0 or 1; one decimal rounds half up to tenths). */
juce::String aimDb (float x, int decimals);

/** The Output knob's text: the Aim trim while Aim is on and measured, else `ownText`. */
juce::String outputKnobText (bool aimOn, bool aimValid, float aimTrimDb, const juce::String& ownText);
/** The "dispPos" the Output knob draws while Aim sets it: the trim's share of the knob's range. */
double aimKnobPosition (float aimTrimDb, double rangeMin, double rangeMax);

/** The VU needle's angle in degrees clockwise from straight up for a value in VU. */
float vuAngleDegrees (float vu);

/** The VU page's output line. */
juce::String vuOutputLine (int aimMode, bool aimValid, float effectiveOutputDb);
/** The VU page's second line (Aim on only), and whether it reads as on target. */
struct AverageLine
{
    juce::String text;
    bool measured = false; // a take was measured: bold, green when on target, else amber
    bool onTarget = false;
};
AverageLine vuAverageLine (int aimMode, bool hasLevel, float avgLevelDb, float effectiveOutputDb, bool peakLimited);
} // namespace meterText
