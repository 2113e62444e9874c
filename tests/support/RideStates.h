#pragma once

// Curves of project states for the ride path's checks and benchmarks: a take at 48 kHz ridden
// through moves all along, with as many Lock marks and choruses as asked, spread over it.

#include "engine/GainCurve.h"
#include "engine/Plan.h"

#include <cstdint>
#include <memory>

namespace gwtest
{
struct RideState
{
    std::int64_t hops = 10000;   // length of the take and of its one played region, 10 ms hops
    int locks = 0;               // Lock marks, evenly spread
    std::int64_t lockLength = 4800;    // 0.1 s
    int choruses = 0;            // chorus marks, evenly spread
    std::int64_t chorusLength = 96000; // 2 s
};

/** Moves every 0.25 s (lifts and cuts of 2.5 to 5 dB, every third with a hard start), one region. */
inline std::shared_ptr<const gw::GainCurve> ridingCurve (const RideState& state = {})
{
    constexpr double rate = 48000.0;
    constexpr std::int32_t hop = 480;
    gw::Plan plan;
    plan.sampleRate = rate;
    plan.hop = hop;
    for (std::int64_t i = 0; i * 25 + 15 <= state.hops; ++i)
    {
        gw::Segment s;
        s.start = i * 25;
        s.end = i * 25 + 15;
        s.appliedDb = (i % 2 == 0 ? 2.5f : -3.0f) * (1.0f + (float) (i % 4) * 0.25f);
        s.hardStart = (std::uint8_t) (i % 3 == 0);
        s.kind = 1;
        plan.segments.push_back (s);
    }
    plan.played.push_back ({ 0, state.hops });

    const std::int64_t length = state.hops * hop;
    std::vector<gw::LockRange> locks;
    for (int i = 0; i < state.locks; ++i)
    {
        const std::int64_t start = length * i / state.locks;
        locks.push_back ({ start, start + state.lockLength, false });
    }
    gw::ChorusMarks chorus { {}, 1.5f, true };
    for (int i = 0; i < state.choruses; ++i)
    {
        const std::int64_t start = length * i / state.choruses + length / (2 * state.choruses);
        chorus.ranges.push_back ({ start, start + state.chorusLength, false });
    }
    gw::AnalysisData take; // no references: the stale guard stays quiet
    take.sampleRate = rate;
    take.hop = hop;
    return gw::GainCurve::build (plan, take, locks, gw::Source::Vocal, chorus);
}
} // namespace gwtest
