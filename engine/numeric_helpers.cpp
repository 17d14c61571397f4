// Fast approximations, HSL colours and note names.
#include "engine/numeric_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if TRELVIK_AVX
// Each flag calls __builtin_cpu_init through the comma operator before asking, because static
// initialisers can run before the runtime has filled in the processor data.
extern const bool cpu_runs_avx = (__builtin_cpu_init(), __builtin_cpu_supports ("avx") != 0);
extern const bool cpu_runs_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") != 0);
#endif

namespace
{
// Indexed by the note number modulo 12, so note 0 and every multiple of 12 is C; the underscore
// keeps every name two characters wide.
const char* const note_names[12] = { "C_", "C#", "D_", "D#", "E_", "F_", "F#", "G_", "G#", "A_", "A#", "B_" };

// Note numbers whose octave and name still fit the int arithmetic below.
constexpr double note_number_limit = 1.0e8;

// 0..360 as the hue loop of the colour rules leaves it (360 stays 360), without the loop.
inline float wrapHue (float h) noexcept
{
    if (! std::isfinite (h))
        return 0.0f;
    // std::fmod keeps the sign of its argument, so a negative hue needs 360 added: -30 becomes
    // 330, and -360 gives -0, which is returned as 0.
    if (h < 0.0f)
    {
        h = std::fmod (h, 360.0f);
        if (h < 0.0f)
            h += 360.0f;
        return h == 0.0f ? 0.0f : h;   // no -0
    }
    // Above 360, an exact multiple maps to 360 and not 0: 720 gives 360 and 400 gives 40. Exactly
    // 360 passes through unchanged below.
    if (h > 360.0f)
    {
        h = std::fmod (h, 360.0f);
        return h == 0.0f ? 360.0f : h;
    }
    return h;
}

inline uint32_t channelByte (float v) noexcept
{
    // trunc(v x 255) of a 0..1 value; anything else is held to the byte
    const float scaled = v * 255.0f;
    // The negated comparison also sends NaN to 0, since any comparison with NaN is false.
    if (! (scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t> (scaled);
}
}

float fastExp (float x) noexcept
{
    return fastPow2 (1.442695f * x);
}

float fastPow (double x, double p) noexcept
{
    const float l = fastLog2 (static_cast<float> (x)) * 0.6931472f;
    const float t = static_cast<float> (static_cast<double> (l) * p) * 1.442695f;
    return fastPow2 (t);
}

TRGBA hslToRgb (THSLA& hsla) noexcept
{
    hsla.h = wrapHue (hsla.h);
    const float h = hsla.h;

    float r, g, b;
    // Each third of the circle ramps two channels; values above 1 are clipped in shade. For h =
    // 30, r = 1.5 (clipped to 1) and g = 0.5; with s = 1 and l = 0.5 this gives red 1 and green
    // 0.5.
    if (h < 120.0f)
    {
        r = (120.0f - h) / 60.0f;
        g = h / 60.0f;
        b = 0.0f;
    }
    else if (h < 240.0f)
    {
        r = 0.0f;
        g = (240.0f - h) / 60.0f;
        b = (h - 120.0f) / 60.0f;
    }
    else
    {
        r = (h - 240.0f) / 60.0f;
        g = 0.0f;
        b = (360.0f - h) / 60.0f;
    }

    const float s = hsla.s, l = hsla.l;
    auto shade = [s, l] (float c) {
        c = 2.0f * s * std::min (c, 1.0f) + (1.0f - s);
        return l < 0.5f ? c * l : (1.0f - l) * c + 2.0f * l - 1.0f;
    };
    return { hsla.a, shade (r), shade (g), shade (b) };
}

uint32_t rgbaToArgb (const TRGBA& rgba) noexcept
{
    // The four bytes occupy separate bit ranges, so adding them gives the same result as OR-ing
    // them.
    return (channelByte (rgba.a) << 24) + (channelByte (rgba.r) << 16) + (channelByte (rgba.g) << 8)
           + channelByte (rgba.b);
}

uint32_t hslaToArgb (float hue, float saturation, float lightness, float alpha) noexcept
{
    THSLA hsla { alpha, hue, saturation, lightness };
    return rgbaToArgb (hslToRgb (hsla));
}

juce::String noteNumberToName (double note_number)
{
    // The limit keeps the rounded value and the octave within int32_t, so the casts below are
    // defined.
    if (! std::isfinite (note_number) || std::abs (note_number) > note_number_limit)
        return {};

    const double rounded = std::round (note_number);   // halves away from zero
    const auto n = static_cast<int32_t> (rounded);
    const int32_t name_index = positiveModulo (n, 12);
    // The octave comes from the rounded number with floor, so negative notes fall to the octave
    // below: -1 gives index 11 and octave -1, which is "B_-1".
    const auto octave = static_cast<int32_t> (std::floor (rounded / 12.0));
    // The remainder after rounding lies within ±0.5, so the cents lie within -50..50. For 45.05
    // the cents are 5, giving "A_3 +05".
    const auto cents = static_cast<int32_t> (std::round ((note_number - rounded) * 100.0));

    juce::String text = juce::String (note_names[name_index]) + juce::String (octave);
    if (cents != 0)
    {
        text << " ";
        if (cents > 0)
            text << "+";
        text << juce::String (cents).paddedLeft ('0', 2);   // a minus sign counts
    }
    return text;
}

double frequencyToNoteNumber (double frequency) noexcept
{
    // A zero or negative frequency yields -inf or NaN, and noteNumberToName returns an empty
    // string for either.
    return 12.0 * std::log2 (frequency / 440.0) + 57.0;
}

THUE_TINT::THUE_TINT (float hue) noexcept
{
    // The same float steps as the framework's HSB conversion, so the results match exactly.
    sector = ((hue - std::floor (hue)) * 360.0f) / 60.0f;
    // The hue is a fraction of a turn with the whole part dropped: 1.25 gives sector 1.5 and
    // fraction 0.5.
    fraction = sector - std::floor (sector);
}

uint32_t THUE_TINT::apply (uint32_t argb) const noexcept
{
    const uint32_t alpha = argb & 0xff000000u;
    const int r = (int) ((argb >> 16) & 0xffu), g = (int) ((argb >> 8) & 0xffu), b = (int) (argb & 0xffu);
    const int hi = std::max (r, std::max (g, b));
    const int lo = std::min (r, std::min (g, b));
    // Black has no hue to tint, so only its alpha is kept.
    if (hi <= 0)
        return alpha;

    const float saturation = (float) (hi - lo) / (float) hi;
    const float brightness = (float) hi / 255.0f;
    const float v = juce::jlimit (0.0f, 255.0f, brightness * 255.0f);
    const auto intV = (uint32_t) (uint8_t) juce::roundToInt (v);
    auto pack = [alpha] (uint32_t red, uint32_t green, uint32_t blue) { return alpha | (red << 16) | (green << 8) | blue; };
    // Greys have no hue, so they stay grey at their own brightness.
    if (saturation <= 0.0f)
        return pack (intV, intV, intV);

    const float s = std::min (1.0f, saturation);
    const auto x = (uint32_t) (uint8_t) juce::roundToInt (v * (1.0f - s));
    const auto rising = (uint32_t) (uint8_t) juce::roundToInt (v * (1.0f - (s * (1.0f - fraction))));
    const auto falling = (uint32_t) (uint8_t) juce::roundToInt (v * (1.0f - s * fraction));

    // The sector picks which channel is the maximum, which is the minimum, and which one ramps.
    // Pure red with sector 1.5 gives falling = round(255 × 0.5) = 128, so the result is (128, 255,
    // 0).
    if (sector < 1.0f) return pack (intV, rising, x);
    if (sector < 2.0f) return pack (falling, intV, x);
    if (sector < 3.0f) return pack (x, intV, rising);
    if (sector < 4.0f) return pack (x, falling, intV);
    if (sector < 5.0f) return pack (rising, x, intV);
    return pack (intV, x, falling);
}
