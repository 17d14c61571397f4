// The spectrum layer painted headless: curves and bars at their computed places, the bin-grid
// flash, the collision band, the spectrogram in its four orientations, the stack lanes, the
// repaint band of new columns, and the faults it must not have (empty zooms, settings out of
// range, no lanes, tables too small, reading while a rebuild runs).
#include <gtest/gtest.h>

#include "engine/spectrum_analyser.h"
#include "tests/fft_layer_fixture.h"
#include "views/spectro_draw.h"

#include <cmath>

namespace
{
    bool isGreen (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60; }
    bool notBlack (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue() > 30; }
    bool isBand (juce::Colour c) { return c.getRed() > 100 && c.getBlue() < 40 && c.getRed() > c.getBlue() + 60; }
}

TEST (SpectrumLayer, CurveAtTheComputedHeight)
{
    struct Case { const char* name; float level; int height; uint8_t smooth; };
    const Case cases[] = {
        { "half", 0.5f, 400, 0 },
        { "three quarters", 0.75f, 400, 0 },
        { "smoothed", 0.5f, 400, 1 },
    };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (0, 800, c.height);
        fft_use_smooth = c.smooth;
        TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, c.level);
        const auto image = rig.render();
        const int y = (int) std::round (c.height - c.level * c.height);
        for (int x : { 200, 400, 600 })
        {
            EXPECT_GT (countPixels (image, { x, y - 2, 1, 4 }, isBright), 0) << c.name << " x " << x;
            EXPECT_EQ (countPixels (image, { x, 0, 1, y - 6 }, isBright), 0) << c.name << " x " << x;
        }
    }
}

TEST (SmoothRounded, CurveCornersRoundedSmoothedOrNot)
{
    // Rounding turns the corners between the curve's lines into quadratic pieces.
    const auto rounded = [] (const juce::Path& path)
    {
        int quadratics = 0;
        for (juce::Path::Iterator it (path); it.next();)
            quadratics += it.elementType == juce::Path::Iterator::quadraticTo ? 1 : 0;
        return quadratics;
    };
    struct Case { const char* name; uint8_t smooth; uint8_t optimize; };
    const Case cases[] = {
        { "optimize redux", 0, 1 },
        { "minimum and maximum per pixel", 0, 0 },
        { "smoothed", 1, 1 },
    };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (0, 800, 400);
        fft_use_smooth = c.smooth;
        rig.s.fft.optimize_redux = c.optimize;
        auto& sum = rig.s.fft.sum_analyser;
        TFFT_RIG::fillLevels (sum, 0.5f);
        rig.render();
        EXPECT_GT (rounded (sum.curve_paths[0]), 2) << c.name;
    }
    fft_use_smooth = 0;
}

TEST (SpectrumLayer, BarWidthsAndColours)
{
    TFFT_RIG rig (0, 800, 400);
    fft_use_bars = 1;
    fft_bar_count = 8;
    fft_colour_per_bar = 0;
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    rig.s.fft.sum_analyser.active = 1;
    const auto image = rig.render();
    // Bars of 100 pixels filled from y 200 down, outlined at their edges.
    EXPECT_TRUE (isGreen (image.getPixelAt (50, 300)));
    EXPECT_FALSE (isGreen (image.getPixelAt (50, 190)));
    for (int b = 1; b < 8; ++b)
    {
        EXPECT_NE (image.getPixelAt (100 * b, 300), image.getPixelAt (100 * b + 50, 300)) << b;
        EXPECT_NE (image.getPixelAt (100 * b - 1, 300), image.getPixelAt (100 * b + 50, 300)) << b;
        EXPECT_EQ (image.getPixelAt (100 * b + 20, 300), image.getPixelAt (100 * b + 50, 300)) << b;
    }
    // No bars on an inactive analyser.
    rig.s.fft.sum_analyser.active = 0;
    EXPECT_FALSE (isGreen (rig.render().getPixelAt (50, 300)));
}

