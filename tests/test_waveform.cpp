// The waveform layer rendered headless from traces the capture wrote (or written here
// where a hand-made trace says more): geometry of lines and lanes, the column modes,
// markers, colours and the paint area.
#include <gtest/gtest.h>

#include "engine/interpolation.h"
#include "tests/wave_fixture.h"

#include <cmath>

namespace
{
    // Rows of column x whose pixel passes the test, top to bottom.
    std::vector<int> rowsAt (const juce::Image& image, int x, const std::function<bool (juce::Colour)>& test)
    {
        std::vector<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            if (test (image.getPixelAt (x, y)))
                rows.push_back (y);
        return rows;
    }

    // Sound 0's mid channel alternating 0.8 / 0 at 0.5 samples per pixel, the linear
    // kernel, the sound view, 1000 x 400; `set` adjusts the rest before the paint.
    void renderAlternatingAtHalfASamplePerPixel (TWAVE_RIG& rig, const std::function<void()>& set)
    {
        rig.write (1, 2, 2000, [] (int i) { return i % 2 == 0 ? 0.8f : 0.0f; });
        rig.place (1000, 400, 500.0);
        rig.s.view.setMode (3);
        rig.s.interpolation = 1;
        set();
        rig.render();
    }

    // y of a value in a lane, as the layer maps it.
    float yOf (float v, float scale, int top, int bottom)
    {
        return (float) bottom + (v * scale + 1.0f) * (float) (top - bottom) * 0.5f;
    }
}

TEST (Waveform, FullScaleLinesAtTheComputedRows)
{
    struct Case { const char* name; int height; float scale; int channel_mode; std::vector<int> rows; };
    const Case cases[] = {
        { "one lane, scale 0.5",   400, 0.5f, 2, { 100, 300 } },
        { "one lane, scale 0.8",   300, 0.8f, 2, { 30, 270 } },
        { "pair in two lanes",     400, 0.5f, 4, { 50, 150, 250, 350 } },
    };
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (0);
        rig.place (600, c.height, 1000.0);
        rig.s.view.scale = c.scale;
        rig.s.channel_mode = c.channel_mode;
        rig.s.dual_stacked = 0;
        rig.s.paint_mode.stroke = 0;
        rig.s.paint_mode.fill = 0;
        rig.s.wave_grid = 0;
        const auto image = rig.render();

        const auto line = rig.s.skin_main.getColour (COLOUR_ZERO_DB_LINES);
        const auto background = rig.s.skin_main.getColour (COLOUR_BACKGROUND);
        const auto expected = background.overlaidWith (line);
        ASSERT_FALSE (sameColour (expected, background)) << c.name;
        const auto isLine = [&] (juce::Colour p) { return sameColour (p, expected, 1); };
        EXPECT_EQ (rowsAt (image, 300, isLine), c.rows) << c.name;
        // Full width, one pixel high.
        for (int row : c.rows)
            EXPECT_EQ (countPixels (image, { 0, row, 600, 1 }, isLine), 600) << c.name;
    }
}

TEST (Waveform, CapturedSineReachesItsAmplitudeRows)
{
    // Position 0 records a sine of 0.5, position 1 one of 0.25: the sum peaks at 0.75.
    TWAVE_RIG rig (2);
    // A period of 90 samples divides the 22050-sample sweep (one beat at 120 bpm): later
    // sweeps write the same values again.
    rig.capture ({ 0.5f, 0.25f }, 90, 30000);
    rig.place (1000, 400);
    rig.s.paint_mode.fill = 0;
    rig.s.wave_grid = 0;
    ASSERT_NEAR (rig.s.dur.sweep_samples, 22050.0, 1e-6);
    ASSERT_NEAR (rig.s.traces[1][2][22], 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 22.0 / 90.0), 1e-5f);

    struct Case { const char* name; int mode; int position; float amplitude; uint32_t colour; };
    const Case cases[] = {
        { "sum",        0, 0, 0.75f, rig.s.skin_main.getColor (COLOUR_SUM_STROKE) },
        { "position 0", 3, 0, 0.5f,  rig.s.skin_main.stroke[0] },
        { "position 1", 4, 1, 0.25f, rig.s.skin_main.stroke[1] },
    };
    for (const auto& c : cases)
    {
        rig.s.view.setMode (c.mode);
        const auto image = rig.render();
        const auto stroke = juce::Colour (c.colour);
        int top = 400, bottom = -1;
        for (int x = 50; x < 950; ++x)
        {
            const auto rows = rowsAt (image, x, [&] (juce::Colour p) { return sameColour (p, stroke, 2); });
            if (! rows.empty())
            {
                top = std::min (top, rows.front());
                bottom = std::max (bottom, rows.back());
            }
        }
        const float yTop = yOf (c.amplitude, 1.0f, 0, 400), yBottom = yOf (-c.amplitude, 1.0f, 0, 400);
        const float half = rig.s.skin_main.stroke_width * 0.5f;
        EXPECT_NEAR (top, yTop - half, 1.5f) << c.name;
        EXPECT_NEAR (bottom, yBottom + half - 1.0f, 1.5f) << c.name;
    }
}

