#pragma once

#include <cstdint>

namespace gw
{
enum class Source : int32_t
{
    General = 0,
    Vocal = 1,
    Bass = 2,
    Guitar = 3,
    Keys = 4,
    Synth = 5
};

constexpr int numSources = 6;

/** Planner settings, read from the parameters once for each plan. */
struct Settings
{
    float ride = 0.55f;       // Ride / 100
    float preserve = 0.8f;    // Preserve / 100
    float maxBoostDb = 3.0f;  // Max Boost with Split Boost/Cut on, else Range
    float maxCutDb = 3.0f;    // Max Cut with Split Boost/Cut on, else Range
    float silenceDb = -50.0f; // Silence Threshold
    Source source = Source::General;
    int32_t character = 1;      // 0 Natural, 1 Polished, 2 Forward
    int32_t plannerVersion = 2; // 1..4

    bool operator== (const Settings& o) const noexcept
    {
        return ride == o.ride && preserve == o.preserve && maxBoostDb == o.maxBoostDb
            && maxCutDb == o.maxCutDb && silenceDb == o.silenceDb && source == o.source
            && character == o.character && plannerVersion == o.plannerVersion;
    }
    bool operator!= (const Settings& o) const noexcept { return ! (*this == o); }
};
} // namespace gw
