#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/** The 33 ms poll's rules, as pure functions: what the Analyze button says, how the meters
    glide, where the VU needle heads, the map's change summary and the playhead follow. */
namespace pollRules
{
/** The Analyze button's text for a processor status (0 .. 6; anything else reads "Analyze"). */
juce::String analyzeText (int status);
/** The Analyze button warns (its "warn" look) while a new analysis is needed. */
bool analyzeWarns (int status);
/** The Analyze button is held down while Analyze is armed or listening. */
bool analyzeToggled (int status);

/** One run of a level meter's ballistics: 0.6 of the gap rising, 0.18 falling, floor -120 dB;
    a reading that is not finite counts as -120. */
float easeLevel (float shown, float reading);
/** One run of the ride meter: 0.35 of the gap both ways; not finite counts as -120. */
float easeRide (float shown, float reading);

/** The Aim mode from the parameter's plain value: rounded and kept within 0 .. 2; 0 when it is
    not finite. */
int aimModeOf (float plainValue);
/** Where the VU needle heads: the average output against the Aim target (-38 for the preamp
    pad, else -18) while the host plays, -25 while it does not; kept within -25 .. +5. */
float aimDeltaTarget (bool playing, float averageOutputDb, int aimMode);
/** One run of the needle: half the gap to the target. */
float easeAimDelta (float shown, float target);

/** The hover glow's level (0 .. 1) at a millisecond count: sin(t x 0.006) x 0.5 + 0.5, a pulse of
    about 1.05 s. The phase is taken in double precision within one pulse, so the glow moves as
    smoothly after days of uptime as after a second (a float count steps by up to 256 ms). */
float glowLevel (std::uint32_t milliseconds);

/** The move panel's fade after one run: +0.34 up to 1. */
float fadeStep (float fade);
/** The alpha byte of a fade. */
int fadeAlphaByte (float fade);

/** Everything the map draws from the processor, as one text to compare between runs. */
struct MapState
{
    std::int64_t playPos = 0;
    bool playing = false;
    int status = 0;
    std::int64_t auditionPos = -1;
    int hearing = 0;
    std::uint64_t viewIdentity = 0;
    int reviewFilter = 0;
    bool showSmall = false;
    float silenceDb = -50.0f;
};
juce::String mapSignature (const MapState& m);

/** The view range (in hops) that keeps a playing head in sight on a zoomed map, or nothing when
    the current range can stay: the head lands 20 % into the view, and the view stays within 5 %
    of its span before the first hop and after the last. */
struct ViewRange
{
    double start = 0.0, end = 0.0;
};
std::optional<ViewRange> followPlayhead (double viewStart, double viewEnd, double playHop,
                                         std::int64_t firstHop, std::int64_t lastHop);

/** Whether any of the displayed meters moved more than 0.05 dB from what the Output card last
    drew. */
bool metersMoved (const float shown[3], const float drawn[3]);
} // namespace pollRules
