// The half-band all-pass design.
#include "engine/halfband.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// |H| of the two-path filter 0.5 (A0(z^2) + z^-1 A1(z^2)) at angular frequency w (0..pi),
// each path a chain of first-order all-pass sections in z^2.
double halfbandMagnitude (const double (&a)[HALFBAND_COEFFICIENTS], double w)
{
    // z^-2 on the unit circle, e^(-2iw), which each all-pass section is evaluated at.
    const std::complex<double> z2 = std::polar (1.0, -2.0 * w);
    std::complex<double> even = 1.0, odd = 1.0;
    for (int i = 0; i < HALFBAND_COEFFICIENTS; ++i)
    {
        // Each first-order all-pass section in z^2 has magnitude 1. Even-indexed coefficients
        // chain into the path A0 and odd-indexed ones into A1.
        const auto section = (a[i] + z2) / (1.0 + a[i] * z2);
        ((i & 1) == 0 ? even : odd) *= section;
    }
    // The odd path is delayed by z^-1 = e^(-iw). At w = 0, and again at w = pi, z^-2 is 1 and
    // every section is 1. That gives 0.5 x (1 + 1) = 1 at DC and 0.5 x (1 - 1) = 0 at pi.
    return std::abs (0.5 * (even + std::polar (1.0, -w) * odd));
}
}

TEST (Halfband, TransitionOfTheAnalyser)
{
    const auto transition = computeHalfbandTransition (0.01);
    // Both transition values must match to 1e-14 for a transition width of 0.01.
    EXPECT_NEAR (transition.k, 0.9390916590666493, 1e-14);
    EXPECT_NEAR (transition.q, 0.13050084989019242, 1e-14);
}

TEST (Halfband, EightCoefficientsTo1e12)
{
    const double expected[HALFBAND_COEFFICIENTS] = {
        0.07711507983241622, 0.2659685265210946, 0.4820706250610472, 0.6651041532634957,
        0.7968204713315797, 0.8841015085506159, 0.9412514277740471, 0.9820054141886075,
    };
    double a[HALFBAND_COEFFICIENTS];
    designHalfband (a, 0.01);
    for (int i = 0; i < HALFBAND_COEFFICIENTS; ++i)
        EXPECT_NEAR (a[i], expected[i], 1e-12) << i;

    const auto transition = computeHalfbandTransition (0.01);
    for (int i = 0; i < HALFBAND_COEFFICIENTS; ++i)
        EXPECT_EQ (computeHalfbandCoefficient (i, transition.k, transition.q), a[i]) << i;
}

TEST (Halfband, DeterministicIncreasingBetweenZeroAndOne)
{
    for (double t : { 0.01, 0.02, 0.05, 0.1 })
    {
        double first[HALFBAND_COEFFICIENTS], second[HALFBAND_COEFFICIENTS];
        designHalfband (first, t);
        designHalfband (second, t);
        // Repeated designs must be identical. Each coefficient lies strictly in (0, 1) and is
        // larger than the one before.
        for (int i = 0; i < HALFBAND_COEFFICIENTS; ++i)
        {
            EXPECT_EQ (first[i], second[i]);
            EXPECT_GT (first[i], 0.0) << t << " " << i;
            EXPECT_LT (first[i], 1.0) << t << " " << i;
            if (i > 0)
            {
                EXPECT_GT (first[i], first[i - 1]) << t << " " << i;
            }
        }
    }
}

TEST (Halfband, PassesTheLowerHalfAndStopsTheUpper)
{
    double a[HALFBAND_COEFFICIENTS];
    designHalfband (a, 0.01);
    const double pi = 3.141592653589793;

    EXPECT_NEAR (halfbandMagnitude (a, 0.0), 1.0, 1e-12);   // unit gain at DC
    EXPECT_NEAR (halfbandMagnitude (a, pi), 0.0, 1e-12);

    // passband up to 0.24 of the rate, stopband from 0.26 (transition 0.01 each side of 0.25)
    double worst_pass = 0, best_stop = 1.0e9;
    // 1001 points are sampled. The passband runs from w = 0 to 0.48 pi (0.24 of the rate) and the
    // stopband from 0.52 pi to pi.
    for (int i = 0; i <= 1000; ++i)
    {
        const double pass = halfbandMagnitude (a, 0.48 * pi * i / 1000.0);
        const double stop = halfbandMagnitude (a, pi * (0.52 + 0.48 * i / 1000.0));
        // worst_pass is the largest deviation from 0 dB in the passband, and best_stop the
        // smallest attenuation in the stopband. A zero magnitude at pi gives infinite attenuation,
        // which the minimum passes over.
        worst_pass = std::max (worst_pass, std::abs (20.0 * std::log10 (pass)));
        best_stop = std::min (best_stop, -20.0 * std::log10 (stop));
    }
    EXPECT_LT (worst_pass, 0.001);   // dB of ripple
    EXPECT_GT (best_stop, 60.0);     // dB of attenuation
    std::printf ("passband ripple %.2e dB, stopband attenuation %.1f dB\n", worst_pass, best_stop);
}
