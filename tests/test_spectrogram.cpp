// The spectrogram of one analyser: row table, colour maps, image views, the column writer.
#include "analyser_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Pixels are packed ARGB with alpha in the top eight bits, so the shift alone leaves alpha as
// 0..255 and no mask is needed.
uint32_t alphaOf (uint32_t pixel) { return pixel >> 24; }

// stride counts 32-bit pixels per line, not bytes. Both indices become size_t before the multiply,
// so y * stride is never formed in int.
uint32_t pixelAt (const TSPECTRO_PIXELS& px, int x, int y) { return px.image[(size_t) y * (size_t) px.stride + (size_t) x]; }

// A rig whose spectrogram is shown and usable, with its image at frames x rows.
void showSpectrogram (TANALYSER_RIG& rig, int frames = 64, int rows = 512)
{
    rig.settings.show = 1;
    // resizeImages resets active to 0 (see ImageViewsShareTheBacking). That is why active is set
    // after the resize; in the other order the writer would skip the column.
    rig->resizeImages (frames, rows);
    rig->active = 1;
}
}

// Each row's bin frequency is expected to fall by one fixed ratio from the top bin. With 512 rows
// from 2048 down to 2.0 the ratio is 1024^(1/512) = 2^(10/512) ≈ 1.0136, so the last row sits one
// step above the lowest bin, at about 2.027.
TEST (Spectrogram, RowTableRunsGeometricallyFromTheTopBin)
{
    struct Case { uint8_t enhanceBass; int rows; float top; float lowest; };
    // Enhance Bass doubles both ends here (4096 and 4.0 against 2048 and 2.0). The third case
    // checks that 4096 rows keep the same ends as 512 rows.
    for (const Case c : { Case { 0, 512, 2048.0f, 2.0f }, Case { 1, 512, 4096.0f, 4.0f }, Case { 0, 4096, 2048.0f, 2.0f } })
    {
        // fft_enhance_bass is a global that buildSpectroRowTable reads, so it is set before each
        // build; the last case sets it back to 0.
        fft_enhance_bass = c.enhanceBass;
        buildSpectroRowTable (c.rows);
        EXPECT_EQ (spectro_row_count, c.rows);
        // Both tolerances are relative: 0.2% of the expected frequency.
        EXPECT_NEAR (spectro_row_table[0], c.top, c.top * 2e-3);
        const double ratio = std::pow ((double) c.top / c.lowest, 1.0 / c.rows);
        EXPECT_NEAR (spectro_row_table[c.rows - 1], c.lowest * ratio, c.lowest * 2e-3);
        // The frequency must fall strictly at every row; ASSERT stops at the first row that breaks
        // this and reports its index.
        for (int y = 1; y < c.rows; ++y)
            ASSERT_LT (spectro_row_table[y], spectro_row_table[y - 1]) << y;
    }
    // An oversized request is clamped to SPECTRO_MAX_ROWS rather than refused.
    buildSpectroRowTable (100000);
    EXPECT_EQ (spectro_row_count, SPECTRO_MAX_ROWS);
}

