// The correlation meter: where the samples land, the width and pan values and their
// smoothing, the picture at computed coordinates, and its gestures.
#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "views/corro_maths.h"
#include "views/corrolometer.h"

#include <cmath>
#include <vector>

namespace
{
    // Four channels of one trace, newest sample at index `newest` of a sweep of `length`.
    struct Trace
    {
        std::vector<float> channels[4];
        TMETER_SOURCE source;

        explicit Trace (int length = 1000)
        {
            for (auto& c : channels)
                c.assign ((size_t) length, 0.0f);
            for (int c = 0; c < 4; ++c)
                source.channels[c] = channels[c].data();
            source.length = length;
            source.newest = length - 1;
        }

        void set (int i, float l, float r)
        {
            channels[0][(size_t) i] = l;
            channels[1][(size_t) i] = r;
            channels[2][(size_t) i] = 0.5f * (l + r);
            channels[3][(size_t) i] = 0.5f * (l - r);
        }

        template <typename F>
        Trace& fill (F&& pair)
        {
            for (int i = 0; i < (int) channels[0].size(); ++i)
            {
                const auto [l, r] = pair (i);
                set (i, l, r);
            }
            return *this;
        }
    };

    float sine (int i) { return 0.8f * (float) std::sin (0.05 * i); }

    struct Plot
    {
        juce::Image image { juce::Image::ARGB, 256, 256, true };
        juce::Path path;
        TCORRO_SUMS sums;

        Plot (const TMETER_SOURCE& source, int n) { sums = corroPlot (source, n, juce::Colours::cyan, image, path); }

        int dots() const
        {
            int count = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    count += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
            return count;
        }
    };
}

TEST (Corrolometer, WidthAndPanTable)
{
    struct Case { const char* name; std::function<std::pair<float, float> (int)> pair; float width; float pan; };
    const Case cases[] = {
        { "silence",          [] (int) { return std::pair (0.0f, 0.0f); },               0.0f,  0.0f },
        { "mono: L = R",      [] (int i) { return std::pair (sine (i), sine (i)); },     1.0f,  0.0f },
        { "left only",        [] (int i) { return std::pair (sine (i), 0.0f); },         0.0f, -1.0f },
        { "right only",       [] (int i) { return std::pair (0.0f, sine (i)); },         0.0f,  1.0f },
        { "L = -R",           [] (int i) { return std::pair (sine (i), -sine (i)); },   -1.0f,  0.0f },
        { "NaN and inf read as silence", [] (int i) { return std::pair (i % 2 ? NAN : INFINITY, -INFINITY); }, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Trace trace;
        trace.fill (c.pair);
        Plot plot (trace.source, 192);
        EXPECT_NEAR (corroWidth (plot.sums), c.width, 1e-6) << c.name;
        EXPECT_NEAR (corroPan (plot.sums), c.pan, 1e-6) << c.name;
    }
}

TEST (Corrolometer, SilenceIsOneDotAtTheCentre)
{
    Trace trace;
    Plot plot (trace.source, 192);
    EXPECT_EQ (plot.dots(), 1);
    // Every sample sets the same pixel, the oldest last: about half transparent.
    EXPECT_EQ (plot.image.getPixelAt (128, 128).getAlpha(), corroDotAlpha (191, 192));
    EXPECT_EQ (corroPoint (0.0f, 0.0f), juce::Point<int> (128, 128));
    EXPECT_EQ (corroPoint (-1.0f, 1.0f), juce::Point<int> (0, 256));  // the right edge lies outside
}

TEST (Corrolometer, DotsFadeWithAgeAndStayInsideTheImage)
{
    EXPECT_EQ (corroDotAlpha (0, 192), 255);
    EXPECT_EQ (corroDotAlpha (96, 192), 191);
    EXPECT_EQ (corroDotAlpha (191, 192), 128);

    // Full-scale and huge samples land on or beyond the edge: no dot is written outside.
    Trace trace;
    trace.fill ([] (int i) { return std::pair (i % 3 == 0 ? 1.0f : 1.0e30f, -1.0e30f); });
    Plot plot (trace.source, 384);
    EXPECT_EQ (plot.dots(), 0);
    EXPECT_TRUE (std::isfinite (corroWidth (plot.sums)));
    EXPECT_TRUE (std::isfinite (corroPan (plot.sums)));
}

TEST (Corrolometer, AveragesMoveTenPercentPerFrame)
{
    Trace mono;
    mono.fill ([] (int i) { return std::pair (sine (i), sine (i)); });
    const Plot plot (mono.source, 192);

    corro_width_avg = 0.0f;
    corro_pan_avg = 0.0f;
    corroUpdateAverages (plot.sums);
    EXPECT_FLOAT_EQ (corro_width_avg, 0.1f);
    corroUpdateAverages (plot.sums);
    EXPECT_FLOAT_EQ (corro_width_avg, 0.1f * 1.0f + 0.9f * 0.1f);

    // Silence: both decay by 10 % per frame.
    corro_width_avg = 0.5f;
    corro_pan_avg = -0.5f;
    corroUpdateAverages (TCORRO_SUMS {});
    EXPECT_FLOAT_EQ (corro_width_avg, 0.45f);
    EXPECT_FLOAT_EQ (corro_pan_avg, -0.45f);
}

TEST (Corrolometer, ReadsWrapInsideTheSweep)
{
    // The newest sample at index 2 of a sweep of 10: samples 0..2 back, then 9, 8 ...
    Trace trace (10);
    trace.source.newest = 2;
    for (int i = 0; i < 10; ++i)
        trace.set (i, (float) i * 0.01f, 0.0f);
    EXPECT_FLOAT_EQ (trace.source.sample (METER_LEFT, 0), 0.02f);
    EXPECT_FLOAT_EQ (trace.source.sample (METER_LEFT, 3), 0.09f);
    EXPECT_FLOAT_EQ (trace.source.sample (METER_LEFT, 25), 0.07f);   // two and a half turns
}

TEST (Corrolometer, GlowBlurSpreadsADot)
{
    // A 4 x 4 block: each pass moves an eighth of the way, forward and back, rows then columns.
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    image.clear ({ 6, 6, 4, 4 }, juce::Colours::white);
    corroGlowBlur (image);
    EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 17);
    EXPECT_EQ (image.getPixelAt (15, 8).getAlpha(), 12);
    EXPECT_EQ (image.getPixelAt (8, 0).getAlpha(), 7);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 2);
}

