// Interpolation kernels and their weight tables.
#include "engine/interpolation.h"

#include "engine/numeric_helpers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double table_pi = 3.14159265358979;

// Unnormalised windowed sum of 2 * half_taps + 1 taps around i; weights from `table` by the
// distance truncated to 0.01 samples.
inline float tableKernel (float position, const float* samples, int32_t n,
                          const float* table, int32_t half_taps, int32_t half_width) noexcept
{
    const auto i = static_cast<int32_t> (position);
    const float t = position - static_cast<float> (i);
    if (std::abs (t) < 1e-7f)
        return relaxedLoad (samples[i]);

    const double centre = 100.0 * half_width;
    double sum = 0;
    for (int32_t k = -half_taps; k <= half_taps; ++k)
    {
        const double d = static_cast<double> (t) - k;
        if (d <= -half_width || d >= half_width)
            continue;
        const auto weight = table[static_cast<int32_t> (100.0 * d + centre)];
        sum += static_cast<double> (weight) * relaxedLoad (samples[positiveModulo (i + k, n)]);
    }
    return static_cast<float> (sum);
}

const bool tables_built_at_load = (getKernelTables(), true);
}

const char* const interpolation_labels[INTERPOLATION_MODES] = {
    "No interpolation", "Linear", "Cubic ", "Bi-quadratic", "Lanczos", "Sinc"
};

void buildSincTable (float table[SINC_TABLE_SIZE]) noexcept
{
    for (int32_t j = 0; j < SINC_TABLE_SIZE; ++j)
    {
        const double x = j * 32.0 / 3200.0 - 16.0;
        const double px = table_pi * x;
        const double window = 0.5 + 0.5 * std::cos (table_pi * (j * 2.0 / 3200.0 - 1.0));
        table[j] = static_cast<float> (std::abs (px) < 1e-7 ? 1.0 : window * std::sin (px) / px);
    }
}

void buildLanczosTable (float table[LANCZOS_TABLE_SIZE]) noexcept
{
    for (int32_t j = 0; j < LANCZOS_TABLE_SIZE; ++j)
    {
        const double x = j * 16.0 / 1600.0 - 8.0;
        const double px = table_pi * x;
        table[j] = static_cast<float> (std::abs (px) < 1e-7
                                           ? 1.0
                                           : (std::sin (px) / px) * (std::sin (px / 8.0) / (px / 8.0)));
    }
}

const TKERNEL_TABLES& getKernelTables() noexcept
{
    static const TKERNEL_TABLES tables = [] {
        TKERNEL_TABLES built {};
        buildSincTable (built.sinc_table);
        buildLanczosTable (built.lanczos_table);
        return built;
    }();
    return tables;
}

float interpolateNearest (float position, const float* samples, int32_t) noexcept
{
    return relaxedLoad (samples[static_cast<int32_t> (position)]);
}

float interpolateCubic (float position, const float* samples, int32_t n) noexcept
{
    const auto i = static_cast<int32_t> (position);
    const double t = position - static_cast<float> (i);
    const double p0 = relaxedLoad (samples[std::max (i - 1, 0)]);
    const double p1 = relaxedLoad (samples[i]);
    const double p2 = relaxedLoad (samples[std::min (i + 1, n)]);
    const double p3 = relaxedLoad (samples[std::min (i + 2, n)]);
    return static_cast<float> (p1 + 0.5 * t * ((p2 - p0)
                                               + t * ((2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3)
                                                      + t * (3.0 * (p1 - p2) + p3 - p0))));
}

float interpolateBiquadratic (float position, const float* samples, int32_t n) noexcept
{
    const auto i = static_cast<int32_t> (position);
    const int32_t l = std::max (i - 1, 0);
    const int32_t r1 = std::min (i + 1, n);
    const int32_t r2 = std::min (i + 2, n);
    // the window moves one sample right when the change ahead is the larger one
    const float at_i = relaxedLoad (samples[i]), at_l = relaxedLoad (samples[l]);
    const float at_r1 = relaxedLoad (samples[r1]), at_r2 = relaxedLoad (samples[r2]);
    const int32_t s = std::abs (at_r2 - at_i) > std::abs (at_r1 - at_l) ? 1 : 0;
    const int32_t a = l + s;
    const int32_t b = i + s;
    const int32_t c = std::min (r1 + s, n);
    const float y0 = relaxedLoad (samples[a]), y1 = relaxedLoad (samples[b]), y2 = relaxedLoad (samples[c]);
    const float u = position - static_cast<float> (a);
    const float v = position - static_cast<float> (b);
    return y0 + u * (y1 - y0) + 0.5f * (y2 - 2.0f * y1 + y0) * u * v;
}

float interpolateLanczos (float position, const float* samples, int32_t n) noexcept
{
    return tableKernel (position, samples, n, getKernelTables().lanczos_table, 7, 8);
}

float interpolateSinc (float position, const float* samples, int32_t n) noexcept
{
    return tableKernel (position, samples, n, getKernelTables().sinc_table, 15, 16);
}

TInterpolator getInterpolator (int32_t mode) noexcept
{
    switch (mode)
    {
        case 1:  return interpolateLinear;
        case 2:  return interpolateCubic;
        case 3:  return interpolateBiquadratic;
        case 4:  return interpolateLanczos;
        case 5:  return interpolateSinc;
        default: return interpolateNearest;
    }
}

float clampKernelPosition (double position, int32_t sample_count) noexcept
{
    if (! std::isfinite (position) || sample_count <= 1)
        return 0.0f;
    return static_cast<float> (std::clamp (position, 0.0, static_cast<double> (sample_count - 1)));
}
