// The spectrum layer's grid: the scale tables, the frequency lines at their logarithmic
// positions, the dB lines and their labels, and when no grid is drawn.
#include <gtest/gtest.h>

#include "tests/fft_layer_fixture.h"
#include "views/fft_grid.h"

#include <cmath>

namespace
{
    // The reference grid colour. The checks below compare only its red and blue channels, so green
    // has no effect on whether a pixel counts as grid.
    const juce::Colour grid (0xFF4080FF);

    // A pixel counts as grid when its red and blue are each within 7 of the reference: 0x40 red
    // and 0xFF blue.
    bool isGrid (juce::Colour c) { return std::abs (c.getRed() - grid.getRed()) < 8 && std::abs (c.getBlue() - grid.getBlue()) < 8; }
    bool isHalfGrid (juce::Colour c)
    {
        // This is what a half-alpha grid line looks like over black: red about 0x20 and blue about
        // 0x80. A full-strength grid pixel fails this test, so dB lines can be told apart from
        // frequency lines.
        const auto half = juce::Colours::black.overlaidWith (grid.withMultipliedAlpha (0.5f));
        return std::abs (c.getBlue() - half.getBlue()) < 8 && std::abs (c.getRed() - half.getRed()) < 8;
    }
}

TEST (FftGrid, ScaleTablesBuiltAtLoad)
{
    // These are spot checks of the tables. detail_hz steps by the leading digit in each decade:
    // index 9 is 100, index 26 is 9000, and index 21 carries the "4k" label. Some entries, such as
    // index 4, have an empty label.
    EXPECT_EQ (fft_scales.simple_hz[1], 1000.0f);
    EXPECT_STREQ (fft_scales.simple_labels[3], "20k");
    EXPECT_EQ (fft_scales.detail_hz[0], 10.0f);
    EXPECT_EQ (fft_scales.detail_hz[9], 100.0f);
    EXPECT_EQ (fft_scales.detail_hz[26], 9000.0f);
    EXPECT_EQ (fft_scales.detail_hz[28], 20000.0f);
    EXPECT_STREQ (fft_scales.detail_labels[4], "");
    EXPECT_STREQ (fft_scales.detail_labels[21], "4k");
    EXPECT_EQ (fft_scales.simple_db[13], -100.0f);
    EXPECT_EQ (fft_scales.detail_db[7], -6.0f);
    EXPECT_EQ (fft_scales.detail_db[8], -12.0f);
    EXPECT_EQ (fft_scales.detail_db[26], -120.0f);
}

TEST (FftGrid, MarkLabelsAndPositions)
{
    struct Case { float mark; const char* label; };
    const Case cases[] = { { 24, "+24" }, { 3, "+3" }, { 0, "0" }, { -3, "-3" }, { -120, "-120" } };
    for (const auto& c : cases)
        EXPECT_EQ (dbMarkLabel (c.mark), juce::String (c.label));
    // The mark's y is (max - mark) / (max - min) x height: 6 / 60 x 400 = 40. A zero-width dB
    // range divides 0 by 0 and gives NaN.
    EXPECT_FLOAT_EQ (dbMarkY (-6.0f, -60.0f, 0.0f, 400.0f), 40.0f);
    EXPECT_FLOAT_EQ (dbMarkY (0.0f, -60.0f, 0.0f, 400.0f), 0.0f);
    EXPECT_TRUE (std::isnan (dbMarkY (0.0f, 0.0f, 0.0f, 400.0f)));
    // The frequency's position is log(hz / lo) / log(hi / lo): log10(100) / log10(10000) = 2 / 4 =
    // 0.5. When lo equals hi, the result is NaN.
    EXPECT_FLOAT_EQ (gridFraction (1000.0f, 10.0f, 100000.0f), 0.5f);
    EXPECT_TRUE (std::isnan (gridFraction (1000.0f, 10.0f, 10.0f)));
}

