#pragma once

// The per-phrase working state handed from the measuring stage to causes and moves.

#include "PlannerCore.h"

namespace gw::planner
{

struct PhraseWork
{
    std::size_t phraseIndex = 0;
    std::size_t firstSegment = 0;  // index of the phrase's first segment in Plan::segments
    std::size_t segmentCount = 0;
    std::vector<SegIdx> cuts;      // the phrase's segment cuts, same order as its segments
    std::vector<Unit> units;
    std::vector<std::size_t> unitOf; // per segment of the phrase: its unit
    double peakFactor = 1.0;       // scales the phrase's cuts when a held peak was found
};

// Appends the phrase's segments to the plan, measured.
void measureSegments (PhraseWork& pw, const Tuning& t, const Work& w, Plan& plan);
// Measures them into the places the plan holds for them: pw.segmentCount segments from pw.firstSegment on.
void measureSegmentsInPlace (PhraseWork& pw, const Tuning& t, const Work& w, Plan& plan);
void compareUnits (PhraseWork& pw, const Plan& plan);
void findCauses (PhraseWork& pw, const Tuning& t, Plan& plan);
void suggestMoves (const PhraseWork& pw, const Tuning& t, const Work& w, const UserEdits& edits, Plan& plan);

// The share of a correction kept for an expression share f of the given cause, after the character.
double characterShare (double f, std::int32_t cause, const Tuning& t);

// The nearest units of the phrase that are not consonants, before and after unit i.
std::vector<std::size_t> nonConsonantNeighbours (const std::vector<Unit>& units, std::size_t i, int perSide);

} // namespace gw::planner
