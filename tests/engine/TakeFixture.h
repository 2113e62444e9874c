#pragma once

// Builds takes of hop frames from a short description, so planner tests read as the take they describe:
// words or notes of given lengths and levels, rests, breaths, missing stretches and level slips.

#include "engine/Frame.h"
#include "engine/Plan.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace gw::test
{

// One stretch of hops at a steady level (or ramping to endLevelDb).
struct Sound
{
    double ms = 300.0;
    double levelDb = -20.0;         // weighted power level of each hop
    double toneShare = 0.05;        // power above 4 kHz as a share of full-band power
    double presenceDb = -6.0;       // power above 1.2 kHz against weighted power
    bool hasPresence = true;        // false: frames as older takes stored them (-1)
    double crestDb = 6.0;           // each hop's peak above its level
    double endLevelDb = std::numeric_limits<double>::quiet_NaN(); // ramp to this level when set
};

class TakeBuilder
{
public:
    explicit TakeBuilder (double sampleRate = 48000.0, int hop = 480);

    TakeBuilder& sound (const Sound& s);
    TakeBuilder& word (double ms, double levelDb);          // a word or note at a steady level
    TakeBuilder& rest (double ms, double levelDb = -120.0);  // quiet frames between words
    TakeBuilder& breath (double ms, double levelDb);        // bright, noisy, above 4 kHz
    TakeBuilder& missing (std::int64_t hops);               // hops the host never played: no frames
    TakeBuilder& frameAt (std::int64_t hopIndex, const Frame& f); // one frame, placed anywhere
    TakeBuilder& startAt (std::int64_t hopIndex);           // next frame's hop index

    // A word that slips: `before` ms at levelDb, `slip` ms at levelDb + slipDb, `after` ms at levelDb.
    TakeBuilder& slippingWord (double before, double slip, double after, double levelDb, double slipDb);

    std::int64_t nextHop() const { return next; }
    std::int64_t hopsOf (double ms) const;
    const AnalysisData& take() const { return data; }

private:
    AnalysisData data;
    std::int64_t next = 0;
};

// A frame of the given level with the tone and presence of a Sound.
Frame frameOf (double levelDb, const Sound& colour = {});

// Settings with the common test defaults: Ride 55 %, Preserve 80 %, range 3 dB, Polished, planner 4.
Settings settingsFor (Source source, int version = 4, int character = 1);

// Every segment of the plan starting within [fromHop, toHop).
std::vector<const Segment*> segmentsBetween (const Plan& plan, std::int64_t fromHop, std::int64_t toHop);

// The move segments of a plan (kind not 0 and a suggestion).
std::vector<const Segment*> movesOf (const Plan& plan);

// A synthetic sung take of about `seconds`: phrases of words at varying levels with rests,
// breaths, consonants, held notes and the odd level slip; the same seed gives the same take.
AnalysisData syntheticTake (double seconds, unsigned seed = 1);

} // namespace gw::test