TEST (Corrolometer, MonoStandsUprightInThePicture)
{
    auto home = redirectHome (false, false);
    auto& s = *getSoundStore();
    s.view.setMode (0);                       // the sum
    s.dur.sweep_samples = 4096.0;
    s.fft.sum_analyser.trace_index = 4095;
    for (int i = 0; i < 4096; ++i)
    {
        const float v = i % 2 ? 0.7f : -0.7f;   // a mono square wave: the ends of the line
        s.traces[0][0][i] = s.traces[0][1][i] = s.traces[0][2][i] = v;
        s.traces[0][3][i] = 0.0f;
    }
    s.corro_scale = 1.0f;
    s.corro_glow = 0;

    CORROLOMETER meter;
    meter.setBounds (0, 0, 300, 300);
    const auto image = renderComponent (meter);

    // l = r = +-0.7 sit at 128 +- 89.6 on the image diagonal; turned by 45 degrees they stand
    // on the vertical through the centre, 126.7 pixels above and below it. The trail is
    // stroked in the plot colour's hue at full saturation; the grid lines are grey.
    const float hue = s.skin_main.getColour (COLOUR_SUM_STROKE).getHue();
    auto trail = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += c.getSaturation() > 0.5f && std::abs (c.getHue() - hue) < 0.05f && c.getBrightness() > 0.3f ? 1 : 0;
            }
        return count;
    };
    EXPECT_GE (trail ({ 145, 30, 10, 60 }), 60);    // a pixel or more on every row above the centre
    EXPECT_GE (trail ({ 145, 210, 10, 60 }), 60);   // and below it
    EXPECT_EQ (trail ({ 30, 140, 60, 20 }), 0);     // nothing across
    EXPECT_NEAR (corro_width_avg, 0.1f, 1e-6);
}

TEST (Corrolometer, SettingsOutOfRangeAreHeldWhereRead)
{
    auto home = redirectHome (false, false);
    auto& s = *getSoundStore();
    s.dur.sweep_samples = std::nan ("");
    CORROLOMETER meter;
    meter.setBounds (0, 0, 120, 120);
    corro_width_avg = corro_pan_avg = 0.0f;
    for (int samples : { 0, -5, 100000 })
        for (float scale : { 0.0f, NAN, 1.0e9f })
        {
            s.corro_samples = samples;
            s.corro_scale = scale;
            s.corro_decay = NAN;
            renderComponent (meter);
            EXPECT_TRUE (std::isfinite (corro_width_avg)) << samples;
            EXPECT_TRUE (std::isfinite (corro_pan_avg)) << samples;
        }
}

TEST (Corrolometer, GesturesKeepTheZoomInRange)
{
    auto home = redirectHome (false, false);
    auto& s = *getSoundStore();
    CORROLOMETER meter;
    meter.setBounds (0, 0, 100, 100);

    s.corro_scale = 2.5f;
    meter.mouseDown (pointerEvent (meter, { 10, 10 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FLOAT_EQ (s.corro_scale, 1.0f);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    for (int i = 0; i < 20; ++i)
        meter.mouseWheelMove (pointerEvent (meter, { 10, 10 }), wheel);
    EXPECT_FLOAT_EQ (s.corro_scale, 4.0f);
    wheel.deltaY = -1.0f;
    for (int i = 0; i < 20; ++i)
        meter.mouseWheelMove (pointerEvent (meter, { 10, 10 }), wheel);
    EXPECT_FLOAT_EQ (s.corro_scale, 0.25f);

    // Dragging right or down enlarges: 0.02 per pixel.
    meter.mouseDown (pointerEvent (meter, { 10, 10 }));
    meter.mouseDrag (pointerEvent (meter, { 20, 15 }));
    EXPECT_FLOAT_EQ (s.corro_scale, 0.25f + 0.02f * 15.0f);
}