// The reference lambdas restate each map's stop formula. Heat's hue runs from 0.6 to 1.3 and the
// floor wraps it back into 0..1, so a = 1 lands on hue 0.3.
TEST (Spectrogram, ColourMapsAtTheirEnds)
{
    // Each map's formula at a = 0 and a = 1, as the stop colours are made.
    auto heat = [] (float a) { const float h = juce::jlimit (0.6f, 1.3f, 0.6f + 0.7f * a); return juce::Colour::fromHSL (h - std::floor (h), 1.0f, 0.75f * a, 1.0f); };
    // hueMax uses HSV with value a, so a = 0 is black whatever the hue; the hue itself falls from
    // 0.8 to 0.05.
    auto hueMax = [] (float a) { return juce::Colour::fromHSV (juce::jlimit (0.05f, 0.8f, 0.8f - 0.75f * a), 1.0f, a, 1.0f); };
    auto ocean = [] (float a) { return juce::Colour::fromHSL (juce::jlimit (0.3f, 0.65f, 0.65f - 0.35f * a), 1.0f, 0.75f * a, 1.0f); };
    auto pinky = [] (float a) { return juce::Colour::fromHSL (juce::jlimit (0.7f, 1.0f, 0.7f + 0.3f * a), 1.0f, 0.75f * a, 1.0f); };
    auto matrix = [] (float a) { return juce::Colour::fromHSL (juce::jlimit (0.3f, 0.45f, 0.45f - 0.15f * a), 1.0f, 0.75f * a, 1.0f); };
    // Zero saturation makes the hue irrelevant, which leaves a grey of value a.
    auto grey = [] (float a) { return juce::Colour::fromHSV (0.0f, 0.0f, a, 1.0f); };

    struct Case { int type; std::function<juce::Colour (float)> stop; };
    // Types 17 and -1 lie outside 0..5 and are expected to build the heat map.
    const Case cases[] = { { 0, heat }, { 1, hueMax }, { 2, ocean }, { 3, pinky }, { 4, matrix }, { 5, grey }, { 17, heat }, { -1, heat } };
    for (const auto& c : cases)
    {
        // Each case rebuilds the shared gradient and stop table, replacing the previous case's
        // map.
        buildSpectroColorMap (c.type);
        EXPECT_EQ (spectro_gradient.getNumColours(), SPECTRO_STOPS) << c.type;
        EXPECT_EQ (spectroMapColour (0.0f), c.stop (0.0f).getARGB()) << c.type;
        EXPECT_EQ (spectroMapColour (1.0f), c.stop (1.0f).getARGB()) << c.type;
        // Input above 1 clamps to the top stop. Input below 0 and NaN both fall to the bottom
        // stop.
        EXPECT_EQ (spectroMapColour (5.0f), c.stop (1.0f).getARGB()) << c.type;
        EXPECT_EQ (spectroMapColour (-3.0f), c.stop (0.0f).getARGB()) << c.type;
        EXPECT_EQ (spectroMapColour (std::nanf ("")), c.stop (0.0f).getARGB()) << c.type;
        // Stop i is compared with the formula at a = i / 63 exactly, not within a tolerance.
        for (int i = 0; i < SPECTRO_STOPS; ++i)
            ASSERT_EQ (spectro_stop_argb[i], c.stop ((float) i / 63.0f).getARGB()) << c.type << " " << i;
    }
    // "heat" runs from blue through magenta and red round to green, "greyscale" black to white.
    EXPECT_EQ (juce::Colour (spectroMapColour (1.0f)).getHue(), juce::Colour::fromHSL (0.3f, 1.0f, 0.75f, 1.0f).getHue());
    // The last map built is type -1, which is the heat map. Its lightness 0.75 * a is zero at a =
    // 0, so the bottom of the map is opaque black.
    EXPECT_EQ (spectroMapColour (0.0f), 0xff000000u);
}

// For each v the reference walks down to the last stop at or below v, then blends toward the next
// stop by (v - from) / (to - from). For v = 0.5 that is stop 31 (at 31/63) with fraction 0.5.
// Equality is exact, so the writer's lookup must round just as interpolatedWith does.
TEST (Spectrogram, MapColourIsTheGradientWalk)
{
    // The writer's lookup against the plain walk down the stops with interpolatedWith.
    for (const int type : { 0, 3, 5 })
    {
        buildSpectroColorMap (type);
        // v runs over (0, 1]; v = 1.0 matches the last stop, which has no successor.
        for (int i = 1; i <= 2000; ++i)
        {
            const float v = (float) i / 2000.0f;
            int k = spectro_gradient.getNumColours() - 1;
            while (k > 0 && spectro_gradient.getColourPosition (k) > v)
                --k;
            juce::Colour expected = spectro_gradient.getColour (k);
            // Only the last stop skips the blend.
            if (k < spectro_gradient.getNumColours() - 1)
            {
                const auto from = (float) spectro_gradient.getColourPosition (k);
                const auto to = (float) spectro_gradient.getColourPosition (k + 1);
                expected = expected.interpolatedWith (spectro_gradient.getColour (k + 1), (v - from) / (to - from));
            }
            ASSERT_EQ (spectroMapColour (v), expected.getARGB()) << type << " " << v;
        }
    }
}

