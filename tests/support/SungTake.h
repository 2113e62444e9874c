#pragma once

// The take the editor and review windows are tested over: eighteen sung-like words of uneven
// level, planned, so the processor rides it (status 4) with a handful of moves to review.

#include "processor/PluginProcessor.h"
#include "tests/plugin/ListeningTestHarness.h"

namespace gwtest
{
/** Puts the take into the processor and plans it. */
inline void analyseSungTake (GainwrightProcessor& p)
{
    GainwrightProcessor::FairLock::Scoped hold (p.editLock);
    p.take = syntheticTake ({ -20.0f, -21.0f, -28.0f, -19.0f, -14.0f, -20.0f, -24.0f, -20.0f, -17.0f,
                              -21.0f, -30.0f, -19.0f, -20.0f, -15.0f, -22.0f, -20.0f, -26.0f, -19.0f });
    p.rebuildNow();
}
} // namespace gwtest
