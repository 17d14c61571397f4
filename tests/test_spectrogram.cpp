// The spectrogram of one analyser: row table, colour maps, image views, the column writer.
#include "analyser_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
uint32_t alphaOf (uint32_t pixel) { return pixel >> 24; }

uint32_t pixelAt (const TSPECTRO_PIXELS& px, int x, int y) { return px.image[(size_t) y * (size_t) px.stride + (size_t) x]; }

// A rig whose spectrogram is shown and usable, with its image at frames x rows.
void showSpectrogram (TANALYSER_RIG& rig, int frames = 64, int rows = 512)
{
    rig.settings.show = 1;
    rig->resizeImages (frames, rows);
    rig->active = 1;
}
}

TEST (Spectrogram, RowTableRunsGeometricallyFromTheTopBin)
{
    struct Case { uint8_t enhanceBass; int rows; float top; float lowest; };
    for (const Case c : { Case { 0, 512, 2048.0f, 2.0f }, Case { 1, 512, 4096.0f, 4.0f }, Case { 0, 4096, 2048.0f, 2.0f } })
    {
        fft_enhance_bass = c.enhanceBass;
        buildSpectroRowTable (c.rows);
        EXPECT_EQ (spectro_row_count, c.rows);
        EXPECT_NEAR (spectro_row_table[0], c.top, c.top * 2e-3);
        const double ratio = std::pow ((double) c.top / c.lowest, 1.0 / c.rows);
        EXPECT_NEAR (spectro_row_table[c.rows - 1], c.lowest * ratio, c.lowest * 2e-3);
        for (int y = 1; y < c.rows; ++y)
            ASSERT_LT (spectro_row_table[y], spectro_row_table[y - 1]) << y;
    }
    buildSpectroRowTable (100000);
    EXPECT_EQ (spectro_row_count, SPECTRO_MAX_ROWS);
}

TEST (Spectrogram, ColourMapsAtTheirEnds)
{
    struct Case { int type; juce::Colour first; juce::Colour last; };
    const Case cases[] = {
        { 0, juce::Colour::fromHSL (0.6f, 1.0f, 0.0f, 1.0f), juce::Colour::fromHSL (0.3f, 1.0f, 0.75f, 1.0f) },
        { 1, juce::Colour::fromHSV (0.8f, 1.0f, 0.0f, 1.0f), juce::Colour::fromHSV (0.05f, 1.0f, 1.0f, 1.0f) },
        { 2, juce::Colour::fromHSL (0.65f, 1.0f, 0.0f, 1.0f), juce::Colour::fromHSL (0.3f, 1.0f, 0.75f, 1.0f) },
        { 3, juce::Colour::fromHSL (0.7f, 1.0f, 0.0f, 1.0f), juce::Colour::fromHSL (1.0f, 1.0f, 0.75f, 1.0f) },
        { 4, juce::Colour::fromHSL (0.45f, 1.0f, 0.0f, 1.0f), juce::Colour::fromHSL (0.3f, 1.0f, 0.75f, 1.0f) },
        { 5, juce::Colours::black, juce::Colours::white },
        { 17, juce::Colour::fromHSL (0.6f, 1.0f, 0.0f, 1.0f), juce::Colour::fromHSL (0.3f, 1.0f, 0.75f, 1.0f) },
    };
    for (const auto& c : cases)
    {
        buildSpectroColorMap (c.type);
        EXPECT_EQ (spectro_gradient.getNumColours(), SPECTRO_STOPS) << c.type;
        EXPECT_EQ (spectroMapColour (0.0f), c.first.getARGB()) << c.type;
        EXPECT_EQ (spectroMapColour (1.0f), c.last.getARGB()) << c.type;
        EXPECT_EQ (spectroMapColour (-3.0f), c.first.getARGB()) << c.type;
        EXPECT_EQ (spectroMapColour (std::nanf ("")), c.first.getARGB()) << c.type;
    }
}

TEST (Spectrogram, GreyscaleAndHeatBetweenStops)
{
    buildSpectroColorMap (5);
    for (int i = 0; i < SPECTRO_STOPS; ++i)
    {
        const auto grey = juce::Colour (spectroMapColour ((float) i / 63.0f));
        EXPECT_EQ (grey.getRed(), grey.getGreen());
        EXPECT_EQ (grey.getGreen(), grey.getBlue());
        EXPECT_NEAR (grey.getRed(), 255.0 * i / 63.0, 1.0) << i;
    }
    const auto middle = juce::Colour (spectroMapColour (0.5f));
    EXPECT_NEAR (middle.getRed(), 127.5, 1.0);

    // "heat" wraps its hue from 0.6 through 1.0 round to 0.3 while getting lighter.
    buildSpectroColorMap (0);
    const auto atQuarter = juce::Colour (spectroMapColour (21.0f / 63.0f));
    const auto expected = juce::Colour::fromHSL (0.6f + 0.7f * 21.0f / 63.0f, 1.0f, 0.75f * 21.0f / 63.0f, 1.0f);
    EXPECT_EQ (atQuarter.getARGB(), expected.getARGB());
    const auto between = juce::Colour (spectroMapColour (21.5f / 63.0f));
    const auto next = juce::Colour::fromHSL (0.6f + 0.7f * 22.0f / 63.0f, 1.0f, 0.75f * 22.0f / 63.0f, 1.0f);
    EXPECT_EQ (between.getARGB(), expected.interpolatedWith (next, 0.5f).getARGB());
}