TEST (FftGrid, FrequencyLinesAtTheirLogPositions)
{
    TFFT_RIG rig (0, 800, 400);
    rig.s.fft.grid = FFT_GRID_SIMPLE_NO_DB;
    rig.s.fft.stroke = 0;
    const auto axis = TFFT_AXIS::current ({ 0, 0, 800, 400 });
    const auto image = rig.render();
    for (float hz : { 100.0f, 1000.0f, 10000.0f })
    {
        // Each line is checked at mid-height. A pixel 4 to the right must not be grid, which shows
        // the line is narrow and sits at its computed x.
        const int x = (int) std::round (800.0f * gridFraction (hz, axis.lo_hz, axis.nyquist));
        EXPECT_TRUE (isGrid (image.getPixelAt (x, 200))) << hz;
        EXPECT_FALSE (isGrid (image.getPixelAt (x + 4, 200))) << hz;
    }
    // 1 kHz at 44.1 kHz: (log10 1000 - log10 21.53) / (log10 22050 - log10 21.53).
    EXPECT_NEAR (gridFraction (1000.0f, axis.lo_hz, axis.nyquist), 0.5535, 0.001);

    // Zoomed to the upper half of the axis, 1 kHz moves left of the middle... off the view.
    rig.zoom.start = 0.5;
    rig.zoom.end = 1.0;
    const auto zoomed = rig.render();
    // In the zoomed view the visible range is 0.5..1, so x = (fraction - 0.5) / 0.5. 10 kHz sits
    // at about 0.886 on the full axis, which maps to about 0.77, near x 618.
    const float h = (gridFraction (10000.0f, axis.lo_hz, axis.nyquist) - 0.5f) / 0.5f;
    EXPECT_TRUE (isGrid (zoomed.getPixelAt ((int) std::round (800.0f * h), 200)));
}

TEST (FftGrid, DbLinesWithTheirLabels)
{
    TFFT_RIG rig (0, 800, 400);
    rig.s.fft.grid = FFT_GRID_SIMPLE;
    rig.s.fft.stroke = 0;
    // fft_min_db and fft_max_db are globals, so they stay set after this test; max is put back to
    // 0 below.
    fft_min_db = -60.0f;
    fft_max_db = 0.0f;
    const auto image = rig.render();
    // -6 dB at y 40, -12 at 80, -24 at 160; drawn from x 20 to width - 20 at half alpha.
    for (int y : { 40, 80, 160 })
    {
        // x 600 lies inside the line, which runs from 20 to 780. x 790 lies past its end.
        EXPECT_TRUE (isHalfGrid (image.getPixelAt (600, y))) << y;
        EXPECT_FALSE (isHalfGrid (image.getPixelAt (790, y))) << y;
    }
    // With "Max dB" at +6, 0 dB lies at 400 - 60/66 x 400 = 36 and gets a second line above.
    fft_max_db = 6.0f;
    const auto raised = rig.render();
    // -6 dB now falls at 400 x 12 / 66 ≈ 72.7, so on row 73. The two 0 dB rows are 35 and 36. Rows
    // 72 and 34 must stay clear, which pins the lines to exactly these rows.
    for (int y : { 35, 36, 73 })
        EXPECT_TRUE (isHalfGrid (raised.getPixelAt (600, y))) << y;
    EXPECT_FALSE (isHalfGrid (raised.getPixelAt (600, 72)));
    EXPECT_FALSE (isHalfGrid (raised.getPixelAt (600, 34)));
    fft_max_db = 0.0f;
    // The label left of the line, in the full grid colour.
    EXPECT_GT (countPixels (image, { 0, 30, 20, 20 }, [] (juce::Colour c) { return c.getBlue() > 100 && c.getBlue() > c.getRed(); }), 0);

    // The no-dB grid type drops the dB lines, so the -6 dB row at y 40 is empty.
    rig.s.fft.grid = FFT_GRID_SIMPLE_NO_DB;
    const auto plain = rig.render();
    EXPECT_FALSE (isHalfGrid (plain.getPixelAt (600, 40)));
}

