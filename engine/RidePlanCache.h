#pragma once

#include "Frame.h"
#include "Plan.h"
#include "Settings.h"
#include "UserEdits.h"

#include <cstdint>
#include <memory>

namespace gw
{
/** RidePlanner::build for a caller that plans one take again and again with other edits (the
    processor's rebuild after every decision, mark and undo). The stages that read only the take
    and the settings run once per take and settings and are kept; an edit runs only the moves, the
    level slips (searched again only when a suggestion changed) and the learned style. The plan is
    RidePlanner::build's, field for field.

    The take is recognised by a 64-bit fingerprint of every frame, its rate and hop (one pass over
    the frames, far cheaper than the analysis it saves). Not thread-safe: one owner. */
class RidePlanCache
{
public:
    RidePlanCache();
    ~RidePlanCache();
    RidePlanCache (const RidePlanCache&) = delete;
    RidePlanCache& operator= (const RidePlanCache&) = delete;

    Plan build (const AnalysisData& take, const Settings& settings, const UserEdits& edits);

    /** The fingerprint of the take of the last build (0 before the first). */
    std::uint64_t takeFingerprint() const noexcept;

    /** Lets go of the kept analysis (the next build starts afresh). */
    void clear();

    static std::uint64_t fingerprintOf (const AnalysisData& take) noexcept;

private:
    struct Kept;
    std::unique_ptr<Kept> kept;
};
} // namespace gw