TEST (Spectrogram, GreyscaleAndHeatBetweenStops)
{
    buildSpectroColorMap (5);
    for (int i = 0; i < SPECTRO_STOPS; ++i)
    {
        // At each stop the three grey channels are equal and rise linearly from 0 to 255, within
        // one step of rounding.
        const auto grey = juce::Colour (spectroMapColour ((float) i / 63.0f));
        EXPECT_EQ (grey.getRed(), grey.getGreen());
        EXPECT_EQ (grey.getGreen(), grey.getBlue());
        EXPECT_NEAR (grey.getRed(), 255.0 * i / 63.0, 1.0) << i;
    }
    // 0.5 lies midway between stops 31 and 32 (about 125.5 and 129.5), so the blend gives 127.5
    // within one.
    const auto middle = juce::Colour (spectroMapColour (0.5f));
    EXPECT_NEAR (middle.getRed(), 127.5, 1.0);

    // "heat" wraps its hue from 0.6 through 1.0 round to 0.3 while getting lighter.
    buildSpectroColorMap (0);
    // 21/63 is exactly stop 21 (a = 1/3, hue about 0.833), so the map's colour must equal the
    // formula with no blending.
    const auto atQuarter = juce::Colour (spectroMapColour (21.0f / 63.0f));
    const auto expected = juce::Colour::fromHSL (0.6f + 0.7f * 21.0f / 63.0f, 1.0f, 0.75f * 21.0f / 63.0f, 1.0f);
    EXPECT_EQ (atQuarter.getARGB(), expected.getARGB());
    // 21.5/63 is halfway from stop 21 to stop 22, so the pixel must be the two stop colours
    // blended at 0.5.
    const auto between = juce::Colour (spectroMapColour (21.5f / 63.0f));
    const auto next = juce::Colour::fromHSL (0.6f + 0.7f * 22.0f / 63.0f, 1.0f, 0.75f * 22.0f / 63.0f, 1.0f);
    EXPECT_EQ (between.getARGB(), expected.interpolatedWith (next, 0.5f).getARGB());
}

TEST (Spectrogram, ImageViewsShareTheBacking)
{
    TANALYSER_RIG rig;
    // A fresh rig's views start at 64 x 512.
    EXPECT_EQ (rig->images[1].getWidth(), 64);
    EXPECT_EQ (rig->images[1].getHeight(), 512);

    rig->active = 1;
    // resizeImages returns true when the size changes and clears active when it does. Repeating
    // the same size returns false.
    EXPECT_TRUE (rig->resizeImages (16, 512));
    EXPECT_EQ (rig->active, 0);
    EXPECT_FALSE (rig->resizeImages (16, 512));
    EXPECT_EQ (rig->images[1].getWidth(), 16);
    EXPECT_EQ (rig->images[3].getHeight(), 512);
    EXPECT_EQ (rig->pixels.width, 16);

    // View [1] is the backing's top-left corner, line for line (lines are padded past 2048).
    const juce::Image::BitmapData backing (rig->images[0], juce::Image::BitmapData::readOnly);
    // images[0] is the backing at the maximum size; the other views are windows onto it.
    EXPECT_EQ (rig->images[0].getWidth(), SPECTRO_MAX_FRAMES);
    EXPECT_EQ (rig->images[0].getHeight(), SPECTRO_MAX_ROWS);
    // pixels.image points straight into the backing's data. lineStride counts bytes, while stride
    // counts 4-byte pixels.
    EXPECT_EQ ((void*) rig->pixels.image, (void*) backing.data);
    EXPECT_EQ (rig->pixels.stride * 4, backing.lineStride);
    // Each line is wider than the maximum frame count, so a view steps by the backing's line, not
    // by its own width.
    EXPECT_GT (rig->pixels.stride, SPECTRO_MAX_FRAMES);

    // The pixel is written through the raw pointer and the view is then grown. This shows the
    // resize neither moves nor clears pixels where the old and new views overlap.
    rig->pixels.image[3 * rig->pixels.stride + 5] = 0x80ff0000u;
    EXPECT_TRUE (rig->resizeImages (40, 1024));
    EXPECT_EQ (pixelAt (rig->pixels, 5, 3), 0x80ff0000u);   // old columns show where they overlap

    // Requests above the maxima clamp to them; zero and negative sizes clamp to 1 x 1.
    EXPECT_TRUE (rig->resizeImages (5000, 9000));
    EXPECT_EQ (rig->pixels.width, SPECTRO_MAX_FRAMES);
    EXPECT_EQ (rig->pixels.height, SPECTRO_MAX_ROWS);
    EXPECT_TRUE (rig->resizeImages (0, -4));
    EXPECT_EQ (rig->pixels.width, 1);
    EXPECT_EQ (rig->pixels.height, 1);
}