TEST (Waveform, StackLanesOfThreePositionsAndTheSum)
{
    TWAVE_RIG rig (3);
    rig.capture ({ 0.5f, 0.5f, 0.5f }, 100, 23000);
    rig.place (800, 400);
    rig.s.view.setMode (2);
    rig.s.view.sum_with_stack = 1;
    ASSERT_EQ (rig.s.view.is_stack, 1);
    rig.s.paint_mode.fill = 0;
    const auto image = rig.render();

    EXPECT_EQ (rig.s.sum_lane, juce::Rectangle<int> (0, 0, 800, 100));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (rig.s.slots[p].lane, juce::Rectangle<int> (0, 100 * (p + 1), 800, 100)) << p;

    // Each position's stroke stays in its lane (give or take half the stroke).
    for (int p = 0; p < 3; ++p)
    {
        const auto stroke = juce::Colour (rig.s.skin_main.stroke[p]);
        const auto inLane = countPixels (image, { 0, 100 * (p + 1) - 1, 800, 102 }, [&] (juce::Colour c) { return sameColour (c, stroke, 2); });
        const auto all = countPixels (image, image.getBounds(), [&] (juce::Colour c) { return sameColour (c, stroke, 2); });
        EXPECT_GT (inLane, 200) << p;
        EXPECT_EQ (inLane, all) << p;
    }
}

TEST (Waveform, OneSamplePerPixelUsesTheMinMaxColumns)
{
    // A trace alternating +0.5 / -0.5: the min/max columns reach both rows; the curve just
    // below one sample per pixel takes the larger neighbour (+0.5) in every column.
    struct Case { double samples_per_pixel; bool reaches_bottom; };
    const Case cases[] = { { 1.0, true }, { 0.999, false } };
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (1);
        rig.write (1, 2, 4000, [] (int i) { return i % 2 == 0 ? 0.5f : -0.5f; });
        rig.place (1000, 400, 1000.0 * c.samples_per_pixel);
        rig.s.view.setMode (3);
        rig.s.paint_mode.fill = 0;
        rig.s.wave_grid = 0;
        const auto image = rig.render();
        const auto background = rig.s.skin_main.getColour (COLOUR_BACKGROUND);
        const auto isStroke = [&] (juce::Colour p) { return ! sameColour (p, background, 8); };
        const int nearBottom = countPixels (image, { 10, 295, 980, 10 }, isStroke);
        const int nearTop = countPixels (image, { 10, 95, 980, 10 }, isStroke);
        EXPECT_GT (nearTop, 900) << c.samples_per_pixel;
        if (c.reaches_bottom)
            EXPECT_GT (nearBottom, 900) << c.samples_per_pixel;
        else
            EXPECT_EQ (nearBottom, 0) << c.samples_per_pixel;
    }
}

TEST (Waveform, CurveBlendsKernelAndNeighbourAtHalfASamplePerPixel)
{
    // Linear kernel, "Only when zoomed" on, 0.5 samples per pixel: D = 0.6. The trace
    // alternates 0.8 / 0: between two samples the kernel gives 0.4, the larger neighbour
    // 0.8, so v = 0.4 x 0.4 + 0.6 x 0.8 = 0.64; on a sample of 0.8 v = 0.8, on one of 0, 0.48.
    TWAVE_RIG rig (1);
    renderAlternatingAtHalfASamplePerPixel (rig, [&rig] { rig.s.interpolate_only_zoomed = 1; });

    const auto& points = rig.layer.outlinePoints();
    ASSERT_GT (points.size(), 1000);
    for (int i = 1; i < 200; ++i)   // points[i] is column i - 1 (the first point starts the path)
    {
        const int x = (int) points[i].x;
        const float expected = x % 2 == 1 ? 0.64f : (x % 4 == 0 ? 0.8f : 0.48f);
        EXPECT_NEAR (points[i].y, yOf (expected, 1.0f, 0, 400), 0.01f) << "column " << x;
    }
    EXPECT_TRUE (rig.layer.dots.isEmpty());
}

