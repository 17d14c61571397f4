// Coefficients of the two-path polyphase IIR half-band filter (order 2n + 1 = 17) that the
// spectrum analyser's "Enhance Bass" decimator runs: eight first-order all-pass coefficients
// from an elliptic prototype. Pure functions, any thread.
#pragma once

#include <cstdint>

constexpr int32_t HALFBAND_COEFFICIENTS = 8;

// The elliptic prototype's modulus k and nome q for a transition bandwidth t (0 < t < 0.5).
struct THALFBAND_TRANSITION
{
    double k = 0;
    double q = 0;
};

THALFBAND_TRANSITION computeHalfbandTransition (double t) noexcept;

// All-pass coefficient `index` (0..7), increasing from near 0 to near 1 with the index.
double computeHalfbandCoefficient (int32_t index, double k, double q) noexcept;

// The eight coefficients for transition bandwidth t. Even indices form one chain, odd the other.
void designHalfband (double coefficients[HALFBAND_COEFFICIENTS], double t) noexcept;