// Frames are sweep / frameLength rounded to nearest, at least 1 and capped at 2048. So 716.8 / 512
// = 1.4 gives 1 while 819.2 / 512 = 1.6 gives 2. A zero frame length, NaN and negative sweeps all
// give 1.
TEST (Spectrogram, FramesAndRowsOfTheImage)
{
    struct FramesCase { double sweep; int frameLength; int frames; };
    for (const FramesCase c : { FramesCase { 16384, 1024, 16 }, FramesCase { 100, 1024, 1 }, FramesCase { 716.8, 512, 1 },
                                FramesCase { 819.2, 512, 2 }, FramesCase { 1.0e9, 256, 2048 }, FramesCase { 16384, 0, 1 },
                                FramesCase { std::nan (""), 512, 1 }, FramesCase { -5000, 512, 1 } })
        EXPECT_EQ (spectroFramesForSweep (c.sweep, c.frameLength), c.frames) << c.sweep << " " << c.frameLength;

    // Rows are 512 doubled per exponent step, with the exponent held to 0..3. So 4 and 1000 give
    // 4096, and any negative exponent gives 512.
    struct RowsCase { int exponent; int rows; };
    for (const RowsCase c : { RowsCase { 0, 512 }, RowsCase { 1, 1024 }, RowsCase { 2, 2048 }, RowsCase { 3, 4096 },
                              RowsCase { 4, 4096 }, RowsCase { -1, 512 }, RowsCase { 1000, 4096 }, RowsCase { -1000, 512 } })
        EXPECT_EQ (spectroRowsForExponent (c.exponent), c.rows) << c.exponent;
}

// With map 1 the first stop is black (HSV value 0), and a silent column takes that stop's RGB with
// alpha 0. The white pixel planted at (0, 0) proves the writer overwrites rather than blends. The
// column buffer must hold the same value at every row.
TEST (Spectrogram, SilentColumnIsTransparentFirstStop)
{
    TANALYSER_RIG rig;
    buildSpectroColorMap (1);
    showSpectrogram (rig);
    rig->pixels.image[0] = 0xffffffffu;
    rig.feedSilence();
    rig.frame();
    const uint32_t expected = spectro_stop_argb[0] & 0x00ffffffu;
    for (int y = 0; y < rig->pixels.height; ++y)
    {
        ASSERT_EQ (rig->pixels.column[y * rig->pixels.column_stride], expected) << y;
        ASSERT_EQ (pixelAt (rig->pixels, 0, y), expected) << y;
    }
}

TEST (Spectrogram, AlphaFollowsTheLevelInDb)
{
    TANALYSER_RIG rig;
    showSpectrogram (rig);
    // Column 7 is chosen so that column 6 can show it was left alone.
    rig->column = 7;
    // A sine on the bin that a row of the table reads nearly exactly.
    int row = 100;
    for (int y = 100; y < 400; ++y)
    {
        const float f = spectro_row_table[y];
        if (std::abs (f - std::round (f)) < std::abs (spectro_row_table[row] - std::round (spectro_row_table[row])))
            row = y;
    }
    rig.feedSine (binHz (std::round (spectro_row_table[row])));
    rig.frame();

    float highest = 0.0f;
    for (int y = 0; y < rig->pixels.height; ++y)
    {
        const float level = rig->column_levels[y];
        highest = std::max (highest, level);
        // Alpha maps -100..0 dB linearly onto 0..255, rounded and clamped; a zero level gives 0.
        // For example, level 0.5 is -6.02 dB, and (93.98 / 100) * 255 = 239.6, which rounds to the
        // 240 checked below.
        const double exact = level > 0 ? juce::jlimit (0.0, 255.0, std::round ((20.0 * std::log10 (level) + 100.0) / 100.0 * 255.0)) : 0.0;
        ASSERT_NEAR ((double) alphaOf (pixelAt (rig->pixels, 7, y)), exact, 1.0) << y;
    }
    EXPECT_NEAR (highest, 0.5f, 0.02f);   // 2m/N of a full-scale sine with Hann
    EXPECT_NEAR (rig->column_levels[row], 0.5f, 0.02f);
    EXPECT_NEAR ((double) alphaOf (pixelAt (rig->pixels, 7, row)), 240.0, 1.0);   // -6 dB
    // Column 6 was never written, so its pixel stays transparent.
    EXPECT_EQ (alphaOf (pixelAt (rig->pixels, 6, 0)), 0u);
}