TEST (Waveform, MarkersAtEverySampleWhenZoomedIn)
{
    // 0.1 samples per pixel: the pure kernel curve (D = 0) with a 2 x 3 marker per sample.
    TWAVE_RIG rig (1);
    rig.write (1, 2, 200, [] (int i) { return 0.6f * (float) std::sin (i * 0.7); });
    rig.place (1000, 400, 100.0);
    rig.s.view.setMode (3);
    rig.s.interpolation = 1;
    rig.s.interpolate_only_zoomed = 1;
    rig.s.paint_mode.fill = 0;
    const auto image = rig.render();

    const auto& dots = rig.layer.dots;
    ASSERT_EQ (dots.size(), 100);
    const auto stroke = juce::Colour (rig.s.skin_main.stroke[0]);
    for (int k = 0; k < dots.size(); ++k)
    {
        const auto& d = dots.getReference (k);
        EXPECT_EQ (d.getWidth(), 2);
        EXPECT_EQ (d.getHeight(), 3);
        EXPECT_NEAR (d.getX() + 1, 10 * k, 1) << k;
        EXPECT_EQ (d.getY() + 1, (int) yOf (rig.s.traces[1][2][k], 1.0f, 0, 400)) << k;
        const auto visible = d.getIntersection (image.getBounds());   // the first one sits half left of the layer
        EXPECT_EQ (countPixels (image, d, [&] (juce::Colour p) { return sameColour (p, stroke, 2); }), visible.getWidth() * visible.getHeight()) << k;
    }
    // Linear kernel, D = 0: the outline between two samples lies on the straight line.
    const auto& points = rig.layer.outlinePoints();
    const float a = rig.s.traces[1][2][3], b = rig.s.traces[1][2][4];
    EXPECT_NEAR (points[36].y, yOf (a + (b - a) * 0.5f, 1.0f, 0, 400), 0.05f);
}

TEST (Waveform, SumStrokeColourOfTemplateOne)
{
    TWAVE_RIG rig (2);
    rig.capture ({ 0.5f, 0.25f }, 441, 23000);
    rig.s.skin_main.loadTemplate (1);
    rig.place (1000, 400);
    rig.s.view.setMode (0);
    rig.s.paint_mode.fill = 0;
    const auto image = rig.render();
    EXPECT_EQ (rig.s.skin_main.getColor (COLOUR_SUM_STROKE), 0xFF38B9F9u);
    const int exact = countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getARGB() == 0xFF38B9F9u; });
    EXPECT_GT (exact, 2000);
}

TEST (Waveform, NothingDrawnOutsideThePaintArea)
{
    struct Case { const char* name; bool gradient; bool scroll; juce::Rectangle<int> dirty; juce::Rectangle<int> painted; };
    const Case cases[] = {
        { "band",                 false, false, { 300, 0, 40, 400 }, { 298, 0, 44, 400 } },
        { "band with gradient",   true,  false, { 300, 0, 40, 400 }, { 298, 0, 44, 400 } },
        { "band in scroll mode",  false, true,  { 300, 0, 40, 400 }, { 298, 0, 44, 400 } },
        { "part of the height",   false, false, { 500, 100, 20, 50 }, { 498, 100, 24, 50 } },
        { "right of the layer",   false, false, { 1200, 0, 40, 400 }, {} },
        { "left of the layer",    false, false, { -100, 0, 40, 400 }, {} },
    };
    const auto marker = juce::Colour (0xFFFF00FF);
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (2);
        rig.capture ({ 0.9f, 0.9f }, 50, 23000);
        rig.place (1000, 400);
        rig.s.view.setMode (1);
        rig.s.use_gradient = c.gradient ? 1 : 0;
        rig.s.scroll = c.scroll ? 1 : 0;
        rig.record->dirty_region.dirty.add (c.dirty);
        const auto image = rig.render (false, marker);
        const auto isMarker = [&] (juce::Colour p) { return p == marker; };
        const int outside = countPixels (image, image.getBounds(), isMarker) - countPixels (image, c.painted, isMarker);
        EXPECT_EQ (outside, 1000 * 400 - c.painted.getWidth() * c.painted.getHeight()) << c.name;
        EXPECT_EQ (countPixels (image, c.painted, isMarker), 0) << c.name;
        EXPECT_TRUE (rig.record->dirty_region.dirty.isEmpty()) << c.name;
    }
}

