#pragma once

#include <cmath>

namespace gw
{
/** Level of silence and of every missing value, in dB. */
constexpr double silenceDb = -120.0;

/** A linear power as a level: anything at or below 1e-12 counts as silence. */
inline double powerToDb (double power) noexcept
{
    return power > 1e-12 ? 10.0 * std::log10 (power) : silenceDb;
}

/** A linear amplitude (a peak) as a level. */
inline double amplitudeToDb (double amplitude) noexcept
{
    return amplitude > 1e-6 ? 20.0 * std::log10 (amplitude) : silenceDb;
}

/** 10^(db/20) in single precision as the audio thread takes it, exp(db ln(10)/20), which costs far
    less than pow; exactly 1 for 0 dB, so that a neutral gain leaves samples untouched. */
inline float dbToLinear (float db) noexcept
{
    return db == 0.0f ? 1.0f : std::exp (db * 0.11512925464970229f);
}

inline double dbToPower (double db) noexcept { return std::pow (10.0, db / 10.0); }
inline double dbToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }
} // namespace gw