// Each map gets a fresh rig. The frame's third argument, 0.33, is the hue the lit pixels are
// expected to carry.
TEST (Spectrogram, TintTakesTheSoundsHueExceptOnGrey)
{
    for (const int map : { 0, 1, 2, 3, 4, 5 })
    {
        TANALYSER_RIG rig;
        buildSpectroColorMap (map);
        showSpectrogram (rig);
        rig.feedSine (binHz (300));
        rig.frame (false, false, 0.33f);
        int checked = 0;
        for (int y = 0; y < rig->pixels.height; ++y)
        {
            // Alpha carries the level, so it is forced opaque before reading HSV. Dark or
            // unsaturated pixels are skipped because their hue is not meaningful.
            const auto colour = juce::Colour (pixelAt (rig->pixels, 0, y) | 0xff000000u);
            if (colour.getBrightness() < 0.3f || colour.getSaturation() < 0.3f)
                continue;
            ++checked;
            ASSERT_NEAR (colour.getHue(), 0.33f, 0.02f) << map << " " << y;
        }
        // On the grey map (5) no pixel passes the saturation filter, so none is tinted. Every
        // other map must show at least one tinted pixel.
        if (map == 5)
            EXPECT_EQ (checked, 0);
        else
            EXPECT_GT (checked, 0) << map;
    }
}

// Only scroll without realtime or merging writes at the right edge (column 15 of 16). The other
// three cases write at rig->column, which is 4.
TEST (Spectrogram, ScrollWritesAtTheRightEdgeOtherwiseAtTheColumn)
{
    struct Case { uint8_t scroll, realtime, merging; int written; };
    for (const Case c : { Case { 1, 0, 0, 15 }, Case { 1, 1, 0, 4 }, Case { 1, 0, 1, 4 }, Case { 0, 0, 0, 4 } })
    {
        TANALYSER_RIG rig;
        showSpectrogram (rig, 16, 512);
        rig.settings.scroll = c.scroll;
        rig.settings.realtime = c.realtime;
        rig.settings.merging = c.merging;
        rig->column = 4;
        rig.feedSine (binHz (300));
        rig.frame();
        // Alpha is summed per column, and the written column must be the only one with any.
        uint32_t alphas[16] = {};
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 512; ++y)
                alphas[x] += alphaOf (pixelAt (rig->pixels, x, y));
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ (alphas[x] > 0, x == c.written) << x;

        // After a silent frame, column 14 holds exactly what column 15 held, and column 15 is
        // transparent again because silence writes alpha 0.
        if (c.written == 15)
        {
            // The next column pushes this one a pixel left.
            rig.feedSilence();
            rig.frame();
            uint32_t moved = 0;
            for (int y = 0; y < 512; ++y)
            {
                moved += alphaOf (pixelAt (rig->pixels, 14, y));
                ASSERT_EQ (alphaOf (pixelAt (rig->pixels, 15, y)), 0u);
            }
            EXPECT_EQ (moved, alphas[15]);
        }
    }
}

TEST (Spectrogram, ColumnBeyondTheWidthWritesNothing)
{
    // 16 and 2000 lie past a 16-wide view and -1 lies before it. Row 300 is checked across the
    // whole backing line, so nothing may leak outside the view either.
    for (const int column : { 16, 2000, -1 })
    {
        TANALYSER_RIG rig;
        showSpectrogram (rig, 16, 512);
        rig->column = column;
        rig.feedSine (binHz (300));
        rig.frame();
        for (int x = 0; x < SPECTRO_MAX_FRAMES; x += 1)
            ASSERT_EQ (pixelAt (rig->pixels, x, 300), 0u) << column << " " << x;
    }
}