TEST (Waveform, PendingStripPaintedAfterAWrap)
{
    TWAVE_RIG rig (1);
    rig.place (1000, 400);
    auto& region = rig.record->dirty_region;
    region.pending_band = { 900, 0, 100, 400 };
    region.pending = 1;
    region.dirty.add ({ 0, 0, 10, 400 });
    const auto marker = juce::Colour (0xFFFF00FF);
    const auto image = rig.render (false, marker);
    EXPECT_EQ (region.pending, 0);
    EXPECT_EQ (region.wrapped, 1);
    EXPECT_EQ (rig.layer.paint_area, juce::Rectangle<int> (898, 0, 104, 400));
    EXPECT_EQ (countPixels (image, { 0, 0, 898, 400 }, [&] (juce::Colour p) { return p == marker; }), 898 * 400);
}

TEST (Waveform, ScrollLabelsAreCollectedAnewAtEachPaint)
{
    TWAVE_RIG rig (3);
    rig.place (800, 400);
    rig.s.view.setMode (2);
    rig.s.view.sum_with_stack = 1;
    rig.s.scroll = 1;
    for (int paint = 0; paint < 3; ++paint)
    {
        rig.render();
        ASSERT_EQ (rig.layer.labels.size(), 4) << paint;   // three names and "sum"
    }
    EXPECT_EQ (rig.layer.labels.getLast().text, "sum");
}

TEST (Waveform, DegenerateSizesAndRangesDrawNothingAndNeverDivide)
{
    struct Case { const char* name; int width; int height; double start; double end; double sweep; };
    const Case cases[] = {
        { "zero width",         0, 400, 0.0, 1.0, 22050.0 },
        { "zero height",        800, 0, 0.0, 1.0, 22050.0 },
        { "zero zoom span",     800, 400, 0.5, 0.5, 22050.0 },
        { "zero sweep",         800, 400, 0.0, 1.0, 0.0 },
        { "sweep past the trace", 800, 400, 0.0, 1.0, 5.0e6 },
    };
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (1);
        rig.write (1, 2, TRACE_LENGTH, [] (int i) { return (float) std::sin (i * 0.01); });
        rig.s.traces[1][2][123] = std::numeric_limits<float>::quiet_NaN();
        rig.s.traces[1][2][124] = std::numeric_limits<float>::infinity();
        rig.s.view.setMode (3);
        rig.s.use_gradient = 1;
        rig.layer.setBounds (0, 0, c.width, c.height);
        rig.record->dirty_region.sweep_samples = c.sweep;
        rig.zoom.setRange (c.start, c.end);
        for (int interpolation = 0; interpolation < INTERPOLATION_MODES; ++interpolation)
        {
            rig.s.interpolation = interpolation;
            rig.s.interpolate_only_zoomed = 0;
            const auto image = rig.render();
            EXPECT_TRUE (image.isValid()) << c.name;
        }
    }
}

TEST (Waveform, GridAndExtraDbLines)
{
    struct Case { const char* name; int wave_grid; uint8_t free_hz; int lines; };
    const Case cases[] = {
        { "grid 5: six lines",  5, 0, 6 },
        { "grid 6: eight",      6, 0, 8 },
        { "grid 1: none",       1, 0, 0 },
        { "free Hz: none",      5, 1, 0 },
    };
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (0);
        rig.place (600, 200, 1000.0);
        rig.s.paint_mode.stroke = 0;
        rig.s.paint_mode.fill = 0;
        rig.s.view.scale = 0.5f;
        rig.s.wave_grid = c.wave_grid;
        rig.s.free_hz_mode = c.free_hz;
        const auto image = rig.render();
        const auto grid = rig.s.skin_main.getColour (COLOUR_BACKGROUND).overlaidWith (rig.s.skin_main.getColour (COLOUR_GRID));
        int columns = 0;
        for (int x = 0; x < 600; ++x)
            columns += sameColour (image.getPixelAt (x, 20), grid, 1) ? 1 : 0;
        EXPECT_EQ (columns, c.lines) << c.name;
    }

    // Extra dB lines: -6 dB at half the lane's half height from the centre.
    TWAVE_RIG rig (0);
    rig.place (600, 400, 1000.0);
    rig.s.view.scale = 1.0f;
    rig.s.paint_mode.stroke = 0;
    rig.s.paint_mode.fill = 0;
    rig.s.wave_grid = 0;
    rig.s.show_extra_db_lines = 1;
    rig.render();
    EXPECT_NEAR (rig.layer.db_lines[1].y_top, 200.0f - 200.0f * 0.501f, 0.2f);
    EXPECT_NEAR (rig.layer.db_lines[1].y_bottom, 200.0f + 200.0f * 0.501f, 0.2f);
    EXPECT_EQ (rig.layer.db_lines[4].label, "-18");
}