TEST (SpectrumLayer, PerBarColourFormula)
{
    const juce::Colour fill = juce::Colour::fromHSL (0.3f, 0.8f, 0.5f, 0.4f);
    struct Case { float average; float mix; };
    const Case cases[] = { { 0.0f, 1.0f }, { 0.5f, 1.0f }, { 1.0f, 1.0f }, { 0.5f, 0.5f }, { 0.5f, 0.0f } };
    for (const auto& c : cases)
    {
        const float dB = -60.0f + 60.0f * c.average;
        const float base = juce::jlimit (0.1f, 1.0f, (dB + 120.0f) * 0.9f / 120.0f + 0.1f);
        const float L = base * base * base;
        const float A = juce::jlimit (0.0f, 1.0f, L + 0.4f * 255.0f / 255.0f);
        const auto target = juce::Colour::fromHSL (fill.getHue(), fill.getSaturationHSL(), L, A);
        EXPECT_EQ (barColour (fill, c.mix, c.average, -60.0f, 0.0f), fill.interpolatedWith (target, c.mix))
            << c.average << " " << c.mix;
    }
    // -120 dB: the darkest bar, L = 0.1^3.
    const auto darkest = barColour (fill, 1.0f, 0.0f, -120.0f, 0.0f);
    EXPECT_NEAR (darkest.getLightness(), 0.001f, 0.01f);
}

