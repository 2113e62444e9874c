/*
 * Computes the poll's values without keeping any state: the easing functions take the shown value
 * and return the next, so the caller must store the result and pass it back once per run.
 * Non-finite readings are replaced before easing, because a NaN would otherwise stay in the shown
 * value for good.
 */
#include "ui/editor/PollRules.h"

#include <cmath>

namespace pollRules
{
juce::String analyzeText (int status)
{
    switch (status)
    {
        case 1:
        case 2: return "Stop analyze";
        case 3: return "Analyzing...";
        case 4: return "Analyze again";
        case 5:
        case 6: return "Re-analyze";
        default: return "Analyze";
    }
}

bool analyzeWarns (int status) { return status == 5 || status == 6; }

bool analyzeToggled (int status) { return status == 1 || status == 2; }

float easeLevel (float shown, float reading)
{
    const float v = std::isfinite (reading) ? std::max (reading, -120.0f) : -120.0f;
    // With -60 shown and -20 read, the next value is -36; with -20 shown and -60 read, it is
    // -27.2.
    const float k = v > shown ? 0.6f : 0.18f;
    return shown + (v - shown) * k;
}

float easeRide (float shown, float reading)
{
    const float v = std::isfinite (reading) ? reading : -120.0f;
    return shown + (v - shown) * 0.35f;
}

int aimModeOf (float plainValue)
{
    // Converting a NaN or infinity to int is undefined, so this comes before the cast.
    if (! std::isfinite (plainValue))
        return 0;
    return juce::jlimit (0, 2, (int) std::nearbyint (plainValue));
}

float aimDeltaTarget (bool playing, float averageOutputDb, int aimMode)
{
    float v = -25.0f;
    if (playing)
        v = averageOutputDb - (aimMode == 2 ? -38.0f : -18.0f);
    // Must precede the clamp, which would let a NaN through. An infinite average also rests at
    // -25.
    if (! std::isfinite (v))
        v = -25.0f;
    return juce::jlimit (-25.0f, 5.0f, v);
}

float easeAimDelta (float shown, float target) { return shown + (target - shown) * 0.5f; }

float glowLevel (std::uint32_t milliseconds)
{
    const double phase = std::fmod ((double) milliseconds * 0.006, 2.0 * juce::MathConstants<double>::pi);
    return (float) std::sin (phase) * 0.5f + 0.5f;
}

float fadeStep (float fade) { return fade < 1.0f ? std::min (1.0f, fade + 0.34f) : fade; }

int fadeAlphaByte (float fade) { return juce::jlimit (0, 255, (int) std::lround (fade * 255.0f)); }

juce::String mapSignature (const MapState& m)
{
    juce::String s;
    s << juce::String (m.playPos) << "|" << (m.playing ? 1 : 0) << "|" << m.status << "|"
      << juce::String (m.auditionPos) << "|" << m.hearing << "|" << juce::String ((juce::uint64) m.viewIdentity)
      << "|" << m.reviewFilter;
    if (m.showSmall)
        s << "s";
    s << "|" << juce::String (m.silenceDb, 1);
    return s;
}

std::optional<ViewRange> followPlayhead (double viewStart, double viewEnd, double playHop,
                                         std::int64_t firstHop, std::int64_t lastHop)
{
    const double span = viewEnd - viewStart;
    // Written as a negation so that a NaN span is refused too.
    if (! (span > 0.0))
        return std::nullopt;
    // In a view of 0 to 100 the head may run to 88. At 90 the view becomes 70 to 170, if the take
    // is long enough.
    if (viewStart <= playHop && playHop <= viewEnd - 0.12 * span)
        return std::nullopt;

    const double lo = (double) firstHop - 0.05 * span;
    const double hi = (double) lastHop + 1.0 - 0.95 * span;
    double start = playHop - 0.2 * span;
    if (start < lo)
        start = lo;
    else
        start = std::min (start, std::max (lo, hi));
    return ViewRange { start, start + span };
}

bool metersMoved (const float shown[3], const float drawn[3])
{
    for (int i = 0; i < 3; ++i)
        if (std::abs (shown[i] - drawn[i]) > 0.05f)
            return true;
    return false;
}
} // namespace pollRules
