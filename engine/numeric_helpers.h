// Small pure helpers shared by the engine, the views and the editor: fast approximations of
// log2, 2^x, e^x and x^p, HSL to RGB with the hue in degrees, and musical note names.
// No state; any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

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

// ~log2 x for x > 0.
float fastLog2 (float x) noexcept;
// ~2^p; p is held to -126..128 (a NaN reads as -126).
float fastPow2 (float p) noexcept;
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
