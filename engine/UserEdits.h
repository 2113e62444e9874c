#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace gw
{

// What the user chose for one move; kept as a plain 32-bit value because it is stored in the project
// and in maps keyed by the move's start hop.
using Decision = std::int32_t;

constexpr Decision decisionKeep = 0;    // keep as suggested
constexpr Decision decisionReduce = 1;  // reduce to half
constexpr Decision decisionReject = 2;  // reject
constexpr Decision decisionCustom = 3;  // custom amount, kept in UserEdits::amounts

// One marked stretch of the host timeline in samples: used for Lock, Protect and Chorus marks alike.
struct LockRange
{
    std::int64_t start = 0;  // first sample
    std::int64_t end = 0;    // one past the last sample
    bool review = false;     // the mark needs review; a Protect mark flagged so does not protect

    bool operator== (const LockRange& o) const { return start == o.start && end == o.end && review == o.review; }
    bool operator!= (const LockRange& o) const { return ! (*this == o); }
};

// One learned-style statistic: the sum of the applied amounts of the decided moves of a style class and
// their number. Plans, the edits' style base and the style file all use six of them, one per class.
struct StylePair
{
    float amountSum = 0.0f;
    std::int32_t count = 0;

    bool operator== (const StylePair& o) const { return amountSum == o.amountSum && count == o.count; }
    bool operator!= (const StylePair& o) const { return ! (*this == o); }
};

constexpr int styleClassCount = 6;
using StyleStats = std::array<StylePair, styleClassCount>;

// The chorus marks as one value: what the gain curve needs to lift every chorus.
struct ChorusMarks
{
    std::vector<LockRange> ranges;
    float liftDb = 1.5f;
    bool on = true;

    bool operator== (const ChorusMarks& o) const
    {
        if (liftDb != o.liftDb || on != o.on || ranges.size() != o.ranges.size())
            return false;
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].start != o.ranges[i].start || ranges[i].end != o.ranges[i].end)
                return false;
        return true;
    }
    bool operator!= (const ChorusMarks& o) const { return ! (*this == o); }
};

// Everything the user decided about a take. Edits are changed by building a changed copy, and equal
// edits change nothing, so equality compares exactly what can make a different plan or curve.
struct UserEdits
{
    std::map<std::int64_t, Decision> decisions;  // by move start hop; 0 may be stored explicitly
    std::map<std::int64_t, float> amounts;       // custom amount 0..1 of a move with decision 3
    std::vector<LockRange> locks;
    std::vector<LockRange> protects;
    bool styleOn = false;
    StyleStats styleBase {};
    std::int32_t styleSongs = 0;
    std::vector<LockRange> choruses;
    float chorusLiftDb = 1.5f;
    bool chorusOn = true;

    ChorusMarks chorusMarks() const { return ChorusMarks { choruses, chorusLiftDb, chorusOn }; }

    bool operator== (const UserEdits& o) const
    {
        if (styleOn != o.styleOn)
            return false;
        for (int i = 0; i < styleClassCount; ++i)
            if (! (styleBase[(std::size_t) i] == o.styleBase[(std::size_t) i]))
                return false;
        if (styleSongs != o.styleSongs || chorusLiftDb != o.chorusLiftDb || chorusOn != o.chorusOn)
            return false;
        if (! sameSpans (choruses, o.choruses))
            return false;
        if (decisions != o.decisions || amounts != o.amounts)
            return false;
        if (! sameSpans (locks, o.locks))
            return false;
        return protects == o.protects;  // a Protect mark's review flag changes what it protects
    }
    bool operator!= (const UserEdits& o) const { return ! (*this == o); }

private:
    static bool sameSpans (const std::vector<LockRange>& a, const std::vector<LockRange>& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].start != b[i].start || a[i].end != b[i].end)
                return false;
        return true;
    }
};

} // namespace gw
