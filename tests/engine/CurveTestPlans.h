/*
 * Turns short lists of moves and played regions, written in hops, into gain curves. plan() fills a
 * gw::Plan, which a test may still change, and curve() hands it to GainCurve::build with no locks,
 * the General source, default chorus marks and an empty take unless the caller passes others.
 */
#pragma once

#include "engine/GainCurve.h"
#include "engine/Plan.h"

#include <initializer_list>

namespace curvetest
{
struct Move
{
    std::int64_t start, end; // hops
    float db;
    bool hard = false;
};

/** A plan at 48 kHz with a 480-sample hop holding the given moves and played regions (hops). */
inline gw::Plan plan (std::initializer_list<Move> moves, std::initializer_list<std::pair<std::int64_t, std::int64_t>> played)
{
    gw::Plan p;
    p.sampleRate = 48000.0;
    p.hop = 480;
    for (const auto& m : moves)
    {
        gw::Segment s;
        s.start = m.start;
        s.end = m.end;
        s.appliedDb = m.db;
        s.suggestedDb = m.db;
        s.kind = 1;
        s.hardStart = m.hard ? 1 : 0;
        // Segments keep the order of the list, since nothing here sorts them.
        p.segments.push_back (s);
    }
    for (const auto& r : played)
        p.played.push_back (r);
    return p;
}

inline std::shared_ptr<const gw::GainCurve> curve (const gw::Plan& p, std::vector<gw::LockRange> locks = {},
                                                   gw::Source source = gw::Source::General,
                                                   gw::ChorusMarks chorus = {}, const gw::AnalysisData& take = {})
{
    return gw::GainCurve::build (p, take, locks, source, chorus);
}
} // namespace curvetest