TEST (FftGrid, NoGridWhenOffOrStacked)
{
    // Mode 2 (stacked) hides the grid unless fft_only is set.
    struct Case { const char* name; int grid; int mode; uint8_t only; bool drawn; };
    const Case cases[] = {
        { "off",                 FFT_GRID_OFF,    0, 0, false },
        { "simple",              FFT_GRID_SIMPLE, 0, 0, true },
        { "stack",               FFT_GRID_SIMPLE, 2, 0, false },
        { "stack, spectrum only", FFT_GRID_SIMPLE, 2, 1, true },
    };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (c.mode, 800, 400);
        rig.enable (0);
        rig.s.fft.stroke = 0;
        rig.s.fft.grid = c.grid;
        rig.s.fft.fft_only = c.only;
        const auto image = rig.render();
        EXPECT_EQ (countPixels (image, { 0, 0, 800, 400 }, isGrid) > 0, c.drawn) << c.name;
    }
}

TEST (FftGrid, KeptGridFollowsWhatItIsDrawnFrom)
{
    // The background and grid are kept between paints: after each change one of them is
    // drawn from, the layer shows what a layer painting them for the first time shows.
    struct Case { const char* name; std::function<void (TFFT_RIG&)> change; };
    const Case cases[] = {
        { "grid colour",      [] (TFFT_RIG& r) { r.s.skin_main.colours[COLOUR_GRID] = 0xFFFF2020; } },
        { "background",       [] (TFFT_RIG& r) { r.s.skin_main.colours[COLOUR_BACKGROUND] = 0xFF202060; } },
        { "grid type",        [] (TFFT_RIG& r) { r.s.fft.grid = FFT_GRID_SIMPLE; } },
        { "dB range",         [] (TFFT_RIG& r) { fft_min_db = -90.0f; } },
        { "vertical zoom",    [] (TFFT_RIG& r) { r.zoom_vertical.start = 0.2; r.zoom_vertical.end = 0.7; } },
        { "zoomed axis",      [] (TFFT_RIG& r) { r.s.fft.zoom_fft = 1; r.zoom.start = 0.1; r.zoom.end = 0.6; } },
        { "size",             [] (TFFT_RIG& r) { r.layer.setBounds (0, 0, 640, 300); } },
    };
    for (const auto& c : cases)
    {
        // The "dB range" case writes the global fft_min_db, so it is saved here and restored at
        // the end of each case.
        const float minDb = fft_min_db;
        TFFT_RIG rig (0, 800, 400);
        rig.s.fft.grid = FFT_GRID_DETAIL;
        rig.s.fft.stroke = 0;
        // There are three pictures. before is the first paint. kept is the same layer repainted
        // after the change. first is a new layer that saw the change before its first paint.
        const auto before = rig.render();
        c.change (rig);
        const auto kept = rig.render();
        TFFT_RIG fresh (0, 800, 400);
        fresh.s.fft.grid = FFT_GRID_DETAIL;
        fresh.s.fft.stroke = 0;
        c.change (fresh);
        const auto first = fresh.render();
        int differing = 0, changed = 0;
        for (int y = 0; y < first.getHeight(); ++y)
            for (int x = 0; x < first.getWidth(); ++x)
            {
                // The loop walks the fresh picture's size, which is 640 x 300 for the size case.
                // kept must match it pixel for pixel. changed counts the pixels where kept differs
                // from before.
                differing += kept.getPixelAt (x, y) != first.getPixelAt (x, y) ? 1 : 0;
                changed += x < before.getWidth() && y < before.getHeight() && kept.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << c.name;
        EXPECT_GT (changed, 50) << c.name << ": the change must show";
        fft_min_db = minDb;
    }
}
