/*
 * Makes up analysis frames directly, with no audio behind them, and user edits to go with them.
 * sungTake draws levels and timbre for each stretch from one seeded generator and turns them into
 * frames through frameOf, so a given length repeats exactly from run to run of the same build.
 * takeOf keeps one take per length for the life of the process, and editsFor plans a take once to
 * find the moves its decisions attach to.
 */
#pragma once

// A synthetic sung take of any length, for the benchmarks and tests that plan, ride and measure long
// takes: phrases of words, consonants, breaths, held notes and the odd level slip, with rests
// between, 10 ms hops.

#include "engine/Plan.h"

#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace gwtest::longtake
{
inline constexpr int hop = 480;
inline constexpr double rate = 48000.0;

inline gw::Frame frameOf (double levelDb, double tone, double presenceDb, double crestDb)
{
    gw::Frame f;
    // Power takes dB / 10 and the peak, an amplitude, dB / 20: -20 dB with a crest of 10 gives
    // power 0.01 and peak 0.316. At -119 dB or below both are exactly zero.
    const double p = levelDb <= -119.0 ? 0.0 : std::pow (10.0, levelDb / 10.0);
    f.weighted = (float) p;
    f.full = (float) p;
    f.above4k = (float) (p * tone);
    f.above1k2 = (float) (p * std::pow (10.0, presenceDb / 10.0));
    f.peak = p > 0.0 ? (float) std::pow (10.0, (levelDb + crestDb) / 20.0) : 0.0f;
    return f;
}

// Phrases of words, consonants, breaths, held notes and the odd level slip, with rests between.
inline gw::AnalysisData sungTake (int minutes)
{
    gw::AnalysisData take;
    take.sampleRate = rate;
    take.hop = hop;
    std::mt19937 rng (1234u + (unsigned) minutes);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    auto between = [&] (double a, double b) { return a + (b - a) * unit (rng); };

    const std::int64_t total = (std::int64_t) minutes * 6000;
    std::int64_t k = 0;
    auto add = [&] (int hops, double from, double to, double tone, double presence, double crest) {
        for (int i = 0; i < hops && k < total; ++i, ++k)
        {
            // A single hop takes the starting level, as the ramp would divide by zero.
            const double level = hops > 1 ? from + (to - from) * i / (hops - 1) : from;
            take.frames.emplace_hint (take.frames.end(), k, frameOf (level + between (-0.7, 0.7), tone, presence, crest));
        }
    };
    double section = -20.0;
    while (k < total)
    {
        if (unit (rng) < 0.15)
            section = between (-26.0, -14.0);
        const int words = 3 + (int) (unit (rng) * 9.0);
        for (int w = 0; w < words && k < total; ++w)
        {
            const double r = unit (rng);
            const double level = section + between (-6.0, 6.0);
            const double tone = between (0.02, 0.15), presence = between (-8.0, -4.0), crest = between (4.0, 14.0);
            if (r < 0.1)
                add ((int) between (8, 25), section - between (10, 20), section - between (10, 20), 0.7, -1.0, 10.0);
            else if (r < 0.2)
                add ((int) between (4, 9), level - 6.0, level - 6.0, tone, presence, crest);
            else if (r < 0.3)
                add ((int) between (80, 180), level, level - between (2, 14), tone, presence, crest);
            else if (r < 0.36)
            {
                const double slip = unit (rng) < 0.5 ? -5.0 : 4.5;
                // The slip needs 0.3 s at the word's own level on both sides to stand out as a
                // step and a return.
                add (30, level, level, tone, presence, crest);
                add ((int) between (30, 90), level + slip, level + slip, tone, presence, crest);
                add (30, level, level, tone, presence, crest);
            }
            else
                add ((int) between (12, 60), level, level, tone, presence, crest);
            add ((int) between (2, 12), -85.0, -85.0, 0.3, -3.0, 3.0);
        }
        add ((int) between (30, 150), -80.0, -80.0, 0.3, -3.0, 3.0);
    }
    return take;
}

inline const gw::AnalysisData& takeOf (int minutes)
{
    // Entries are never removed and sit behind pointers, so a returned reference stays valid as
    // more lengths are added. Calls must come from one thread at a time.
    static std::map<int, std::unique_ptr<gw::AnalysisData>> takes;
    auto& t = takes[minutes];
    if (! t)
        t = std::make_unique<gw::AnalysisData> (sungTake (minutes));
    return *t;
}

// Decisions on every seventh move and a learned style, so those stages do real work too.
inline gw::UserEdits editsFor (const gw::AnalysisData& take, const gw::Settings& settings)
{
    gw::UserEdits edits;
    edits.styleOn = true;
    for (int c = 0; c < 6; ++c)
        edits.styleBase[(std::size_t) c] = { 4.0f + (float) c * 0.5f, 8 };
    // Decisions are keyed by a move's start, so a plan must exist first; it is built with the
    // style already set.
    const gw::Plan plan = gw::RidePlanner::build (take, settings, edits);
    int n = 0;
    // n counts moves only. Moves 0, 7 and 14 are picked, and n has already stepped on when the
    // value is taken, so they get 2, 3 and 1, then round again.
    for (const auto& s : plan.segments)
        if (gw::isMove (s) && n++ % 7 == 0)
            edits.decisions[s.start] = (gw::Decision) (n % 3 + 1);
    return edits;
}

} // namespace gwtest::longtake
