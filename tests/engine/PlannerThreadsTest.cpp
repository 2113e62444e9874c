// The planner spreads its stages over a few threads: the plan built on any number of them is the
// plan built on one, bit for bit, over takes of several lengths, with short and long gaps, frames
// far out in the hop range, damaged frames, every kind of Source and planner, and edits; each take
// is cut into many pieces, so every stage meets its pieces' edges in the middle of words, runs,
// phrases and blocks.

#include "engine/RidePlanCache.h"
#include "engine/planner/TakeAnalysis.h"
#include "engine/planner/Workers.h"
#include "tests/support/LongSungTake.h"
#include "tests/support/SamePlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace gw
{
namespace
{
using gwtest::planDifference;

struct TakeCase
{
    std::string name;
    AnalysisData take;
};

// The sung take of the given length, each frame passed through `change`, which may move its hop
// (by the shift it returns) or drop it (false).
AnalysisData reshaped (int minutes, unsigned seed, const std::function<bool (std::int64_t&, Frame&, std::mt19937&)>& change)
{
    const AnalysisData sung = gwtest::longtake::sungTake (minutes);
    AnalysisData out;
    out.sampleRate = sung.sampleRate;
    out.hop = sung.hop;
    std::mt19937 rng (seed);
    for (const auto& [hop, frame] : sung.frames)
    {
        std::int64_t at = hop;
        Frame f = frame;
        if (change (at, f, rng))
            out.frames.emplace_hint (out.frames.end(), at, f);
    }
    return out;
}

const std::vector<TakeCase>& takes()
{
    static const std::vector<TakeCase> table = [] {
        std::vector<TakeCase> t;
        t.push_back ({ "a 1-minute take", gwtest::longtake::sungTake (1) });
        t.push_back ({ "a 6-minute take", gwtest::longtake::sungTake (6) });
        std::int64_t shift = 0;
        t.push_back ({ "short gaps filled in and long ones starting new runs",
                       reshaped (3, 5u, [&] (std::int64_t& hop, Frame&, std::mt19937& rng) {
                           const auto r = rng() % 1000;
                           if (r < 25)
                               return false; // a gap of a hop or a few
                           if (r < 28)
                               shift += 1 + (std::int64_t) (rng() % 60); // many longer than the gap limit
                           hop += shift;
                           return true;
                       }) });
        t.push_back ({ "a thin take, most hops missing",
                       reshaped (2, 9u, [] (std::int64_t&, Frame&, std::mt19937& rng) { return rng() % 10 < 4; }) });
        t.push_back ({ "frames far out at the top of the hop range",
                       reshaped (2, 3u, [] (std::int64_t& hop, Frame&, std::mt19937&) {
                           hop += std::numeric_limits<std::int64_t>::max() - 2 * 6000 - 100;
                           return true;
                       }) });
        t.push_back ({ "frames below zero with a jump across it",
                       reshaped (2, 4u, [] (std::int64_t& hop, Frame&, std::mt19937&) {
                           hop += hop < 6000 ? -1000000000000 : 0;
                           return true;
                       }) });
        t.push_back ({ "damaged frames and frames without presence",
                       reshaped (2, 6u, [] (std::int64_t&, Frame& f, std::mt19937& rng) {
                           const auto r = rng() % 1000;
                           if (r < 8)
                               f.above1k2 = -1.0f;
                           else if (r == 8)
                               f.weighted = std::numeric_limits<float>::quiet_NaN();
                           else if (r == 9)
                               f.peak = -f.peak;
                           else if (r == 10)
                               f.full = std::numeric_limits<float>::infinity();
                           return true;
                       }) });
        return t;
    }();
    return table;
}

struct SettingsCase
{
    std::string name;
    Source source;
    int version;
    int character;
    float ride;
    float preserve;
    bool withEdits;
};

const std::vector<SettingsCase> settingsCases {
    { "General, planner 4", Source::General, 4, 1, 0.55f, 0.8f, true },
    { "Vocal, planner 4, Forward", Source::Vocal, 4, 2, 0.9f, 0.3f, true },
    { "Vocal, planner 3, Natural", Source::Vocal, 3, 0, 0.4f, 1.0f, false },
    { "Bass, planner 4", Source::Bass, 4, 1, 0.7f, 0.5f, false },
    { "Synth, planner 2, Character 7", Source::Synth, 2, 7, 0.3f, 0.0f, true },
};

Settings settingsOf (const SettingsCase& c)
{
    Settings s;
    s.source = c.source;
    s.plannerVersion = c.version;
    s.character = c.character;
    s.ride = c.ride;
    s.preserve = c.preserve;
    s.maxBoostDb = 4.0f;
    return s;
}

// Threads, and how few items a piece may hold: down to one, so a short take is cut as finely as
// a long one and far more finely than any build cuts it.
struct Spread
{
    int threads;
    std::size_t smallestPiece;
};
const std::vector<Spread> spreads { { 2, 1 }, { 3, 700 }, { 7, 1 } };

TEST (PlannerThreads, EveryTakeAndSettingPlansBitForBitAsOnOneThread)
{
    for (const auto& tc : takes())
        for (const auto& sc : settingsCases)
        {
            const Settings settings = settingsOf (sc);
            const UserEdits edits = sc.withEdits ? gwtest::longtake::editsFor (tc.take, settings) : UserEdits {};
            const Plan serial = planner::buildWith (tc.take, settings, edits, planner::Workers (1));
            ASSERT_FALSE (serial.segments.empty()) << tc.name << ", " << sc.name;
            for (const auto& spread : spreads)
            {
                const Plan spreadOut = planner::buildWith (tc.take, settings, edits, planner::Workers (spread.threads, spread.smallestPiece));
                ASSERT_EQ (planDifference (spreadOut, serial), "")
                    << tc.name << ", " << sc.name << ", " << spread.threads << " threads, pieces of at least " << spread.smallestPiece;
            }
        }
}

// The build as the processor runs it, on this machine's threads with the stages' own pieces, over
// the long take of the benchmarks, and the plan cache over it.
TEST (PlannerThreads, TheLongTakeAsBuiltAndAsCachedPlansAsOnOneThread)
{
    const AnalysisData& take = gwtest::longtake::takeOf (30);
    for (const Source source : { Source::General, Source::Vocal })
    {
        Settings settings;
        settings.source = source;
        settings.plannerVersion = 4;
        const UserEdits edits = gwtest::longtake::editsFor (take, settings);
        const Plan serial = planner::buildWith (take, settings, edits, planner::Workers (1));
        ASSERT_EQ (planDifference (RidePlanner::build (take, settings, edits), serial), "") << (int) source;
        RidePlanCache cache;
        ASSERT_EQ (planDifference (cache.build (take, settings, edits), serial), "") << (int) source;
    }
}

TEST (PlannerThreads, PiecesCoverEveryItemOnceAndAFailureIsThrownOnWhenAllHaveEnded)
{
    for (const int threads : { 1, 2, 4, 9 })
        for (const std::size_t items : { 0u, 1u, 5u, 1000u, 1001u })
        {
            const planner::Workers workers (threads);
            std::vector<std::atomic<int>> seen (items);
            std::atomic<std::size_t> pieces { 0 };
            workers.forPieces (items, 100, [&] (std::size_t, std::size_t from, std::size_t to) {
                ++pieces;
                for (std::size_t k = from; k < to; ++k)
                    ++seen[k];
            });
            for (std::size_t k = 0; k < items; ++k)
                ASSERT_EQ (seen[k].load(), 1) << threads << " threads, " << items << " items, item " << k;
            EXPECT_EQ (pieces.load(), workers.piecesFor (items, 100)) << threads << " threads, " << items << " items";
            EXPECT_LE (pieces.load(), (std::size_t) threads * planner::Workers::piecesPerThread);
        }

    // Memory running out in one piece reaches the caller, after every other piece has finished.
    const planner::Workers workers (4);
    ASSERT_GT (workers.piecesFor (4000, 1), 3u);
    std::atomic<int> finished { 0 };
    EXPECT_THROW (workers.forPieces (4000, 1, [&] (std::size_t piece, std::size_t, std::size_t) {
                      if (piece == 2)
                          throw std::bad_alloc();
                      ++finished;
                  }),
                  std::bad_alloc);
    EXPECT_EQ ((std::size_t) finished.load(), workers.piecesFor (4000, 1) - 1);
}
} // namespace
} // namespace gw
