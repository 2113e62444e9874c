#pragma once

#include "Frame.h"
#include "Plan.h"
#include "Settings.h"
#include "UserEdits.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace gw
{
/** The ride as a function of the host timeline: gain in dB for any sample position.
    Built on the message thread from a plan and never changed afterwards, so any thread
    (the audio thread, paints, the rebuild) may read it at the same time. */
class GainCurve
{
public:
    struct Point
    {
        std::int64_t position = 0;
        float gain = 0.0f; // dB
    };

    struct Region
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
    };

    struct ChorusLift
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
        float lift = 0.0f; // dB
    };

    /** A frame's reference level and tone, against which live audio is checked. */
    struct Ref
    {
        std::int64_t hopIndex = 0;
        float level = 0.0f; // dB
        float tone = 0.0f;  // dB
    };

    static std::shared_ptr<const GainCurve> build (const Plan& plan, const AnalysisData& analysis,
                                                   const std::vector<LockRange>& locks, Source source,
                                                   const ChorusMarks& chorusMarks);

    /** Gain in dB at a sample position. Allocation-free, const, any thread. */
    float gainDbAt (std::int64_t position) const noexcept;

    /** The same value, with a caller-owned hint (index of the next point) that makes a run of
        increasing positions cost no search. Start a hint at 0 for each curve. */
    float gainDbAt (std::int64_t position, std::size_t& hint) const noexcept;

    /** The moves alone (no regions, locks or chorus lifts); 0 without points. */
    double pointValueAt (std::int64_t position) const noexcept;
    double pointValueAt (std::int64_t position, std::size_t& hint) const noexcept;

    /** True inside a Lock range, where the ride is exactly 0 dB. */
    bool inZeroRange (std::int64_t position) const noexcept;

    /** A frame's tone: the share of its power above 4 kHz in dB, -90 when it is silent. Live hops
        are measured with the same function, so they compare like with like. */
    static float toneOf (const Frame& frame) noexcept;

    /** The reference of a hop, or nullptr when the take has no frame there. */
    const Ref* findRef (std::int64_t hopIndex) const noexcept;

    /** 0.5 - 0.5 cos(pi min(1, t)), 0 for t < 0. The ends are exact without a cosine
        (0.5 - 0.5 cos 0 = 0, 0.5 - 0.5 cos pi = 1), and most samples lie there, so the audio thread
        pays for the cosine only inside fades and ramps. Inline: readers of long takes call it for
        every hop of a ramp. */
    static double raisedCosine (double t) noexcept
    {
        if (t <= 0.0)
            return 0.0;
        if (t >= 1.0)
            return 1.0;
        return 0.5 - 0.5 * std::cos (3.14159265358979323846 * t);
    }

    /** Multiplies a weight by the fades of the Lock ranges [first, last) around a position; false
        inside one of them, where the ride is 0. */
    bool weighByZeroRanges (std::int64_t position, const LockRange* first, const LockRange* last, double& w) const noexcept;

    /** A chorus lift's faded value at a position: rises from start - lead, falls after end. */
    double liftAt (std::int64_t position, std::int64_t hold, std::int64_t end, float lift) const noexcept;

    // ---- span evaluation (the audio thread's way through the curve) ------------------------
    // gainDbAt looks at every region, Lock range and chorus lift for each position. The ride reads
    // the curve in increasing positions, so it keeps a cursor instead: indexes into sorted tables
    // that walk forward with the position and are searched for again only when the position jumps.
    // Between breakpoints every part of the curve keeps one form (held, or a raised cosine of the
    // position), which lets the ride evaluate a stretch from a few exact values.

    /** Where a reader stands in the curve. Caller-owned, one per curve; a new one starts anywhere. */
    struct Cursor
    {
        std::int64_t at = std::numeric_limits<std::int64_t>::min(); // none yet
        std::size_t region = 0;      // first span region that ends after `at`
        std::size_t point = 0;       // first point after `at`
        std::size_t zeroFirst = 0;   // Lock ranges before this no longer shape `at` or anything later
        std::size_t zeroNext = 0;    // Lock ranges from this on do not shape `at` yet
        std::size_t chorusFirst = 0; // the same two for the chorus lifts (in the order of chorusSpans)
        std::size_t chorusNext = 0;
    };

    /** The stretch [start, end) that begins at a cursor's position, over which every part keeps its form. */
    struct Piece
    {
        std::int64_t end = std::numeric_limits<std::int64_t>::max();
        bool zero = false;     // inside a Lock range: exactly 0 dB, and the ride snaps to unity
        bool exact = false;    // chorus lifts cross here: read every sample on its own
        double rate = 0.0;     // the n-th derivative of the dB value is at most amplitude * rate^n
        double amplitude = 0.0; // bound of |dB| over the piece
    };

    /** A played region cut so that regions never overlap: the first region holding a position wins,
        and its own start and end shape the fades. */
    struct SpanRegion
    {
        std::int64_t start = 0, end = 0;       // the stretch this entry covers
        std::int64_t regionStart = 0, regionEnd = 0;
    };

    /** A chorus lift with the stretch it shapes: the rise, the hold from the lead on, the fall. */
    struct ChorusSpan
    {
        std::int64_t from = 0;  // first position with a lift above 0
        std::int64_t hold = 0;  // start - chorus lead
        std::int64_t end = 0;   // the chorus's end: the fall begins
        std::int64_t to = 0;    // end + chorus fade: no lift from here on
        float lift = 0.0f;
    };

    /** Builds the tables span evaluation reads (build() does it; a curve assembled by hand must). */
    void indexSpans();

    /** Moves a cursor to a position: walks forward from where it stood, searches when it jumped. */
    void seek (std::int64_t position, Cursor& cursor) const noexcept;

    /** The piece that begins at the cursor's position. */
    Piece pieceAt (const Cursor& cursor) const noexcept;

    /** gainDbAt at the cursor's position in double precision (narrowed to f32 it is gainDbAt). */
    double valueAt (const Cursor& cursor) const noexcept;

    /** inZeroRange at the cursor's position. */
    bool inZeroRangeAt (const Cursor& cursor) const noexcept;

    // ---- ride runs (what the audio thread walks where marks crowd) --------------------------
    // Read through the span tables, a position costs time in proportion to the Lock ranges and
    // chorus lifts that shape it. Where more than two Lock fades or more than one chorus lift
    // overlap, the curve is therefore also cut, once, into runs: stretches over which a quadratic
    // through three exact values stays within the ride's tolerance of the exact gain, stretches
    // inside Lock ranges and stretches of exactly 0 dB. The audio thread walks those runs there and
    // the span tables elsewhere, so its cost does not grow with the marks.

    /** What the ride does over a run. */
    enum class RunKind : std::uint8_t
    {
        moving, // the quadratic through the three nodes
        locked, // inside a Lock range: 0 dB, and the ride snaps to unity within 0.0012
        flat    // 0 dB, or so close that the ride's target is exactly unity: outside the played
                // regions, no moves, or deep inside packed Lock fades
    };

    struct RideRun
    {
        std::int64_t start = 0;
        std::int64_t length = 0;
        std::int64_t middle = 0, last = 0; // node offsets: 0, middle, last (last <= length)
        RunKind kind = RunKind::flat;
        float db[3] {};       // gainDbAt at the nodes
        double gain[3] { 1.0, 1.0, 1.0 }; // their gains, 10^(db/20)
    };

    /** Largest relative error of a run's quadratic against the exact gain (a bound). */
    static constexpr double rideRunTolerance = 5e-6;

    /** Cuts the curve into ride runs (indexSpans does it, after the span tables). */
    void indexRideRuns();

    /** Index of the first run that ends after a position (the one holding it, or the next one),
        walking from a hint (any value) and searching when it is far; rideRuns.size() when none. */
    std::size_t rideRunFrom (std::int64_t position, std::size_t hint) const noexcept;

    /** A run's dB at a position inside it: the quadratic through its nodes (0 for a unity run). */
    static double rideRunDb (const RideRun& run, std::int64_t position) noexcept;

    double sampleRate = 0.0;
    std::int32_t hop = 0;
    std::int64_t shortFade = 1440;
    std::int64_t regionFade = 960;
    std::vector<Point> points;
    std::vector<Region> regions;
    std::vector<LockRange> zeroRanges;
    std::vector<ChorusLift> chorusLifts;
    std::int64_t chorusLead = 0;
    std::int64_t chorusFade = 48000;
    std::vector<Ref> refs;

    // Tables for span evaluation (indexSpans).
    bool spansIndexed = false;
    std::vector<SpanRegion> spanRegions;
    std::vector<std::int64_t> zeroReach;   // max over ranges 0..i of the first position they no longer shape
    std::vector<ChorusSpan> chorusSpans;   // sorted by `from`
    std::vector<std::int64_t> chorusReach; // max over spans 0..i of `to`
    std::vector<RideRun> rideRuns;         // the crowded stretches', in position order
};
} // namespace gw
