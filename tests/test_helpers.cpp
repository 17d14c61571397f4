// Fast approximations, colours and note names.
#include "engine/numeric_helpers.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Exp and pow2 are checked by ratio against the std function, so one tolerance is relative over
// many orders of magnitude. Log2 is checked by absolute difference because it passes through zero
// at 1.
TEST (Helpers, FastApproximationsStayClose)
{
    EXPECT_NEAR (fastExp (0.0f), 1.0f, 1e-4f);
    EXPECT_NEAR (fastLog2 (1.0f), 0.0f, 1e-4f);

    // x grows by a factor of 1.37 each step. The samples are therefore spread evenly in log2, from
    // about -10 (1e-3) up to about 16.6 (1e5), over roughly 59 steps.
    for (float x = 1.0e-3f; x < 1.0e5f; x *= 1.37f)
        EXPECT_NEAR (fastLog2 (x), std::log2 (x), 2e-4f) << x;
    // The step of 0.173 is not a whole fraction of 1, so the fractional part of p changes from
    // sample to sample instead of repeating the same few mantissas.
    for (float p = -30.0f; p < 30.0f; p += 0.173f)
        EXPECT_NEAR (fastPow2 (p) / std::exp2 (p), 1.0f, 1e-4f) << p;
    for (float x = -10.0f; x < 10.0f; x += 0.31f)
        EXPECT_NEAR (fastExp (x) / std::exp (x), 1.0f, 1e-4f) << x;

    // fastPow is checked in double at a looser 1e-3. The cases cover a base below 1, a negative
    // exponent and exponent 0, where both sides are 1.
    const struct { double x, p; } powers[] = { { 2.0, 0.5 }, { 10.0, 2.0 }, { 0.3, 1.7 }, { 1000.0, -1.0 }, { 7.5, 0.0 } };
    for (const auto& c : powers)
        EXPECT_NEAR (fastPow (c.x, c.p) / std::pow (c.x, c.p), 1.0, 1e-3) << c.x << "^" << c.p;
}

TEST (Helpers, FastPow2HoldsItsRange)
{
    // below -126 it returns the value for -126; a NaN reads as -126
    EXPECT_EQ (fastPow2 (-200.0f), fastPow2 (-126.0f));
    // The floor is 2^-126, the smallest normal float, so the lower clamp gives neither zero nor a
    // denormal.
    EXPECT_NEAR (fastPow2 (-126.0f), 1.1754944e-38f, 1e-40f);
    EXPECT_EQ (fastPow2 (std::numeric_limits<float>::quiet_NaN()), fastPow2 (-126.0f));
    // An input far beyond the range equals the result at 128, so the upper end is clamped at 128.
    EXPECT_EQ (fastPow2 (1.0e30f), fastPow2 (128.0f));
}

