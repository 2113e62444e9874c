#pragma once

// Working records and tuning shared by the planner's stages. Private to the planner.

#include "../Plan.h"
#include "Workers.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace gw::planner
{

// Tuning by Source.
struct Strategy
{
    double noteGain;
    double phraseGain;
    double accentCrestDb;
    double accentKeep;
    double phraseGapMs;
    double maxNoteMs;
    double attackSkipMs;
    bool presenceTests;
    bool heldNoteOwnCut;
    bool breathFilter;
    bool repeatPatterns;
    double toleranceDb;
};

const Strategy& strategyFor (int source);

enum Character : int { natural = 0, polished = 1, forward = 2 };

// Everything derived once per build from the settings and the take's hop length.
struct Tuning
{
    int source = 0;           // 0..5
    int character = polished; // 0..2
    int version = 4;          // 1..4
    double ride = 0.55;       // 0..1
    double preserve = 0.8;    // 0..1
    double boost = 3.0;       // magnitude of the largest lift
    double cut = -3.0;        // the deepest cut, negative
    double silenceDb = -50.0;
    float hopMs = 10.0f;
    Strategy strategy {};
    double tolerance = 2.5;
    double phraseFactor = 1.0;

    std::int64_t gapLimit = 6;
    std::int64_t phraseGap = 25;
    std::int64_t minSegment = 8;
    std::int64_t longestSegment = 0; // 0: no limit

    bool isVocal() const { return source == 1; }
    bool findsSlipsAndLongPhrases() const { return source == 0 || source == 1; }

    // A duration in ms as a whole number of hops (halves away from zero), never negative.
    std::int64_t hops (double ms) const;
    // A duration in ms as a real number of hops.
    double realHops (double ms) const { return ms / (double) hopMs; }
};

// Reads the settings, bounding every value to what the planner can use.
Tuning makeTuning (const Settings& settings, double sampleRate, int hop);

// One record per hop of the take, gaps up to the gap limit filled.
struct F
{
    std::int64_t hop = 0;
    float levelDb = -120.0f;
    float power = 0.0f;
    float tone = 0.0f;
    float peakDb = -120.0f;
    float presencePower = -1.0f;
    float fullPower = 0.0f;
    std::uint8_t active = 0;
    std::uint8_t onset = 0;
    std::uint8_t fromFrame = 0; // 0 for records filled in across a short gap
};

struct SegIdx
{
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint8_t hardStart = 1;
};

struct Body
{
    float levelDb = -120.0f;
    float presenceDb = 0.0f;
    float tone = 0.0f;
    float crestDb = 0.0f;
    std::uint8_t presenceValid = 0;
};

struct Blk
{
    std::int64_t middle = 0;
    float levelDb = -120.0f;
};

struct Unit
{
    float levelDb = -120.0f;
    float neighbourMedianDb = -120.0f;
    float vsNeighboursDb = 0.0f;
    std::uint8_t isConsonant = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    Body body;
    std::uint8_t presenceComparable = 0;
    float presenceVsNeighboursDb = 0.0f;
    float neighbourTone = 0.0f;
    float neighbourCrestDb = 0.0f;
    std::uint8_t hardStart = 0;
    std::int32_t cause = 0;
    float expression = 1.0f;
};

using Run = std::pair<std::size_t, std::size_t>; // [first, end) into the records
using Records = PieceVector<F>;

// What the stages of one build hand on to each other.
struct Work
{
    Records records;
    std::vector<Run> runs;
    std::vector<std::uint8_t> dip;
    double gate = -120.0;
    std::vector<std::vector<SegIdx>> phraseSegments; // one list per phrase
    PieceVector<double> activePowerPrefix;           // S: sum of active power of records [0, i)
    PieceVector<std::int64_t> activeCountPrefix;     // C: number of active records in [0, i)
    std::vector<Blk> blocks;
    std::vector<double> blockPower; // 10^(level / 10) of each block
};

// Stages, in the order build runs them.
// Those given workers spread their hops or phrases over its threads.
void buildHopRecords (const AnalysisData& analysis, const Tuning& t, Work& w, Plan& plan, const Workers& workers = Workers (1));
void findActiveHops (const Tuning& t, Work& w, Plan& plan, const Workers& workers = Workers (1));
void cutPhrases (const Tuning& t, Work& w, Plan& plan);
void measurePhrases (const Tuning& t, Work& w, Plan& plan, const Workers& workers = Workers (1));
// How clearly each phrase stands on its own (part of measurePhrases).
void weighPhrases (std::vector<Phrase>& phrases, const Tuning& t, double gate);
// Finds the level slips of the plan's suggestions and cuts them out (TakeAnalysis.h has the halves).
void cutLevelSlips (const Work& w, const Tuning& t, const UserEdits& edits, Plan& plan);
void applyLearnedStyle (const UserEdits& edits, Plan& plan);

// Body statistics over a set of record ranges.
Body bodyStats (const Records& records, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                bool breathFilter, double attackSkipMs, const Tuning& t);
Body bodyStats (const std::vector<F>& records, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges,
                bool breathFilter, double attackSkipMs, const Tuning& t);

// Small shared helpers.
inline double clampd (double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline double dbOfPower (double p) { return p > 1e-12 ? 10.0 * std::log10 (p) : -120.0; }
// Whether other stands out the same way as o and by at least half as much.
inline bool sameSignLikeSize (double o, double other) { return o * other > 0.0 && std::fabs (other) >= 0.5 * std::fabs (o); }
double medianOf (std::vector<double> values); // middle value, mean of the two middle ones for an even count

// The decision and amount the user gave a move starting at startHop; false when there is none.
struct DecisionLookup
{
    bool found = false;
    Decision decision = decisionKeep;
    double amount = 1.0;
};
DecisionLookup lookUpDecision (const UserEdits& edits, std::int64_t startHop);

} // namespace gw::planner