TEST (ScrollRepaint, SumPairInTheLayersViewTakesTheSecondColourOffset)
{
    // Left +0.5 and right -0.5 over the whole height ("dual stacked"): the sum's right channel
    // is drawn in the colours the second-colour offset gives, in the layers view as in the sum
    // view, not darkened to 5/7 like a layer's.
    struct Case { const char* name; int mode; uint8_t with_layers; uint8_t as_sum; };
    const Case cases[] = {
        { "sum view",       0, 0, 0 },
        { "sum+layers",     1, 1, 0 },
        { "layers as sum",  1, 0, 1 },
    };
    juce::Image reference;
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (1);
        rig.s.slots[0].enabled = 0;   // no layer over the sum
        rig.write (0, 0, 2000, [] (int) { return 0.5f; });
        rig.write (0, 1, 2000, [] (int) { return -0.5f; });
        rig.place (1000, 400, 1000.0);
        rig.s.view.setMode (c.mode);
        rig.s.view.sum_with_layers = c.with_layers;
        rig.s.layers_as_sum = c.as_sum;
        rig.s.fft.show_fft = c.as_sum;
        rig.s.channel_mode = 4;
        rig.s.dual_stacked = 1;
        rig.s.paint_mode.fill = 0;
        rig.s.wave_grid = 0;
        const auto image = rig.render();
        const auto background = rig.s.skin_main.getColour (COLOUR_BACKGROUND);
        const auto secondRow = [&] (const juce::Image& im)
        {
            for (int y = 290; y <= 310; ++y)
                if (! sameColour (im.getPixelAt (500, y), background, 4))
                    return im.getPixelAt (500, y);
            return background;
        };
        const auto second = secondRow (image);
        ASSERT_FALSE (sameColour (second, background, 4)) << c.name;
        if (! reference.isValid())
        {
            reference = image;
            continue;
        }
        for (int y = 290; y <= 310; ++y)
            for (int x = 100; x < 900; x += 50)
                ASSERT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << c.name << " at " << x << ", " << y;
    }
}

TEST (ScrollRepaint, PlainDrawingTakesTheSampleAtTheTruncatedIndex)
{
    // Antialiasing off, linear kernel, 0.5 samples per pixel, a trace alternating 0.8 / 0:
    // every column shows the sample its position truncates to, never the kernel's 0.4.
    TWAVE_RIG rig (1);
    renderAlternatingAtHalfASamplePerPixel (rig, [&rig] { rig.s.antialiasing = 0; });

    const auto& points = rig.layer.outlinePoints();
    ASSERT_GT (points.size(), 1000);
    for (int i = 1; i < 200; ++i)   // points[i] is column i - 1
    {
        const int x = (int) points[i].x;
        const float expected = rig.s.traces[1][2][x / 2];
        EXPECT_NEAR (points[i].y, yOf (expected, 1.0f, 0, 400), 0.01f) << "column " << x;
    }
}

TEST (ScrollRepaint, DbLineLabelsKeepTheirSizeWhateverTheUiScale)
{
    // The grid is drawn before the font grows with the UI scale: the extra dB lines and
    // their labels look the same at scale 1 and 2 (the sum view has no other text).
    auto renderAt = [] (float uiScale)
    {
        TWAVE_RIG rig (1);
        rig.place (600, 400, 1000.0);
        rig.s.view.setMode (0);
        rig.s.paint_mode.stroke = 0;
        rig.s.paint_mode.fill = 0;
        rig.s.wave_grid = 0;
        rig.s.show_extra_db_lines = 1;
        rig.record->ui_scale = uiScale;
        return rig.render();
    };
    const auto one = renderAt (1.0f);
    const auto two = renderAt (2.0f);
    int differing = 0, labelRows = 0;
    for (int y = 0; y < 400; ++y)
    {
        for (int x = 0; x < 600; ++x)
            differing += one.getPixelAt (x, y) != two.getPixelAt (x, y) ? 1 : 0;
        // The labels sit right-aligned in boxes 60 wide ending 5 pixels before the edge.
        bool text = false;
        for (int x = 535; x < 595; ++x)
            text = text || ! sameColour (one.getPixelAt (x, y), one.getPixelAt (10, y), 8);
        labelRows += text ? 1 : 0;
    }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (labelRows, 30) << "the labels are drawn";
}