TEST (SpectrumLayer, BinGridFlashFullThenFading)
{
    struct Case { double ms; float strength; };
    const Case cases[] = { { 0, 1.0f }, { 500, 1.0f }, { 750, 0.5f }, { 1000, 0.0f }, { 1500, 0.0f }, { -10, 1.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (binFlashStrength (c.ms), c.strength) << c.ms;

    TFFT_RIG rig (0, 800, 400);
    rig.s.fft.fill = 0;
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    // The flash lines run from 4 pixels under the curve to the bottom, at the low bins
    // (clear of the curve's rise at the left edge).
    const juce::Rectangle<int> below (10, 260, 390, 130);
    EXPECT_EQ (countPixels (rig.render(), below, notBlack), 0);

    armBinGridFlash();
    EXPECT_GT (countPixels (rig.render(), below, notBlack), 0);
    EXPECT_EQ (fft_bin_flash, 1);

    // Never in bar mode.
    fft_use_bars = 1;
    rig.s.fft.sum_analyser.active = 0;
    EXPECT_EQ (countPixels (rig.render(), below, notBlack), 0);
    fft_use_bars = 0;

    // Gone once 1000 ms have passed.
    fft_bin_flash_start_ms = fftFlashClockMs() - 1200;
    EXPECT_EQ (countPixels (rig.render(), below, notBlack), 0);
    EXPECT_EQ (fft_bin_flash, 0);
}

TEST (SpectrumLayer, CollisionBandNeedsTwoPositions)
{
    TFFT_RIG rig (1, 800, 400);
    rig.s.show_collisions = 1;
    rig.s.fft.stroke = 0;
    for (int p = 0; p < 2; ++p)
    {
        rig.s.dsp.envelopes[p].value = 1.0f;
        for (int i = 0; i < FFT_BUFFER_LENGTH; ++i)
            rig.s.fft.analysers[p].spectrum[0][i] = 2048.0f;
    }
    rig.enable (0);
    const juce::Rectangle<int> all (0, 0, 800, 400);
    EXPECT_EQ (countPixels (rig.render(), all, isBand), 0);

    rig.enable (1);
    const auto two = rig.render();
    EXPECT_GT (countPixels (two, { 700, 100, 50, 200 }, isBand), 0);

    // Enhance Bass reads the half-rate magnitude 2i: only bins below N/4 have one.
    fft_enhance_bass = 1;
    const auto axis = TFFT_AXIS::current ({ 0, 0, 800, 400 });
    const int edge = (int) std::ceil (axis.binToX ((float) (fft_size / 4)));
    const auto enhanced = rig.render();
    EXPECT_GT (countPixels (enhanced, { 0, 100, edge - 2, 200 }, isBand), 0);
    EXPECT_EQ (countPixels (enhanced, { edge + 2, 100, 800 - edge - 2, 200 }, isBand), 0);
}

TEST (SpectrumLayer, OpaqueSpectrogramHidesTheCurves)
{
    struct Case { float alpha; bool curves; };
    const Case cases[] = { { 1.0f, false }, { 0.99f, true }, { 0.0f, true } };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (0, 800, 400);
        auto& sum = rig.s.fft.sum_analyser;
        TFFT_RIG::fillLevels (sum, 0.5f);
        rig.sizeSpectrogram (sum, 16, 512);
        rig.s.fft.spectro.show = 1;
        rig.s.fft.spectro.alpha = c.alpha;
        sum.curve_paths[0].clear();
        const auto image = rig.render();
        EXPECT_EQ (! sum.curve_paths[0].isEmpty(), c.curves) << c.alpha;
        if (! c.curves)
            EXPECT_EQ (countPixels (image, { 0, 0, 800, 400 }, isBright), 0) << c.alpha;
    }
}

TEST (SpectrumLayer, OrientationsPlaceTheNewestColumn)
{
    // Column 5 of 16 holds the newest frame; its top eighth (the highest frequencies) is lit.
    TFFT_RIG rig (0, 160, 128);
    auto& spectro = rig.spectrogramAlone (16, [] (int x, int y) { return x == 5 && y < 64 ? juce::Colours::white : juce::Colour (0x00000000); });
    rig.s.fft.sum_analyser.column = 6;

    // lit: where the column lands; inner: its middle, clear of the resampling's soft edges.
    struct Case { int orientation; const char* name; juce::Rectangle<int> lit, inner; };
    const Case cases[] = {
        { 0, "Horizontal: time left to right, high at the top",   { 50, 0, 10, 16 },  { 53, 2, 4, 12 } },
        { 1, "H inverted: time right to left",                    { 100, 0, 10, 16 }, { 103, 2, 4, 12 } },
        { 2, "Vertical: time top to bottom, high at the right",   { 140, 40, 20, 8 }, { 142, 43, 16, 2 } },
        { 3, "V inverted: time bottom to top, high at the right", { 140, 80, 20, 8 }, { 142, 83, 16, 2 } },
    };
    for (const auto& c : cases)
    {
        spectro.orientation = c.orientation;
        const auto image = rig.render();
        EXPECT_EQ (countPixels (image, c.inner, isBright), c.inner.getWidth() * c.inner.getHeight()) << c.name;
        EXPECT_EQ (countPixels (image, { 0, 0, 160, 128 }, isBright), countPixels (image, c.lit, isBright)) << c.name;

        // The repaint band for the next column lies next to it, along the time axis.
        const auto span = spectroColumnSpan ({ 0, 0, 160, 128 }, 16, 6, 6, c.orientation);
        const auto expected = c.orientation == 0 ? juce::Rectangle<float> (60, 0, 10, 128)
                            : c.orientation == 1 ? juce::Rectangle<float> (90, 0, 10, 128)
                            : c.orientation == 2 ? juce::Rectangle<float> (0, 48, 160, 8)
                                                 : juce::Rectangle<float> (0, 72, 160, 8);
        EXPECT_EQ (span, expected) << c.name;
    }
}

TEST (SpectrumLayer, StackLanesAndNoEnabledPosition)
{
    TFFT_RIG rig (2, 800, 400);
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    rig.s.view.sum_with_stack = 0;
    // No position enabled, no sum lane: no lanes, nothing drawn, no division by zero.
    TFFT_SOURCE sources[17];
    EXPECT_EQ (rig.layer.collectSources (sources), 0);
    const auto empty = rig.render();
    EXPECT_EQ (countPixels (empty, { 0, 0, 800, 400 }, isBright), 0);

    // Three positions and the sum: lanes of 100, the sum's first.
    for (int p : { 0, 3, 5 })
    {
        rig.enable (p);
        rig.s.skin_main.stroke[p] = 0xFFFFFFFF;
        TFFT_RIG::fillLevels (rig.s.fft.analysers[p], 0.5f);
    }
    rig.s.view.sum_with_stack = 1;
    rig.render();
    EXPECT_EQ (rig.layer.sum_lane, juce::Rectangle<int> (0, 0, 800, 100));
    EXPECT_EQ (rig.s.sum_lane, juce::Rectangle<int> (0, 0, 800, 100));
    EXPECT_EQ (rig.s.slots[0].lane, juce::Rectangle<int> (0, 100, 800, 100));
    EXPECT_EQ (rig.s.slots[3].lane, juce::Rectangle<int> (0, 200, 800, 100));
    EXPECT_EQ (rig.s.slots[5].lane, juce::Rectangle<int> (0, 300, 800, 100));
    EXPECT_EQ (rig.layer.collectSources (sources), 4);
    // Each curve at the middle of its lane.
    const auto image = rig.paintOnly();
    for (int mid : { 50, 150, 250, 350 })
        EXPECT_GT (countPixels (image, { 400, mid - 2, 1, 4 }, isBright), 0) << mid;
}

TEST (SpectrumLayer, ZoomOfNoWidthIsAnEmptyArea)
{
    TFFT_RIG rig (0, 800, 400);
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    rig.s.fft.zoom_fft = 1;
    struct Case { double start, end; };
    const Case cases[] = { { 0.5, 0.5 }, { 0.7, 0.2 }, { 1.0, 1.0 } };
    for (const auto& c : cases)
    {
        rig.zoom.start = c.start;
        rig.zoom.end = c.end;
        rig.zoom.span = c.end - c.start;
        const auto image = rig.render();
        EXPECT_TRUE (rig.s.fft.sum_analyser.curve_paths[0].isEmpty()) << c.start << " " << c.end;
        EXPECT_EQ (countPixels (image, { 0, 100, 800, 200 }, isBright), 0) << c.start << " " << c.end;
    }
    EXPECT_EQ (stretchByRange ({ 0, 0, 800, 400 }, 0.5, 0.5).getWidth(), 0.0f);
    EXPECT_EQ (stretchByRange ({ 0, 0, 800, 400 }, 0.25, 0.75), juce::Rectangle<float> (-400, 0, 1600, 400));

    // A vertical bar of no height: no curves either, and no division by it.
    rig.zoom.start = 0.0;
    rig.zoom.end = 1.0;
    rig.zoom_vertical.start = rig.zoom_vertical.end = 0.3;
    EXPECT_EQ (countPixels (rig.render(), { 0, 0, 800, 400 }, isBright), 0);
}

TEST (SpectrumLayer, DrawingSettingsHeldToTheirRanges)
{
    TFFT_RIG rig (0, 800, 400);
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    rig.s.fft.sum_analyser.active = 1;
    fft_use_bars = 1;
    // Held to 4..255: bars of 200 pixels for the low ones, 255 narrow bars for the huge one.
    for (int32_t count : { 0, -5, 4, 1000000 })
    {
        fft_bar_count = count;
        const auto image = rig.render();
        EXPECT_GT (countPixels (image, { 0, 300, 800, 1 }, isGreen), 400) << count;
        if (count < 255)
        {
            EXPECT_NE (image.getPixelAt (200, 300), image.getPixelAt (300, 300)) << count;
            EXPECT_EQ (image.getPixelAt (250, 300), image.getPixelAt (300, 300)) << count;
        }
    }
    fft_use_bars = 0;
    fft_use_smooth = 1;
    for (float factor : { 0.0f, -1.0f, std::nanf (""), 1e30f, 1.0f })
    {
        fft_smooth_factor = factor;
        const auto image = rig.render();
        EXPECT_GT (countPixels (image, { 400, 196, 1, 8 }, isBright), 0) << factor;
    }
}

TEST (SpectrumLayer, TablesHoldTheEnhanceBassLayout)
{
    EXPECT_EQ (sizeof (fft_bin_x) / sizeof (float), 16896u);
    EXPECT_EQ (sizeof (fft_bin_y) / sizeof (float), 16896u);
    EXPECT_EQ (TSpectrum::layoutLength (32768, true), 16896);

    TFFT_RIG rig (0, 800, 400);
    setFftOrder (rig.s.fft, 15);
    fft_enhance_bass = 1;
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    const auto image = rig.render();
    EXPECT_GT (countPixels (image, { 400, 196, 1, 8 }, isBright), 0);
    // The last entry is the top bin, at the right edge.
    EXPECT_NEAR (fft_bin_x[16895], 800.0f * std::log (16383.0f / fft_lowest_bin) / std::log (16384.0f / fft_lowest_bin), 1.0f);
    EXPECT_EQ (fft_axis_cache, juce::Rectangle<int> (0, 0, 800, 400));
}

TEST (SpectrumLayer, NothingReadWhileTheAnalysersAreRebuilt)
{
    TFFT_RIG rig (0, 800, 400);
    TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.5f);
    rig.render();
    {
        THANDOVER_REBUILD rebuild (fft_handover);
        rig.s.fft.sum_analyser.curve_paths[0].clear();
        const auto image = rig.render();
        EXPECT_TRUE (rig.s.fft.sum_analyser.curve_paths[0].isEmpty());
        EXPECT_EQ (countPixels (image, { 0, 0, 800, 400 }, isBright), 0);
    }
    EXPECT_GT (countPixels (rig.render(), { 400, 196, 1, 8 }, isBright), 0);
}

