/*
 * Splits planning into an analysis kept per take and settings, and a finishing step that runs on
 * every build with the current edits. Each build hashes the whole take first, and a changed
 * fingerprint or setting replaces the kept analysis and its slip memo together.
 */
#include "RidePlanCache.h"

#include "planner/TakeAnalysis.h"

#include <cstring>

namespace gw
{
namespace
{
// One word into the running value: a multiply and a rotation, each a bijection of the value, so
// two takes that differ in one word never meet; frames cost a few nanoseconds each.
std::uint64_t mix (std::uint64_t h, std::uint64_t v) noexcept
{
    h = (h ^ v) * 0x9e3779b97f4a7c15ull;
    // Multiplication carries only upward, so the rotation brings the well-mixed high bits down for
    // the next word.
    return (h << 31) | (h >> 33);
}

std::uint64_t finish (std::uint64_t h) noexcept
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

std::uint64_t bitsOf (float f) noexcept
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

std::uint64_t bitsOf (double d) noexcept
{
    std::uint64_t u;
    std::memcpy (&u, &d, sizeof u);
    return u;
}

} // namespace

struct RidePlanCache::Kept
{
    std::uint64_t fingerprint = 0;
    Settings settings;
    bool valid = false;
    planner::TakeAnalysis analysis;
    planner::SlipMemo slips;
};

RidePlanCache::RidePlanCache() : kept (std::make_unique<Kept>()) {}
// Defined here because unique_ptr can delete Kept only where the type is complete.
RidePlanCache::~RidePlanCache() = default;

std::uint64_t RidePlanCache::fingerprintOf (const AnalysisData& take) noexcept
{
    std::uint64_t h = mix (0x6761696e77726967ull, bitsOf (take.sampleRate));
    h = mix (h, (std::uint64_t) (std::uint32_t) take.hop);
    h = mix (h, (std::uint64_t) take.frames.size());
    for (const auto& [hopIndex, f] : take.frames)
    {
        h = mix (h, (std::uint64_t) hopIndex);
        // Two 32-bit floats share one word without overlapping, so a frame costs four mixes
        // instead of six.
        h = mix (h, bitsOf (f.weighted) | (bitsOf (f.full) << 32));
        h = mix (h, bitsOf (f.above4k) | (bitsOf (f.above1k2) << 32));
        h = mix (h, bitsOf (f.peak));
    }
    return finish (h);
}

std::uint64_t RidePlanCache::takeFingerprint() const noexcept
{
    return kept->fingerprint;
}

void RidePlanCache::clear()
{
    kept = std::make_unique<Kept>();
}

Plan RidePlanCache::build (const AnalysisData& take, const Settings& settings, const UserEdits& edits)
{
    const auto fingerprint = fingerprintOf (take);
    auto& k = *kept;
    if (! k.valid || fingerprint != k.fingerprint || settings != k.settings)
    {
        // Cleared first: if the analysis throws, the next build starts again rather than reusing a
        // half-filled result under the old key.
        k.valid = false;
        // The memo was built up against the analysis about to be replaced.
        k.slips = {};
        planner::analyseTake (take, settings, k.analysis);
        planner::keepWhatEditsRead (k.analysis);
        k.fingerprint = fingerprint;
        k.settings = settings;
        k.valid = true;
    }
    return planner::finishPlan (k.analysis, edits, &k.slips);
}
} // namespace gw
