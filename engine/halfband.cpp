// Elliptic half-band all-pass design.
#include "engine/halfband.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr int32_t filter_order = 2 * HALFBAND_COEFFICIENTS + 1;

// q^e for an integer e >= 0, by repeated squaring.
double integerPower (double q, int64_t e) noexcept
{
    double result = 1.0;
    while (e > 0)
    {
        if ((e & 1) != 0)
            result *= q;
        q *= q;
        e >>= 1;
    }
    return result;
}

// The series stop after the first term not above 1e-100 in magnitude; that term still counts.
// A bound on the terms keeps a nome of 1 or more (a transition out of range) from looping.
constexpr int32_t max_series_terms = 1000;
}

THALFBAND_TRANSITION computeHalfbandTransition (double t) noexcept
{
    const double tangent = std::tan ((1.0 - 2.0 * t) * pi / 4.0);
    const double k = tangent * tangent;
    const double r = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - r) / (1.0 + r);
    const double e4 = e * e * e * e;
    return { k, (((e4 * 150.0 + 15.0) * e4 + 2.0) * e4 + 1.0) * e };
}

double computeHalfbandCoefficient (int32_t index, double k, double q) noexcept
{
    const int32_t c = index + 1;

    double num = 0.0;
    for (int32_t i = 0; i < max_series_terms; ++i)
    {
        const double sign = (i & 1) != 0 ? -1.0 : 1.0;
        const double term = sign * integerPower (q, static_cast<int64_t> (i) * (i + 1))
                            * std::sin ((2 * i + 1) * c * pi / filter_order);
        num += term;
        if (! (std::abs (term) > 1e-100))
            break;
    }

    double den = 0.5;
    for (int32_t i = 1; i < max_series_terms; ++i)
    {
        const double sign = (i & 1) != 0 ? -1.0 : 1.0;
        const double term = sign * integerPower (q, static_cast<int64_t> (i) * i)
                            * std::cos (2 * i * c * pi / filter_order);
        den += term;
        if (! (std::abs (term) > 1e-100))
            break;
    }

    const double w = std::pow (q, 0.25) * num / den;
    const double w2 = w * w;
    const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
    return (1.0 - x) / (1.0 + x);
}

void designHalfband (double coefficients[HALFBAND_COEFFICIENTS], double t) noexcept
{
    const auto transition = computeHalfbandTransition (t);
    for (int32_t i = 0; i < HALFBAND_COEFFICIENTS; ++i)
        coefficients[i] = computeHalfbandCoefficient (i, transition.k, transition.q);
}