TEST (SpectrumLayer, AxisRebuiltWhenInvalidated)
{
    TFFT_RIG rig (0, 800, 400);
    rig.render();
    EXPECT_EQ (fft_axis_cache, juce::Rectangle<int> (0, 0, 800, 400));
    const float before = fft_bin_x[100];
    // The prepare step's invalidation, then a new low end: the next frame rebuilds.
    fft_axis_cache = { 0, 0, 2, 2 };
    fft_low_end_index = 4;
    updateLowestBin();
    rig.render();
    EXPECT_EQ (fft_axis_cache, juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_LT (fft_bin_x[100], before);
    // Enhance Bass changed by a restored block, with no invalidation: rebuilt all the same.
    fft_enhance_bass = 1;
    rig.render();
    EXPECT_NEAR (fft_bin_x[100], TFFT_AXIS::current ({ 0, 0, 800, 400 }).binToX (50.0f), 0.01f);
}

TEST (SpectrumLayer, DirtyBandOfNewColumns)
{
    // Spectrogram alone over a "beat" sweep: only the new columns are repainted.
    TFFT_RIG rig (0, 160, 128);
    auto& sum = rig.s.fft.sum_analyser;
    auto& spectro = rig.spectrogramAlone (16, [] (int, int) { return juce::Colour (0x00000000); });
    spectro.alpha = 0.5f;
    rig.s.sync.index = 2;
    const juce::Array<juce::Rectangle<int>> whole { juce::Rectangle<int> (0, 0, 160, 128) };

    sum.column = 3;   // newest column 2
    EXPECT_EQ (rig.layer.updateDirtyRegion(), whole);   // the first frame knows no drawn column
    sum.column = 5;   // columns 3 and 4 are new: pixels 30..50, a pixel of margin each side
    EXPECT_EQ (rig.layer.updateDirtyRegion(), (juce::Array<juce::Rectangle<int>> { juce::Rectangle<int> (29, 0, 22, 128) }));
    sum.column = 6;   // joined with the previous band
    EXPECT_EQ (rig.layer.updateDirtyRegion(), (juce::Array<juce::Rectangle<int>> { juce::Rectangle<int> (29, 0, 32, 128) }));
    sum.column = 6;
    EXPECT_TRUE (rig.layer.updateDirtyRegion().isEmpty());
    sum.column = 2;   // wrapped: the tail, the last band, and columns 0..1 again
    const auto wrapped = rig.layer.updateDirtyRegion();
    EXPECT_TRUE (wrapped.contains (juce::Rectangle<int> (59, 0, 101, 128)));
    EXPECT_TRUE (wrapped.contains (juce::Rectangle<int> (0, 0, 21, 128)));

    // Scrolling, a short sweep, collisions or a redraw request: everything.
    struct Case { const char* name; std::function<void()> set; };
    const Case cases[] = {
        { "scroll", [&] { spectro.scroll = 1; } },
        { "1/8 sweep", [&] { rig.s.sync.index = 1; } },
        { "collisions", [&] { rig.s.show_collisions = 1; } },
        { "redraw", [&] { rig.s.fft.redraw = 1; } },
        { "curves", [&] { spectro.only = 0; } },
    };
    for (const auto& c : cases)
    {
        spectro.scroll = 0;
        spectro.only = 1;
        rig.s.sync.index = 2;
        rig.s.show_collisions = 0;
        rig.layer.updateDirtyRegion();
        sum.column = (sum.column + 1) % 16;
        c.set();
        EXPECT_EQ (rig.layer.updateDirtyRegion(), whole) << c.name;
    }
    EXPECT_EQ (rig.s.fft.redraw, 0);
}

TEST (SpectrumLayer, SpectrogramOpacityIsItsOwn)
{
    // The spectrogram at half opacity over the curves: its pixels above the curve are the
    // same whatever colours the curves were drawn in (a translucent fill used to dim it).
    struct Case { const char* name; uint8_t fill; uint32_t fillColour; };
    const Case cases[] = {
        { "stroke only", 0, 0xFF00FF00 },
        { "opaque fill", 1, 0xFF00FF00 },
        { "translucent fill", 1, 0x4000FF00 },
    };
    juce::Colour first;
    for (const auto& c : cases)
    {
        TFFT_RIG rig (0, 800, 400);
        auto& spectro = rig.spectrogramAlone (16, [] (int, int) { return juce::Colour (0xFFFF0000); });
        spectro.only = 0;
        spectro.alpha = 0.5f;
        TFFT_RIG::fillLevels (rig.s.fft.sum_analyser, 0.2f);
        rig.s.fft.fill = c.fill;
        rig.s.skin_main.colours[COLOUR_SUM_FILL] = c.fillColour;
        const auto pixel = rig.render().getPixelAt (400, 50);
        EXPECT_NEAR (pixel.getRed(), 128, 3) << c.name;
        EXPECT_LT (pixel.getGreen() + pixel.getBlue(), 6) << c.name;
        if (&c == cases)
            first = pixel;
        EXPECT_EQ (pixel.getARGB(), first.getARGB()) << c.name;
    }
}

TEST (SpectroCleared, ClearedImageRepaintedAtOnce)
{
    // Spectrogram alone over a "beat" sweep with the transport stopped (no new column): a
    // clear or a resize repaints the layer whole, and the kept copy of the drawn image
    // follows the cleared image.
    const auto fill = [] (juce::Image& image, juce::Colour colour) { image.clear (image.getBounds(), colour); };
    struct Case { const char* name; int view; std::function<void (TFFT_CONTAINER&)> change; bool cleared; };
    const Case cases[] = {
        { "sum view, its image cleared", 0, [] (TFFT_CONTAINER& f) { f.sum_analyser.clearImage(); }, true },
        { "layers view, the merged image cleared", 1, [] (TFFT_CONTAINER& f) { f.spectro.clearImage(); }, true },
        { "sum view, its image resized", 0, [] (TFFT_CONTAINER& f) { THANDOVER_REBUILD r (fft_handover); f.sum_analyser.resizeImages (16, 1024); f.sum_analyser.active = 1; }, false },
    };
    const juce::Array<juce::Rectangle<int>> whole { juce::Rectangle<int> (0, 0, 160, 128) };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (c.view, 160, 128);
        rig.s.sync.index = 2;
        auto& fft = rig.s.fft;
        rig.spectrogramAlone (16, [] (int, int) { return juce::Colours::white; });
        if (c.view == 1)
        {
            THANDOVER_REBUILD rebuild (fft_handover);
            setSpectroViews (fft.spectro.images, fft.spectro.pixels, 16, 512);
            fill (fft.spectro.images[1], juce::Colours::white);
        }
        fft.sum_analyser.column = 6;
        EXPECT_TRUE (isBright (rig.render().getPixelAt (120, 64))) << c.name;
        EXPECT_TRUE (rig.layer.updateDirtyRegion().isEmpty()) << c.name;   // no new column, nothing to repaint

        c.change (fft);
        EXPECT_EQ (rig.layer.updateDirtyRegion(), whole) << c.name;
        if (c.cleared)
            EXPECT_FALSE (isBright (rig.paintOnly().getPixelAt (120, 64))) << c.name;
        EXPECT_TRUE (rig.layer.updateDirtyRegion().isEmpty()) << c.name;
    }
}

