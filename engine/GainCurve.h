#pragma once

#include "Frame.h"
#include "Plan.h"
#include "Settings.h"
#include "UserEdits.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gw
{
/** The ride as a function of the host timeline: gain in dB for any sample position.
    Built on the message thread from a plan and never changed afterwards, so any thread
    (the audio thread, paints, the rebuild) may read it at the same time. */
class GainCurve
{
public:
    struct Point
    {
        std::int64_t position = 0;
        float gain = 0.0f; // dB
    };

    struct Region
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
    };

    struct ChorusLift
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
        float lift = 0.0f; // dB
    };

    /** A frame's reference level and tone, against which live audio is checked. */
    struct Ref
    {
        std::int64_t hopIndex = 0;
        float level = 0.0f; // dB
        float tone = 0.0f;  // dB
    };

    static std::shared_ptr<const GainCurve> build (const Plan& plan, const AnalysisData& analysis,
                                                   const std::vector<LockRange>& locks, Source source,
                                                   const ChorusMarks& chorusMarks);

    /** Gain in dB at a sample position. Allocation-free, const, any thread. */
    float gainDbAt (std::int64_t position) const noexcept;

    /** The same value, with a caller-owned hint (index of the next point) that makes a run of
        increasing positions cost no search. Start a hint at 0 for each curve. */
    float gainDbAt (std::int64_t position, std::size_t& hint) const noexcept;

    /** The moves alone (no regions, locks or chorus lifts); 0 without points. */
    double pointValueAt (std::int64_t position) const noexcept;
    double pointValueAt (std::int64_t position, std::size_t& hint) const noexcept;

    /** True inside a Lock range, where the ride is exactly 0 dB. */
    bool inZeroRange (std::int64_t position) const noexcept;

    /** A frame's tone: the share of its power above 4 kHz in dB, -90 when it is silent. Live hops
        are measured with the same function, so they compare like with like. */
    static float toneOf (const Frame& frame) noexcept;

    /** The reference of a hop, or nullptr when the take has no frame there. */
    const Ref* findRef (std::int64_t hopIndex) const noexcept;

    /** 0.5 - 0.5 cos(pi min(1, t)), 0 for t < 0. */
    static double raisedCosine (double t) noexcept;

    double sampleRate = 0.0;
    std::int32_t hop = 0;
    std::int64_t shortFade = 1440;
    std::int64_t regionFade = 960;
    std::vector<Point> points;
    std::vector<Region> regions;
    std::vector<LockRange> zeroRanges;
    std::vector<ChorusLift> chorusLifts;
    std::int64_t chorusLead = 0;
    std::int64_t chorusFade = 48000;
    std::vector<Ref> refs;
};
} // namespace gw