TEST (Spectrogram, ImageViewsShareTheBacking)
{
    TANALYSER_RIG rig;
    EXPECT_EQ (rig->images[1].getWidth(), 64);
    EXPECT_EQ (rig->images[1].getHeight(), 512);

    rig->active = 1;
    EXPECT_TRUE (rig->resizeImages (16, 512));
    EXPECT_EQ (rig->active, 0);
    EXPECT_FALSE (rig->resizeImages (16, 512));
    EXPECT_EQ (rig->images[1].getWidth(), 16);
    EXPECT_EQ (rig->images[3].getHeight(), 512);
    EXPECT_EQ (rig->pixels.width, 16);
    EXPECT_EQ (rig->pixels.stride, SPECTRO_MAX_FRAMES);

    const juce::Image::BitmapData backing (rig->images[0], juce::Image::BitmapData::readOnly);
    EXPECT_EQ ((void*) rig->pixels.image, (void*) backing.data);

    rig->pixels.image[3 * rig->pixels.stride + 5] = 0x80ff0000u;
    EXPECT_TRUE (rig->resizeImages (40, 1024));
    EXPECT_EQ (pixelAt (rig->pixels, 5, 3), 0x80ff0000u);   // old columns show where they overlap

    EXPECT_TRUE (rig->resizeImages (5000, 9000));
    EXPECT_EQ (rig->pixels.width, SPECTRO_MAX_FRAMES);
    EXPECT_EQ (rig->pixels.height, SPECTRO_MAX_ROWS);
    EXPECT_TRUE (rig->resizeImages (0, -4));
    EXPECT_EQ (rig->pixels.width, 1);
    EXPECT_EQ (rig->pixels.height, 1);
}

TEST (Spectrogram, FramesAndRowsOfTheImage)
{
    struct FramesCase { double sweep; int frameLength; int frames; };
    for (const FramesCase c : { FramesCase { 16384, 1024, 16 }, FramesCase { 100, 1024, 1 }, FramesCase { 716.8, 512, 1 },
                                FramesCase { 819.2, 512, 2 }, FramesCase { 1.0e9, 256, 2048 }, FramesCase { 16384, 0, 1 },
                                FramesCase { std::nan (""), 512, 1 }, FramesCase { -5000, 512, 1 } })
        EXPECT_EQ (spectroFramesForSweep (c.sweep, c.frameLength), c.frames) << c.sweep << " " << c.frameLength;

    struct RowsCase { int exponent; int rows; };
    for (const RowsCase c : { RowsCase { 0, 512 }, RowsCase { 1, 1024 }, RowsCase { 2, 2048 }, RowsCase { 3, 4096 },
                              RowsCase { 4, 4096 }, RowsCase { -1, 512 }, RowsCase { 1000, 4096 }, RowsCase { -1000, 512 } })
        EXPECT_EQ (spectroRowsForExponent (c.exponent), c.rows) << c.exponent;
}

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
    rig->column = 7;
    rig.feedSine (binHz (300));
    rig.frame();

    float highest = 0.0f;
    for (int y = 0; y < rig->pixels.height; ++y)
    {
        const float level = rig->column_levels[y];
        highest = std::max (highest, level);
        const double exact = level > 0 ? juce::jlimit (0.0, 255.0, std::round ((20.0 * std::log10 (level) + 100.0) / 100.0 * 255.0)) : 0.0;
        ASSERT_NEAR ((double) alphaOf (pixelAt (rig->pixels, 7, y)), exact, 1.0) << y;
    }
    EXPECT_NEAR (highest, 0.5f, 0.05f);   // 2m/N of a full-scale sine with Hann
    EXPECT_EQ (alphaOf (pixelAt (rig->pixels, 6, 0)), 0u);
}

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
            const auto colour = juce::Colour (pixelAt (rig->pixels, 0, y) | 0xff000000u);
            if (colour.getBrightness() < 0.3f || colour.getSaturation() < 0.3f)
                continue;
            ++checked;
            ASSERT_NEAR (colour.getHue(), 0.33f, 0.02f) << map << " " << y;
        }
        if (map == 5)
            EXPECT_EQ (checked, 0);
        else
            EXPECT_GT (checked, 0) << map;
    }
}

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
        uint32_t alphas[16] = {};
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 512; ++y)
                alphas[x] += alphaOf (pixelAt (rig->pixels, x, y));
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ (alphas[x] > 0, x == c.written) << x;

        if (c.written == 15)
        {
            rig.feedSilence();
            rig.frame();
            EXPECT_GT (alphaOf (pixelAt (rig->pixels, 14, 100)) + alphaOf (pixelAt (rig->pixels, 14, 200)), 0u);
            for (int y = 0; y < 512; ++y)
                ASSERT_EQ (alphaOf (pixelAt (rig->pixels, 15, y)), 0u);
        }
    }
}

TEST (Spectrogram, ColumnBeyondTheWidthWritesNothing)
{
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
    rig->clearImage();
    EXPECT_EQ (pixelAt (rig->pixels, 2, 3), 0u);
    EXPECT_EQ (pixelAt (rig->pixels, 100, 3), 0xff00ff00u);
}
