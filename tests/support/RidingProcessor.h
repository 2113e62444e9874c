#pragma once

// Puts a processor straight into riding, as a finished analysis leaves it, without analysing:
// for the checks and benchmarks that are about the blocks played along a curve.

#include "processor/PluginProcessor.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace gwtest
{
/** What the take measured as ridden, and where the aim holds (samples from 0). */
struct RiddenAim
{
    float levelDb, peakDb;
    std::int64_t end;
};

inline void rideAlong (GainwrightProcessor& p, std::shared_ptr<const gw::GainCurve> curve, const RiddenAim& aim)
{
    p.engine.publishCurve (std::move (curve));
    p.aimValid.store (true);
    p.riddenLevelDb.store (aim.levelDb);
    p.riddenPeakDb.store (aim.peakDb);
    p.aimStart.store (0);
    p.aimEnd.store (aim.end);
    p.applyOutputAndAB();
}
} // namespace gwtest