TEST (Spectrogram, InactiveAnalyserWritesNoColumn)
{
    TANALYSER_RIG rig;
    showSpectrogram (rig);
    // Clearing active after showSpectrogram set it leaves this flag as the only difference from a
    // rig that writes.
    rig->active = 0;
    rig.feedSine (binHz (300));
    rig.frame();
    for (int y = 0; y < 512; ++y)
        ASSERT_EQ (pixelAt (rig->pixels, 0, y), 0u);
}

TEST (Spectrogram, EnhanceBassRowsStayWithinTheBins)
{
    // With Enhance Bass the top rows reach bin N; every lookup is held to the last bin.
    for (const int order : { 10, 15 })
    {
        TANALYSER_RIG rig;
        // Orders 10 and 15 are tried. The row table is rebuilt after Enhance Bass is turned on, so
        // its top row reaches bin N. A sine two bins below the half size must light the top row
        // strongly, and every row's value and level must stay finite.
        rig->reconfigure (order);
        rig->clear();
        fft_enhance_bass = 1;
        buildSpectroRowTable (4096);
        showSpectrogram (rig, 8, 4096);
        rig.feedSine (binHz (fft_half_size - 2));
        rig.frame();
        for (int y = 0; y < 4096; ++y)
            ASSERT_TRUE (std::isfinite (rig->column_values[y]) && std::isfinite (rig->column_levels[y])) << y;
        EXPECT_GT (alphaOf (pixelAt (rig->pixels, 0, 0)), 150u);
    }
}

TEST (Spectrogram, ClearImageTouchesOnlyTheView)
{
    TANALYSER_RIG rig;
    showSpectrogram (rig, 16, 512);
    rig->pixels.image[3 * rig->pixels.stride + 2] = 0xff00ff00u;
    rig->pixels.image[3 * rig->pixels.stride + 100] = 0xff00ff00u;   // outside the view
    // clearImage zeroes only the view's 16 columns. x = 100 is on the same backing line but
    // outside the view, so it keeps its colour.
    rig->clearImage();
    EXPECT_EQ (pixelAt (rig->pixels, 2, 3), 0u);
    EXPECT_EQ (pixelAt (rig->pixels, 100, 3), 0xff00ff00u);
}

TEST (Spectrogram, ColumnPixelsAreTheRuleAtEveryRow)
{
    // The writer works on several rows at once; every pixel is still the one-row rule:
    // alpha from the level in dB, colour of the map at the row's colour position.
    for (const int map : { 0, 2, 5 })
    {
        TANALYSER_RIG rig;
        buildSpectroColorMap (map);
        showSpectrogram (rig, 16, 1024);
        // The fixed seed keeps the noise, and with it the expected pixels, the same on every run.
        juce::Random random (3);
        // A sine plus a little noise leaves a nonzero level at most rows, so both the alpha and
        // the colour paths are exercised.
        rig.feed (fft_size, [&] (int i) { return (float) std::sin (i * 0.37) * 0.5f + random.nextFloat() * 0.01f; });
        rig.frame();
        for (int y = 0; y < rig->pixels.height; ++y)
        {
            const float level = rig->column_levels[y];
            // This uses the same fastLog2 and log2ToDb as the writer's level-to-alpha rule, so the
            // comparison can be exact, unlike the ±1 log10 check above.
            const uint32_t alpha = level > 0.0f ? (uint32_t) juce::jlimit (0, 255, juce::roundToInt ((log2ToDb (fastLog2 (level)) + 100.0f) * 0.01f * 255.0f)) : 0u;
            // Alpha goes in the top byte, and the map's RGB at the row's colour position fills the
            // rest.
            const uint32_t expected = (alpha << 24) | (spectroMapColour (rig->column_values[y]) & 0x00ffffffu);
            ASSERT_EQ (pixelAt (rig->pixels, 0, y), expected) << map << " " << y;
        }
    }
}
