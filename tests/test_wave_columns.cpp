// The waveform's min/max columns kept between paints: a scan gives what the scan one sample
// at a time gives, and a layer that kept its columns draws what a new layer draws after the
// traces were written, cleared, zoomed or the layer resized.
#include <gtest/gtest.h>

#include "engine/trace_marks.h"
#include "tests/wave_fixture.h"
#include "views/wave_columns.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    TMIN_MAX scanOneByOne (const float* v, int n)
    {
        float low = v[0], high = low;
        for (int j = 1; j < n; ++j)
        {
            low = v[j] < low ? v[j] : low;
            high = v[j] > high ? v[j] : high;
        }
        return { low, high };
    }

    bool sameValue (float a, float b)
    {
        return (std::isnan (a) && std::isnan (b)) || a == b;
    }

    juce::Image paintInto (TWAVE_RIG& rig, LAYER_WAVES& layer)
    {
        juce::Image image (juce::Image::RGB, layer.getWidth(), layer.getHeight(), true);
        juce::Graphics g (image);
        rig.s.redraw_waves = 1;
        layer.paint (g);
        return image;
    }

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }
}

TEST (WaveColumns, ScanMatchesTheScanOneSampleAtATime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; std::vector<float> values; };
    const Case cases[] = {
        { "one",                { 0.25f } },
        { "three",              { 0.1f, -0.7f, 0.3f } },
        { "four",               { -0.1f, 0.2f, 0.9f, -0.4f } },
        { "nine, overlap",      { 0.0f, 0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, -0.8f } },
        { "NaN first",          { nan, 0.5f, -0.5f, 0.2f, 0.1f, 0.0f } },
        { "NaN inside",         { 0.1f, nan, 0.9f, -0.9f, nan, 0.3f, 0.2f } },
        { "infinities",         { 0.0f, inf, -inf, 0.5f, 0.25f } },
        { "largest at the end", { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.95f } },
    };
    for (const auto& c : cases)
    {
        const auto expected = scanOneByOne (c.values.data(), (int) c.values.size());
        const auto got = scanMinMax (c.values.data(), (int) c.values.size());
        EXPECT_TRUE (sameValue (got.low, expected.low)) << c.name;
        EXPECT_TRUE (sameValue (got.high, expected.high)) << c.name;
    }
}

TEST (WaveColumns, CountsRiseOnlyWhereWritten)
{
    auto marks = std::make_unique<TTRACE_MARKS>();
    marks->wrote (3, TRACE_MARK_SPAN - 2, 4);            // the end of one stretch and the start of the next
    marks->wrote (3, TRACE_LENGTH - 1, 10);              // past the end: only the last stretch
    marks->wrote (TRACE_BLOCKS, 0, 10);                  // no such block
    EXPECT_EQ (marks->countAt (3, 0), 1u);
    EXPECT_EQ (marks->countAt (3, TRACE_MARK_SPAN), 1u);
    EXPECT_EQ (marks->countAt (3, 2 * TRACE_MARK_SPAN), 0u);
    EXPECT_EQ (marks->countAt (3, TRACE_LENGTH - 1), 1u);
    EXPECT_EQ (marks->countAt (2, 0), 0u);
    EXPECT_EQ (marks->countAt (3, -1), 0u);
}

TEST (WaveColumns, KeptColumnsDrawWhatANewLayerDraws)
{
    // After a paint, the traces change (recorded again, cleared) or the mapping does (zoom,
    // width): the layer that kept its columns and a new one give the same pixels.
    struct Case { const char* name; int mode; std::function<void (TWAVE_RIG&)> change; };
    const Case cases[] = {
        { "layers, recorded again",  1, [] (TWAVE_RIG& r) { r.capture ({ 0.9f, 0.1f }, 70, 6000); } },
        { "sum, recorded again",     0, [] (TWAVE_RIG& r) { r.capture ({ 0.2f, 0.7f }, 130, 3000); } },
        { "layers, position cleared", 1, [] (TWAVE_RIG& r) { r.s.trace_access.clearPosition (1); } },
        { "layers, zoomed",          1, [] (TWAVE_RIG& r) { r.zoom.setRange (0.25, 0.6); } },
        { "layers, narrower",        1, [] (TWAVE_RIG& r) { r.place (700, 300); } },
    };
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (2);
        rig.s.trace_access.store = &rig.s;
        for (int p = 0; p < 2; ++p)
            rig.s.slots[p].enabled = 1;
        rig.capture ({ 0.5f, 0.25f }, 90, 30000);
        rig.place (1000, 400);
        rig.s.view.setMode (c.mode);
        rig.s.paint_mode.fill = 1;
        const auto before = paintInto (rig, rig.layer);

        c.change (rig);
        const auto kept = paintInto (rig, rig.layer);
        LAYER_WAVES fresh;
        fresh.record = rig.record;
        fresh.zoom = &rig.zoom;
        fresh.setBounds (rig.layer.getBounds());
        const auto reference = paintInto (rig, fresh);
        EXPECT_EQ (differingPixels (kept, reference), 0) << c.name;
        if (std::strcmp (c.name, "layers, narrower") != 0)
            EXPECT_GT (differingPixels (kept, before), 1000) << c.name << ": the change must show";
    }
}
