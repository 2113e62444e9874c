#include "Parameters.h"

#include <cmath>

float heldFromHost (const juce::RangedAudioParameter& parameter, float plain) noexcept
{
    // A host's value reaches the parameter as JUCE's wrappers pass it: normalised, then set.
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (plain));
}

juce::String percentText (float value, int)
{
    // Half to even, so 54.5 shows 54% and 55.5 shows 56%, independent of the FPU rounding mode.
    const double v = value;
    double r = std::floor (v);
    const double frac = v - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod (r, 2.0) != 0.0))
        r += 1.0;
    return juce::String ((long long) r) + "%";
}

juce::String decibelText (float value, int)
{
    return juce::String (value, 1) + " dB";
}