TEST (Helpers, PositiveModulo)
{
    // Unlike C++ %, which truncates toward zero, results stay in [0, divisor). For example, -13
    // gives 11 rather than -1, and -100 gives 32 because -100 = -4 * 33 + 32.
    const struct { int32_t value, divisor, expected; } cases[] = {
        { 0, 12, 0 }, { 13, 12, 1 }, { -1, 12, 11 }, { -12, 12, 0 }, { -13, 12, 11 }, { -100, 33, 32 }, { 47, 33, 14 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (positiveModulo (c.value, c.divisor), c.expected) << c.value << " mod " << c.divisor;
}

TEST (Helpers, HslaToArgbTable)
{
    // Hues 0 and 360 give the same colour. 920 (920 - 720) and -160 (-160 + 360) both reduce to
    // 200, so the hue wraps modulo 360 in both directions before conversion.
    const struct { float h, s, l, a; uint32_t argb; } cases[] = {
        { 0, 1, 0.5f, 1, 0xFFFF0000u },
        { 120, 1, 0.5f, 1, 0xFF00FF00u },
        { 240, 1, 0.5f, 1, 0xFF0000FFu },
        { 360, 1, 0.5f, 1, 0xFFFF0000u },
        { 200, 0.95f, 0.6f, 1, 0xFF38B9F9u },    // the default sum stroke
        { 60, 1, 0.5f, 0.5f, 0x7FFFFF00u },
        { 0, 0, 0.5f, 1, 0xFF7F7F7Fu },          // no saturation: grey
        { 720 + 200, 0.95f, 0.6f, 1, 0xFF38B9F9u },
        { -160, 0.95f, 0.6f, 1, 0xFF38B9F9u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hslaToArgb (c.h, c.s, c.l, c.a), c.argb) << c.h << " " << c.s << " " << c.l << " " << c.a;
}

TEST (Helpers, HslToRgbWrapsTheHueInPlace)
{
    // hslToRgb takes the THSLA by reference and writes the wrapped hue back. The range is closed:
    // 360 stays 360 and 720 becomes 360, while -360 becomes 0. Infinities and NaN land on 0. A
    // wrapped value of -1 marks 1e30, whose remainder is not checked.
    const struct { float hue, wrapped; } cases[] = {
        { -30, 330 }, { 0, 0 }, { 360, 360 }, { 720, 360 }, { 725, 5 }, { -360, 0 }, { -725, 355 }, { 1.0e30f, -1 },
        { std::numeric_limits<float>::infinity(), 0 }, { -std::numeric_limits<float>::infinity(), 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
    {
        THSLA hsla { 1, c.hue, 0.7f, 0.4f };
        hslToRgb (hsla);
        if (c.wrapped >= 0)
        {
            EXPECT_NEAR (hsla.h, c.wrapped, 1e-3f) << c.hue;
        }
        // Every case, including the unchecked one, must leave the hue within [0, 360].
        EXPECT_TRUE (hsla.h >= 0 && hsla.h <= 360) << c.hue;
    }

    // -30 and 330 must give the same ARGB, so the wrap takes effect before the colour is computed.
    THSLA minus { 1, -30, 0.8f, 0.3f }, plus { 1, 330, 0.8f, 0.3f };
    const auto a = hslToRgb (minus), b = hslToRgb (plus);
    EXPECT_EQ (rgbaToArgb (a), rgbaToArgb (b));
}

TEST (Helpers, HslLightnessEnds)
{
    // Whatever the hue and saturation, lightness 0 must give opaque black and lightness 1 opaque
    // white.
    for (float hue : { 0.0f, 45.0f, 200.0f, 359.0f })
        for (float saturation : { 0.0f, 0.5f, 1.0f })
        {
            EXPECT_EQ (hslaToArgb (hue, saturation, 0.0f, 1.0f), 0xFF000000u) << hue << " " << saturation;
            EXPECT_EQ (hslaToArgb (hue, saturation, 1.0f, 1.0f), 0xFFFFFFFFu) << hue << " " << saturation;
        }
}

TEST (Helpers, NoteNumberToNameTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Note 0 is C_0 and octaves have 12 notes, so 57 is A_4. A fraction rounds to the nearest note
    // plus signed cents: 59.6 gives C_5 -40, and 11.5 rounds up to C_1 -50. -1000 = -84 * 12 + 8
    // gives G#-84. Non-finite or huge input gives an empty string.
    const struct { double note; const char* name; } cases[] = {
        { 57, "A_4" }, { 45.05, "A_3 +05" }, { 44.88, "A_3 -12" }, { 59.6, "C_5 -40" }, { -1, "B_-1" },
        { 45, "A_3" }, { 0, "C_0" }, { 11.5, "C_1 -50" }, { -0.96, "B_-1 +04" }, { -13, "B_-2" },
        { -1000, "G#-84" }, { 60.09, "C_5 +09" }, { 60.1, "C_5 +10" },
        { std::numeric_limits<double>::quiet_NaN(), "" }, { inf, "" }, { -inf, "" }, { 1.0e300, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteNumberToName (c.note), juce::String (c.name)) << c.note;
}

TEST (Helpers, FrequencyToNoteNumber)
{
    // 440 Hz maps to 57, which is 12 below the MIDI number 69 for the same pitch. 880 Hz is one
    // octave higher, at 69.
    EXPECT_DOUBLE_EQ (frequencyToNoteNumber (440.0), 57.0);
    EXPECT_NEAR (frequencyToNoteNumber (880.0), 69.0, 1e-12);
    EXPECT_NEAR (frequencyToNoteNumber (261.6255653), 48.0, 1e-6);
    // the spectrum readout names f one octave down: 440 Hz reads A_3
    EXPECT_EQ (noteNumberToName (frequencyToNoteNumber (440.0) - 12.0), "A_3");
}

TEST (Helpers, HueTintMatchesTheFrameworkBitForBit)
{
    // The fixed seed makes a failing ARGB value repeatable. ASSERT stops at the first mismatch
    // rather than reporting thousands.
    juce::Random random (42);
    const float hues[] = { 0.0f, 0.1f, 1.0f / 6.0f, 0.33f, 0.5f, 0.66f, 0.8f, 0.999f, 1.0f };
    for (float hue : hues)
    {
        const THUE_TINT tint (hue);
        for (int i = 0; i < 5000; ++i)
        {
            const uint32_t argb = (uint32_t) random.nextInt();
            ASSERT_EQ (tint.apply (argb), juce::Colour (argb).withHue (hue).getARGB()) << std::hex << argb << " hue " << hue;
        }
        // Random values seldom land on zero saturation, so greys with several alphas, including
        // fully transparent, are checked separately.
        for (uint32_t grey : { 0xff000000u, 0x00000000u, 0xff808080u, 0x80ffffffu })
            ASSERT_EQ (tint.apply (grey), juce::Colour (grey).withHue (hue).getARGB());
    }
}