TEST (SpectroCleared, MoreThanASweepRedrawsEveryColumn)
{
    // The layer did not paint for longer than a sweep: every column holds a newer frame,
    // however few columns the write position moved.
    TFFT_RIG rig (0, 160, 128);
    auto& sum = rig.s.fft.sum_analyser;
    rig.spectrogramAlone (16, [] (int, int) { return juce::Colours::white; });
    sum.column = 6;
    rig.render();

    sum.images[1].clear (sum.images[1].getBounds(), juce::Colours::red);   // a lap and two columns later
    sum.column = 8;
    rig.s.dur.sweep_samples = 441.0;   // 10 ms
    juce::Thread::sleep (30);
    const auto image = rig.render();
    for (int x : { 5, 25, 75, 125, 155 })
    {
        const auto pixel = image.getPixelAt (x, 64);
        EXPECT_TRUE (pixel.getRed() > 240 && pixel.getGreen() < 16 && pixel.getBlue() < 16) << x;
    }
}

namespace
{
// One acting frame over a kept screen: the frame tick's repaint region, then a paint
// clipped to it over what the earlier frames left there.
void frameOnto (TFFT_RIG& rig, juce::Image& screen)
{
    juce::RectangleList<int> region;
    for (const auto& r : rig.layer.updateDirtyRegion())
        region.add (r);
    if (region.isEmpty())
        return;
    juce::Graphics g (screen);
    g.reduceClipRegion (region);
    rig.layer.paint (g);
}
}

