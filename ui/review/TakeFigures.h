#pragma once

#include "processor/PluginProcessor.h"

#include <cstdint>
#include <memory>

namespace gw::ui
{
/** The window's figures of the whole take: what the This take panel, the header's steps, the
    Analyze row, the side panel's links and the Largest move hover read. Recomputed once for every
    newly published View, never per paint. */
struct TakeFigures
{
    double analyzedSeconds = 0.0;   // total length of the plan's played regions
    std::int32_t phraseCount = 0;
    std::int32_t gapCount = 0;      // played regions - 1
    std::int32_t liftCount = 0;     // moves heard as lifts
    std::int32_t cutCount = 0;      // moves heard as cuts
    std::int32_t expressionKeptCount = 0;
    std::int32_t expressionPartlyCount = 0;
    std::int32_t leftAloneCount = 0; // corrections the planner left alone
    std::int32_t moveCount = 0;
    std::int32_t lockedMoveCount = 0; // moves that would act but lie wholly under Lock marks
    float largestMoveDb = 0.0f;       // curve gain of largest magnitude over the segments, signed
    double largestMoveSeconds = 0.0;  // start of the hop where it occurs
    float averageRideDb = 0.0f;       // mean magnitude of the curve's gain over the segments

};

/** The figures of a View's plan and curve as the rebuild worked them out, and what they belong
    to. Weak pointers: a View copied and given another plan or curve no longer holds these, and
    no plan or curve is kept alive for them. */
struct KeptTakeFigures
{
    std::weak_ptr<const gw::Plan> plan;
    std::weak_ptr<const gw::GainCurve> curve;
    double sampleRate = 0.0;
    std::int32_t hop = 0;
    TakeFigures figures;

    /** Whether these are the figures of `view`. */
    bool belongTo (const GainwrightProcessor::View& view) const noexcept;
};

/** The figures of `view` (all zero without a View, a plan or a sample rate; without a curve only
    the length, gaps, phrases and left-alone count): the View's shownFigures where they belong to
    it, else measureTakeFiguresOf. */
TakeFigures takeFiguresOf (const GainwrightProcessor::View* view);

/** The figures of `view`, worked out from its plan and curve. */
TakeFigures measureTakeFiguresOf (const GainwrightProcessor::View* view);

/** measureTakeFiguresOf `view`, with what they belong to: for the View's shownFigures. */
std::shared_ptr<const KeptTakeFigures> keepTakeFiguresOf (const GainwrightProcessor::View& view);
} // namespace gw::ui
