/*
 * Turns a corner frequency and sample rate into normalised coefficients for process(); z1 and z2
 * stay untouched, so filter history survives until clear().
 */
#include "Biquad.h"

#include <cmath>

namespace gw
{
namespace
{
constexpr double pi = 3.14159265358979323846;
}

void Biquad::setHighPass (double frequency, double sampleRate) noexcept
{
    const double w0 = 2.0 * pi * frequency / sampleRate;
    const double cw = std::cos (w0);
    // sin(w0) / 2Q with Q = 1/sqrt(2); a frequency between 0 and half the sample rate keeps it
    // positive and the poles stable.
    const double alpha = std::sin (w0) / 1.41421356;
    const double a0 = 1.0 + alpha;
    b0 = (1.0 + cw) / 2.0 / a0;
    b1 = -(1.0 + cw) / a0;
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
}

void Biquad::setHighShelf4dB (double frequency, double sampleRate) noexcept
{
    const double w0 = 2.0 * pi * frequency / sampleRate;
    const double cw = std::cos (w0);
    const double A = 1.2589254117941673; // 10^(4/40)
    const double K = std::sin (w0) * 0.5 * 1.4142135623730951 * 2.244036908603927; // 2 sqrt(A) alpha
    const double a0 = (A + 1.0) - (A - 1.0) * cw + K;
    // Gain is exactly 1 at DC and A * A = 1.585 (+4 dB) at half the sample rate.
    b0 = A * ((A + 1.0) + (A - 1.0) * cw + K) / a0;
    b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0;
    b2 = A * ((A + 1.0) + (A - 1.0) * cw - K) / a0;
    a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0;
    a2 = ((A + 1.0) - (A - 1.0) * cw - K) / a0;
}
} // namespace gw
