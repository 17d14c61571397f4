// Six kernels that read a sequence of float samples at a fractional position, all with one
// signature so a caller keeps one function pointer chosen by the "Interpolation" setting.
// Pure; they read only the samples and two constant weight tables built at library load.
// Any thread: they read each sample with a relaxed load, since the traces they read are
// written by audio threads meanwhile (docs/threads.md).
//
// The kernels do not check the position: every caller passes it through clampKernelPosition.
// The cubic and bi-quadratic kernels may read index n, so the caller provides n + 1 samples.
#pragma once

#include "engine/relaxed.h"

#include <cstdint>

using TInterpolator = float (*) (float position, const float* samples, int32_t n);

float interpolateNearest     (float position, const float* samples, int32_t n) noexcept;
// Inline: the spectrogram's column writer reads a bin per row with it.
inline float interpolateLinear (float position, const float* samples, int32_t n) noexcept
{
    if (position <= 0.0f)
        return relaxedLoad (samples[0]);
    if (position >= static_cast<float> (n - 1))
        return relaxedLoad (samples[n - 1]);
    const auto i = static_cast<int32_t> (position);
    const float t = position - static_cast<float> (i);
    return relaxedLoad (samples[i]) + (relaxedLoad (samples[i + 1]) - relaxedLoad (samples[i])) * t;
}
float interpolateCubic       (float position, const float* samples, int32_t n) noexcept;
float interpolateBiquadratic (float position, const float* samples, int32_t n) noexcept;
float interpolateLanczos     (float position, const float* samples, int32_t n) noexcept;
float interpolateSinc        (float position, const float* samples, int32_t n) noexcept;

constexpr int32_t INTERPOLATION_MODES = 6;
constexpr int32_t SINC_TABLE_SIZE = 3201;      // 31 taps, -16..+16 in steps of 0.01
constexpr int32_t LANCZOS_TABLE_SIZE = 1601;   // a = 8, -8..+8 in steps of 0.01

// Labels of modes 0..5, in mode order.
extern const char* const interpolation_labels[INTERPOLATION_MODES];

// The kernel of a mode; any value outside 1..5 selects the nearest kernel.
TInterpolator getInterpolator (int32_t mode) noexcept;

// The one clamp of a kernel position: into 0 .. sample_count - 1 of the trace being read
// (a non-finite position reads 0).
float clampKernelPosition (double position, int32_t sample_count) noexcept;

// Hann-windowed sinc and Lanczos weights; filled once at library load.
struct TKERNEL_TABLES
{
    float sinc_table[SINC_TABLE_SIZE];
    float lanczos_table[LANCZOS_TABLE_SIZE];
};

void buildSincTable (float table[SINC_TABLE_SIZE]) noexcept;
void buildLanczosTable (float table[LANCZOS_TABLE_SIZE]) noexcept;

// The process-wide tables (built on first use; library load makes that first use).
const TKERNEL_TABLES& getKernelTables() noexcept;
