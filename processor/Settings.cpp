/*
 * Turns parameter values into planner settings and decides which output level applies. Settings
 * are built afresh from the parameters on each call. While Aim is on with a valid trim, that trim
 * stands in for the Output parameter; mode changes go through host gestures before the output is
 * reapplied.
 */
#include "PluginProcessor.h"

#include <cmath>

namespace
{
int roundedClamped (float v, int lo, int hi) noexcept
{
    // Rounding NaN or infinity to an integer has no defined result, so both become the low bound.
    if (! std::isfinite (v))
        return lo;
    return juce::jlimit (lo, hi, (int) std::lround (v));
}

void setAsGesture (juce::RangedAudioParameter& p, float plainValue)
{
    p.beginChangeGesture();
    // The host takes normalised values, so the plain one is converted first.
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    p.endChangeGesture();
}
} // namespace

gw::Settings GainwrightProcessor::currentSettings() const
{
    gw::Settings s;
    s.ride = paramValue (paramIndex::ride) / 100.0f;
    s.preserve = paramValue (paramIndex::preserve) / 100.0f;
    const bool split = paramValue (paramIndex::split) > 0.5f;
    const float range = paramValue (paramIndex::range);
    // Without split, the single range limits both directions.
    s.maxBoostDb = split ? paramValue (paramIndex::boost) : range;
    s.maxCutDb = split ? paramValue (paramIndex::cut) : range;
    s.silenceDb = paramValue (paramIndex::silence);
    // Clamped as well as rounded: the planner indexes tables by Source.
    s.source = (gw::Source) roundedClamped (paramValue (paramIndex::source), 0, gw::numSources - 1);
    s.character = roundedClamped (paramValue (paramIndex::character), 0, 2);
    s.plannerVersion = planner;
    return s;
}

float GainwrightProcessor::getEffectiveOutputDb() const
{
    const float aim = paramValue (paramIndex::aimMode);
    if (std::isfinite (aim) && std::lround (aim) >= 1 && aimValid.load())
        return aimTrimDb.load();
    return paramValue (paramIndex::output);
}

void GainwrightProcessor::setAimMode (int mode)
{
    const int requested = juce::jlimit (0, 2, mode);
    const int current = roundedClamped (paramValue (paramIndex::aimMode), 0, 2);
    if (requested == current)
        return;

    // Switching Aim off keeps the level the user heard by moving the trim into Output.
    if (mode < 1 && current >= 1 && aimValid.load())
        if (auto* out = parameters.getParameter (ids::output))
            setAsGesture (*out, juce::jlimit (-12.0f, 12.0f, aimTrimDb.load()));

    // Set after Output, so the trim applies until Output already holds its level; a trim of -14 dB
    // lands there as -12.
    if (auto* aim = parameters.getParameter (ids::aimMode))
        setAsGesture (*aim, (float) requested);

    applyOutputAndAB();
}
