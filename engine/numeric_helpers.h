// Small pure helpers shared by the engine, the views and the editor: fast approximations of
// log2, 2^x, e^x and x^p, HSL to RGB with the hue in degrees, and musical note names.
// No state; any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif
// AVX variants of the audio thread's widest loops, chosen at run time. Not in the Windows
// build: its compiler does not align the stack for 32-byte values.
#if defined (__GNUC__) && (defined (__x86_64__) || defined (__i386__)) && ! defined (_WIN32)
 #include <immintrin.h>
 #define TRELVIK_AVX 1
#endif

// Hue in degrees, saturation, lightness and alpha 0..1.
struct THSLA
{
    float a = 1, h = 0, s = 0, l = 0;
};

// Alpha, red, green and blue 0..1.
struct TRGBA
{
    float a = 1, r = 0, g = 0, b = 0;
};

// value mod divisor in 0 .. divisor - 1 for any value (divisor > 0).
inline int32_t positiveModulo (int32_t value, int32_t divisor) noexcept
{
    const int32_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// ~log2 x for x > 0. Inline, so the loops over bins that call it vectorise.
inline float fastLog2 (float x) noexcept
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    const uint32_t mantissa = (u & 0x7FFFFFu) | 0x3F000000u;
    float m;
    std::memcpy (&m, &mantissa, sizeof m);
    const float y = static_cast<float> (u) * 1.1920928955078125e-7f;   // 2^-23
    return y - 124.22552f - 1.4980303f * m - 1.72588f / (0.35208872f + m);
}

#if defined (__SSE2__)
// fastLog2 of four values at once, operation for operation (the same bits for x > 0).
inline __m128 fastLog2x4 (__m128 x) noexcept
{
    const __m128i u = _mm_castps_si128 (x);
    const __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (u, _mm_set1_epi32 (0x7FFFFF)), _mm_set1_epi32 (0x3F000000)));
    __m128 y = _mm_mul_ps (_mm_cvtepi32_ps (u), _mm_set1_ps (1.1920928955078125e-7f));   // u < 2^31 for x > 0
    y = _mm_sub_ps (y, _mm_set1_ps (124.22552f));
    y = _mm_sub_ps (y, _mm_mul_ps (_mm_set1_ps (1.4980303f), m));
    return _mm_sub_ps (y, _mm_div_ps (_mm_set1_ps (1.72588f), _mm_add_ps (_mm_set1_ps (0.35208872f), m)));
}
#endif

#if TRELVIK_AVX
// Whether this processor and its system run AVX (and AVX2), asked once at load.
extern const bool cpu_runs_avx;
extern const bool cpu_runs_avx2;

// fastLog2x4 of eight values at once, operation for operation.
__attribute__ ((target ("avx"))) inline __m256 fastLog2x8 (__m256 x) noexcept
{
    const __m256 m = _mm256_or_ps (_mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7FFFFF))),
                                   _mm256_castsi256_ps (_mm256_set1_epi32 (0x3F000000)));
    __m256 y = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_castps_si256 (x)), _mm256_set1_ps (1.1920928955078125e-7f));
    y = _mm256_sub_ps (y, _mm256_set1_ps (124.22552f));
    y = _mm256_sub_ps (y, _mm256_mul_ps (_mm256_set1_ps (1.4980303f), m));
    return _mm256_sub_ps (y, _mm256_div_ps (_mm256_set1_ps (1.72588f), _mm256_add_ps (_mm256_set1_ps (0.35208872f), m)));
}
#endif

// ~2^p; p is held to -126..128 (a NaN reads as -126).
inline float fastPow2 (float p) noexcept
{
    const float c = p > -126.0f ? std::min (p, 128.0f) : -126.0f;
    const float offset = c < 0.0f ? 1.0f : 0.0f;
    const float z = c - std::trunc (c) + offset;
    const float v = (c + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z) * 8388608.0f;
    const auto bits = static_cast<uint32_t> (static_cast<int64_t> (v));
    float out;
    std::memcpy (&out, &bits, sizeof out);
    return out;
}
// ~e^x.
float fastExp (float x) noexcept;
// ~x^p for x > 0.
float fastPow (double x, double p) noexcept;

// Wraps the hue into 0..360 in place (any size; a non-finite hue becomes 0), then converts.
TRGBA hslToRgb (THSLA& hsla) noexcept;
// 0xAARRGGBB of an RGBA record, each channel trunc(v x 255).
uint32_t rgbaToArgb (const TRGBA& rgba) noexcept;
// 0xAARRGGBB of a colour given by hue (degrees), saturation, lightness and alpha.
uint32_t hslaToArgb (float hue, float saturation, float lightness, float alpha) noexcept;

// The framework's Colour::withHue (HSB), bit for bit, with the hue's share worked out once
// for many colours: the spectrogram tints every row of a column with one sound's hue.
// Any thread.
struct THUE_TINT
{
    explicit THUE_TINT (float hue) noexcept;
    uint32_t apply (uint32_t argb) const noexcept;

    float sector = 0;    // the hue in sixths of the circle, 0 <= sector < 6
    float fraction = 0;  // its part within the sixth
};

// "C_" .. "B_", the octave, and " +05" / " -12" style cents when they are not 0:
// 57 -> "A_4", 45.05 -> "A_3 +05", -1 -> "B_-1". Empty for a non-finite or out-of-range number.
juce::String noteNumberToName (double note_number);
// 12 log2 (f / 440) + 57: 440 Hz -> 57.
double frequencyToNoteNumber (double frequency) noexcept;
