#pragma once

namespace gw
{
/** One second-order section in transposed direct form II, all in double precision.
    Coefficients are already divided by a0. Until set up it passes the signal unchanged. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept { z1 = z2 = 0.0; }

    /** Butterworth-Q high-pass at frequency (Hz) for the given sample rate. */
    void setHighPass (double frequency, double sampleRate) noexcept;

    /** The weighting shelf: +4 dB above frequency, shelf slope 1. */
    void setHighShelf4dB (double frequency, double sampleRate) noexcept;
};
} // namespace gw
