#pragma once

#include "Frame.h"
#include "Settings.h"
#include "UserEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gw
{

// One word, note, held continuation or level slip of a take and the move planned for it.
// A segment covers the hop indices [start, end) of the take's frame map.
struct Segment
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int32_t phrase = 0;             // index into Plan::phrases
    float levelDb = -120.0f;             // body level: loudest half of its body hops
    float peakDb = -120.0f;              // highest hop peak, dBFS
    float tone = 0.0f;                   // mean share of power above 4 kHz
    float vsNeighboursDb = 0.0f;         // level against its neighbours (a slip: against the singing around it)
    float contextDb = 0.0f;              // how far its surroundings stand from the target; drives the phrase move
    float confidence = 1.0f;             // 0..1, of the word/note move
    float phraseConfidence = 1.0f;       // its phrase's weight
    float presenceDb = 0.0f;             // power above 1.2 kHz against weighted power
    float presenceVsNeighboursDb = 0.0f;
    float crestDb = 0.0f;                // highest peak minus body level
    std::int32_t cause = 0;              // 0 none, 1-9 why it stands out (see the move texts)
    float expression = 1.0f;             // share of a normal correction its cause allows
    std::uint8_t accent = 0;
    std::uint8_t hardStart = 0;          // begins at an onset, a dip or an active stretch, not at a length cut
    std::int32_t role = 0;               // 0 word/note, 1 held note, 2 fade-out, 3 consonant or breath
    float appliedDb = 0.0f;              // what is ridden: suggestedDb x amount
    float suggestedDb = 0.0f;            // positive a lift, negative a cut
    std::int32_t kind = 0;               // 0 no move of its own, 1 word/note move, 2 phrase move
    std::int32_t decision = 0;           // the user's Decision
    float amount = 1.0f;                 // share of the suggestion applied
    float withheldDb = 0.0f;             // correction Natural left out
    std::uint8_t isProtected = 0;
    std::uint8_t levelSlip = 0;
    std::uint8_t splitRemainder = 0;
    std::int32_t styleClass = -1;        // learned-style class 0-5, -1 when no move
    std::uint8_t styleFollowed = 0;
    std::uint8_t decisionFromSplit = 0;
};

struct Phrase
{
    std::int64_t start = 0;   // hop index of its first hop
    std::int64_t end = 0;     // one past its last hop
    float levelDb = -120.0f;  // mean level of the active hops of its segments
    float contextDb = -120.0f;
    float offsetDb = 0.0f;    // distance from its target level, Preserve taken into account
    float weight = 1.0f;      // 0..1, how clearly it stands out as a phrase of its own
};

// The planner's result for one take. Once published it is never changed again.
struct Plan
{
    double sampleRate = 0.0;
    std::int32_t hop = 0;
    float floorDb = -120.0f;
    float activeLevelDb = -120.0f;
    std::vector<Segment> segments;
    std::vector<Phrase> phrases;
    std::vector<std::pair<std::int64_t, std::int64_t>> played;  // [first hop, one past last hop)
    StyleStats style {};
    std::int32_t styledMoves = 0;
};

// A move is a segment that has a move of its own and a non-zero suggestion.
inline bool isMove (const Segment& s) { return s.kind != 0 && s.suggestedDb != 0.0f; }

// The confidence shown for a move: the lower of its word/note and phrase confidences.
inline float shownConfidence (const Segment& s) { return std::min (s.confidence, s.phraseConfidence); }

// The confidence the review judges a move by (its Unsure list, the map's bars, the move panel's
// "Sure"): its own, and for a phrase move also its phrase's weight.
inline float reviewConfidence (const Segment& s) { return std::min (s.confidence, s.kind == 2 ? s.phraseConfidence : 1.0f); }

// A move whose review confidence is below this is unsure.
inline constexpr float unsureBelow = 0.6f;

// A move smaller than this in size is a small move: the review hides it until small moves are
// shown or the user decides it.
inline constexpr float smallMoveDb = 0.5f;

inline bool isSmallMove (const Segment& s) { return isMove (s) && std::abs (s.suggestedDb) < smallMoveDb; }

// Host-timeline position in samples of a hop index of the plan (0 when the plan has no hop length).
inline std::int64_t hopToSample (const Plan& p, std::int64_t hopIndex) { return hopIndex * (std::int64_t) std::max (0, p.hop); }

// Position of a hop index in seconds (0 when the plan has no sample rate).
inline double hopToSeconds (const Plan& p, std::int64_t hopIndex)
{
    return p.sampleRate > 0.0 ? (double) hopToSample (p, hopIndex) / p.sampleRate : 0.0;
}

// Short words for a segment's role, for lists and command-line output.
inline const char* roleName (std::int32_t role)
{
    switch (role)
    {
        case 0: return "word/note";
        case 1: return "held note";
        case 2: return "fade-out";
        case 3: return "consonant/breath";
        default: return "unknown";
    }
}

// Turns an analysed take into a plan of moves and puts moves into words. It keeps no state:
// every call is a pure function of its arguments and may run on any thread.
class RidePlanner
{
public:
    static Plan build (const AnalysisData& analysis, const Settings& settings, const UserEdits& edits);

    // Why a segment is moved or left alone; withSuggestion adds the suggested gain.
    static std::string describe (const Segment& segment, Source source, bool withSuggestion);

    // "Suggested ... -> Applied ..." with the user's decision; empty when the segment is no move.
    static std::string appliedText (const Segment& segment);
};

} // namespace gw