TEST (SpectroStall, AFrameMoreThanASweepAfterTheLastRepaintsEveryColumn)
{
    // Spectrogram alone over a "beat" sweep, drawn white; a lap and two columns later every
    // column holds red. A frame held longer than the sweep shows the new lap whole; frames
    // on time repaint the band of the new columns (6 and 7: pixels 60..80) alone.
    struct Case { const char* name; double sweep_samples; int held_ms; bool every_column; };
    const Case cases[] = {
        { "held longer than a 10 ms sweep", 441.0, 30, true },
        { "on time within a minute's sweep", 44100.0 * 60.0, 0, false },
    };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (0, 160, 128);
        auto& sum = rig.s.fft.sum_analyser;
        rig.s.sync.index = 2;
        rig.s.dur.sweep_samples = c.sweep_samples;
        rig.spectrogramAlone (16, [] (int, int) { return juce::Colours::white; });
        juce::Image screen (juce::Image::ARGB, 160, 128, true, juce::SoftwareImageType());
        sum.column = 6;
        frameOnto (rig, screen);   // no drawn column known: everything
        frameOnto (rig, screen);   // nothing new

        sum.images[1].clear (sum.images[1].getBounds(), juce::Colours::red);
        sum.column = 8;
        juce::Thread::sleep (c.held_ms);
        frameOnto (rig, screen);
        for (int x : { 5, 25, 65, 75, 125, 155 })
        {
            const auto pixel = screen.getPixelAt (x, 64);
            const bool red = pixel.getRed() > 240 && pixel.getGreen() < 16 && pixel.getBlue() < 16;
            EXPECT_EQ (red, c.every_column || (x >= 60 && x < 80)) << c.name << ", x " << x;
        }
    }
}
