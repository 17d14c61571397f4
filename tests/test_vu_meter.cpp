// The VU meter: the dB curve, the samples a paint reads by the clock, the ballistics, the
// RMS of a sine, the mark tables, the gestures and the overload box in the picture.
#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "views/vu_meter.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double RATE = 44100.0;

    // One mono channel (row 0 reads channel 0) with the newest sample at the end.
    struct Source
    {
        std::vector<float> samples;
        TMETER_SOURCE source;

        explicit Source (int length = 20000) : samples ((size_t) length, 0.0f)
        {
            for (auto& c : source.channels)
                c = samples.data();
            source.length = length;
            source.newest = length - 1;
        }
    };

    struct Ballistics
    {
        TVU_SETTINGS settings;
        TVU_CHANNEL rows[2];
        std::vector<float> ring = std::vector<float> (2 * 48000, 0.0f);
        int32_t pos = 0;
        float weight = 1.0f;

        Ballistics()
        {
            settings.sample_rate = RATE;
            settings.rows = 1;
            settings.channels[0] = 0;
        }

        void run (const Source& s, int32_t n, int64_t now)
        {
            TVU_HISTORY history { reinterpret_cast<float (*)[48000]> (ring.data()), &pos, &weight };
            vuRunBallistics (rows, settings, s.source, n, now, history);
        }
    };

    struct MeterRig
    {
        TTEST_HOME home = redirectHome (false, false);
        TSOUND_STORE& s = *getSoundStore();
        VU_METER meter;
        int64_t now = 1000000;

        MeterRig (int w, int h)
        {
            meter.clock = [this] { return now; };
            meter.setBounds (0, 0, w, h);
            s.view.setMode (0);
            s.dur.sweep_samples = 16384.0;
            s.fft.sum_analyser.trace_index = 16383;
        }

        void fillSum (float value)
        {
            for (int c = 0; c < 4; ++c)
                std::fill (s.traces[0][c], s.traces[0][c] + 16384, value);
        }
    };
}

TEST (VuMeter, MappingFormula)
{
    struct Case { float v; float min, max, power; int K, R; int x; };
    const Case cases[] = {
        { 0.0f,   -60, 6, 2, 0, 850, 0 },                       // exactly 0 sits at K
        { 1.0f,   -60, 6, 2, 0, 850, 702 },                     // (60/66)^2 x 850 = 702.5
        { 1.0f,   -60, 6, 1, 0, 850, 772 },                     // 60/66 x 850 = 772.7
        { 0.001f, -60, 6, 2, 0, 850, 0 },                       // -60 dB: f = 0
        { 1e-5f,  -60, 6, 2, 0, 850, 0 },                       // below dB min: held at the left
        { 4.0f,   -60, 6, 2, 0, 850, 850 },                     // beyond dB max: held at R
        { -1.0f,  -60, 6, 2, 0, 850, 702 },                     // a magnitude
        { NAN,    -60, 6, 2, 0, 850, 0 },
        { INFINITY, -60, 6, 2, 0, 850, 850 },
        { 0.5f,   -30, 0, 2, 10, 110, 10 + (int) (std::pow ((-20.0f * std::log10 (2.0f) + 30.0f) / 30.0f, 2.0f) * 100.0f) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vuAmplitudeToX (c.v, c.min, c.max, c.power, c.K, c.R), c.x) << c.v;

    // Marks: unclamped, in double; the inverse brings a mark's x back to its dB.
    EXPECT_DOUBLE_EQ (vuMarkX (0.0, -60.0f, 6.0f, 2.0f, 0, 850), std::pow (60.0 / 66.0, 2.0) * 850.0);
    EXPECT_NEAR (vuXToDb (vuMarkX (-12.0, -60.0f, 6.0f, 2.0f, 0, 850), -60.0f, 6.0f, 2.0f, 0, 850), -12.0, 1e-9);
}

TEST (VuMeter, SamplesReadByTheTimeSinceThePreviousPaint)
{
    struct Case { int64_t elapsed; int32_t n; };
    for (const auto& c : { Case { 1, 100 }, Case { 0, 100 }, Case { -50, 100 }, Case { 100, 4410 },
                           Case { 1000, 8192 }, Case { 1000000, 8192 } })
        EXPECT_EQ (vuSamplesToRead (c.elapsed, RATE), c.n) << c.elapsed;
}

TEST (VuMeter, PaintClockDrivesTheIntake)
{
    MeterRig rig (300, 80);
    rig.s.sample_rate = RATE;
    rig.s.vu_rms_window = 48000;
    renderComponent (rig.meter);                // the first paint only clears the history
    EXPECT_TRUE (rig.meter.history_ready);

    vu_rms_pos = 0;
    struct Step { int64_t advance; int32_t read; };
    for (const auto& step : { Step { 0, 8192 }, Step { 1, 100 }, Step { 1, 100 }, Step { 1000, 8192 }, Step { 50, 2205 } })
    {
        rig.now += step.advance;
        const int32_t before = vu_rms_pos;
        renderComponent (rig.meter);
        EXPECT_EQ (vu_rms_pos - before, step.read) << step.advance;
    }
}

TEST (VuMeter, FallAndHoldRules)
{
    Source s;
    s.samples.back() = 0.5f;
    Ballistics b;
    b.run (s, 100, 0);
    EXPECT_FLOAT_EQ (b.rows[0].level, 0.5f);            // attack at once
    EXPECT_FLOAT_EQ (b.rows[0].peak, 0.5f);
    EXPECT_EQ (b.rows[0].peak_time, 0);

    // Silence: the level falls by a = 0.01^(n / rate) x (1 - speed) per paint; the peak holds.
    s.samples.back() = 0.0f;
    b.run (s, 441, 10);
    const float a = (float) (std::pow (0.01, 441.0 / RATE) * 0.99);
    EXPECT_NEAR (b.rows[0].level, 0.5f * a, 1e-6);
    EXPECT_FLOAT_EQ (b.rows[0].peak, 0.5f);

    // After the hold time the peak slides 5 % of the way to the level on each paint.
    b.run (s, 441, 1000);
    EXPECT_FLOAT_EQ (b.rows[0].peak, 0.5f);             // 1000 ms is not yet past the hold
    const float level = b.rows[0].level;
    b.run (s, 441, 1001);
    EXPECT_NEAR (b.rows[0].peak, 0.95f * 0.5f + 0.05f * level, 1e-6);

    // ... and drops to 0 once below 0.001.
    b.rows[0].peak = 0.00104f;
    b.rows[0].level = 0.0f;
    b.run (s, 441, 1002);
    EXPECT_EQ (b.rows[0].peak, 0.0f);

    // Frozen: the bars keep their level, nothing is read.
    b.rows[0].level = 0.3f;
    b.settings.frozen = true;
    s.samples.back() = 0.9f;
    b.run (s, 441, 1003);
    EXPECT_FLOAT_EQ (b.rows[0].level, 0.3f);
    EXPECT_FLOAT_EQ (b.rows[0].current, 0.3f);
    EXPECT_EQ (b.rows[0].peak, 0.0f);
}

TEST (VuMeter, FullScaleSineReadsRmsOne)
{
    Source s;
    for (size_t i = 0; i < s.samples.size(); ++i)
        s.samples[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 100.0);   // 441 Hz
    Ballistics b;
    b.settings.rms_window = 4400;                         // 44 whole periods
    b.weight = 0.0f;                                      // the weight has fallen: the window RMS shows
    b.run (s, 8192, 0);
    EXPECT_NEAR (b.rows[0].rms, 1.0f, 1e-4);
    EXPECT_NEAR (b.rows[0].level, 1.0f, 1e-6);
}

TEST (VuMeter, SettingsAreHeldWhereRead)
{
    auto home = redirectHome (false, false);
    auto& s = *getSoundStore();
    s.vu_db_min = NAN;
    s.vu_db_max = -100.0f;
    s.vu_speed = 0.0f;
    s.vu_rms_window = 0;
    s.vu_power = INFINITY;
    s.sample_rate = -1.0;
    auto v = vuSettings (s);
    EXPECT_FLOAT_EQ (v.db_min, -60.0f);
    EXPECT_FLOAT_EQ (v.db_max, -12.0f);
    EXPECT_FLOAT_EQ (v.speed, 0.01f);
    EXPECT_EQ (v.rms_window, 1);
    EXPECT_FLOAT_EQ (v.power, 2.0f);
    EXPECT_DOUBLE_EQ (v.sample_rate, 44100.0);

    s.vu_speed = 5.0f;
    s.vu_rms_window = 1 << 30;
    v = vuSettings (s);
    EXPECT_FLOAT_EQ (v.speed, 1.0f);
    EXPECT_EQ (v.rms_window, 48000);

    // The rows: a channel, a pair, or always left and right.
    struct Case { int mode; bool lr; int rows; int first; int second; };
    for (const auto& c : { Case { 2, false, 1, 2, 2 }, Case { 4, false, 2, 0, 1 }, Case { 5, false, 2, 2, 3 },
                           Case { 3, true, 2, 0, 1 }, Case { 99, false, 2, 2, 3 }, Case { -7, false, 1, 0, 0 } })
    {
        int32_t rows = 0, channels[2] = {};
        vuRowsFor (c.mode, c.lr, rows, channels);
        EXPECT_EQ (rows, c.rows) << c.mode;
        EXPECT_EQ (channels[0], c.first) << c.mode;
        if (rows == 2)
            EXPECT_EQ (channels[1], c.second) << c.mode;
    }
}

TEST (VuMeter, MarkTableByZoom)
{
    const float limits[6] = { -60, -80, -18, 3, -12, 12 };
    struct Case { float min, max; double z; int count; int zero_index; };
    for (const auto& c : { Case { -60, 3, 57.0 / 86.0, 14, 9 }, Case { -30, 0, 24.0 / 86.0, 21, 16 },
                           Case { -24, -12, 6.0 / 86.0, 37, 28 } })
    {
        const double z = vuZoomFraction (c.min, c.max, limits);
        EXPECT_NEAR (z, c.z, 1e-9) << c.min;
        const auto marks = vuMarksFor (z);
        EXPECT_EQ (marks.count, c.count) << c.min;
        EXPECT_EQ (marks.zero_index, c.zero_index) << c.min;
        EXPECT_EQ (marks.marks[marks.zero_index], 0);
    }
}

TEST (VuMeter, RightClickAndGesturesKeepTheZoomInRange)
{
    MeterRig rig (300, 80);
    auto& s = rig.s;
    s.vu_db_min = -30.0f;
    s.vu_db_max = 9.0f;
    rig.meter.mouseDown (pointerEvent (rig.meter, { 50, 10 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FLOAT_EQ (s.vu_db_min, -60.0f);
    EXPECT_FLOAT_EQ (s.vu_db_max, 3.0f);

    // Pointer at the right edge: only dB min moves; at the left edge only dB max.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    rig.meter.mouseWheelMove (pointerEvent (rig.meter, { 300, 10 }), wheel);
    EXPECT_GT (s.vu_db_min, -60.0f);
    EXPECT_FLOAT_EQ (s.vu_db_max, 3.0f);
    const float min = s.vu_db_min;
    rig.meter.mouseWheelMove (pointerEvent (rig.meter, { 0, 10 }), wheel);
    EXPECT_FLOAT_EQ (s.vu_db_min, min);
    EXPECT_LT (s.vu_db_max, 3.0f);

    const float* limits = s.vu_db_limits;
    for (float delta : { 5.0f, -5.0f })
        for (int i = 0; i < 50; ++i)
        {
            TVU_DB_ENDS ends { s.vu_db_min, s.vu_db_max };
            ends = vuWheel (ends, 0.5, delta, limits);
            ends = vuPan (ends, 1.0, delta, 250, 1000, limits);
            ends = vuZoom (ends, 1.0, delta, 0.3, limits);
            s.vu_db_min = ends.min;
            s.vu_db_max = ends.max;
            ASSERT_GE (s.vu_db_min, -80.0f);
            ASSERT_LE (s.vu_db_min, -18.0f);
            ASSERT_GE (s.vu_db_max, -12.0f);
            ASSERT_LE (s.vu_db_max, 12.0f);
        }
    // No component width to pan against moves nothing.
    const TVU_DB_ENDS ends = vuPan ({ -40, 0 }, 0.5, 0.5f, 250, 0, limits);
    EXPECT_FLOAT_EQ (ends.min, -40.0f);
    EXPECT_FLOAT_EQ (ends.max, 0.0f);
}

TEST (VuMeter, OverloadBoxAtZeroDbfs)
{
    // 300 wide: bars from K = 0 to R = L = 255; the overload box from trunc(R - 0.015 L) = 251.
    for (const float value : { 1.0f, 0.5f })
    {
        MeterRig rig (300, 80);
        rig.s.vu_db_min = -60.0f;
        rig.s.vu_db_max = 3.0f;
        rig.s.channel_mode = 2;
        rig.s.vu_always_lr = 0;
        rig.fillSum (value);
        renderComponent (rig.meter);
        rig.now += 20;
        const auto image = renderComponent (rig.meter);
        EXPECT_EQ (rig.meter.bar_rect, juce::Rectangle<int> (0, 0, 255, 30));

        const auto box = image.getPixelAt (253, 15);
        const bool orange = box.getRed() > 150 && box.getGreen() > 60 && box.getGreen() < 160 && box.getBlue() < 60;
        EXPECT_EQ (orange, value >= 1.0f) << value;

        // The level bar reaches the mapped level; the pixels past it keep the stripes.
        const int xl = vuAmplitudeToX (value, -60.0f, 3.0f, 2.0f, 0, 255);
        EXPECT_NE (image.getPixelAt (xl - 3, 15), image.getPixelAt (juce::jmin (xl + 3, 248), 15)) << value;
    }
}

TEST (VuMeter, NarrowMeterDrawsOnlyItsBackground)
{
    MeterRig rig (4, 80);
    rig.fillSum (1.0f);
    renderComponent (rig.meter);
    rig.now += 20;
    const auto image = renderComponent (rig.meter);
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colour (0xFF303030), 0), 4 * 80);
    EXPECT_FALSE (rig.meter.history_ready);
}

TEST (VuMeter, TurnedMeterDrawsItsTexts)
{
    MeterRig rig (300, 80);
    rig.fillSum (0.5f);
    rig.meter.setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (40.0f, 300.0f));
    renderComponent (rig.meter);
    rig.now += 20;
    renderComponent (rig.meter);
    // Turned: a row is half the meter's height for one row.
    EXPECT_EQ (rig.meter.bar_rect, juce::Rectangle<int> (0, 0, 255, 40));

    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (image);
        VU_METER::drawTextQuarterTurn (g, "-12.0", { 20, 20, 20, 20 }, juce::Font (14.0f), juce::Colours::white);
    }
    // The text runs downwards from the box centre (30, 30): ink below it, none to its right.
    EXPECT_GT (countPixels (image, { 10, 30, 20, 30 }, juce::Colours::white, 120), 5);
    EXPECT_EQ (countPixels (image, { 40, 0, 20, 30 }, juce::Colours::white, 120), 0);
}

TEST (VuMeter, DoubleClickEmptiesTheHistoryAndAsksForAPeakReset)
{
    MeterRig rig (300, 80);
    rig.s.view.selected_position = 3;
    rig.s.vu_rms_ring[0][10] = 0.5f;
    rig.s.vu_rms_ring[1][47999] = 0.5f;
    rig.meter.channel_records[1].peak = 0.7f;
    rig.meter.mouseDoubleClick (pointerEvent (rig.meter, { 10, 10 }));
    EXPECT_EQ (rig.s.vu_rms_ring[0][10], 0.0f);
    EXPECT_EQ (rig.s.vu_rms_ring[1][47999], 0.0f);
    EXPECT_EQ (rig.meter.channel_records[1].peak, 0.0f);
    // The peaks belong to the audio thread: the meter only asks.
    EXPECT_TRUE (rig.s.dsp.peak_reset[3].pending());
    EXPECT_FALSE (rig.s.dsp.peak_reset[0].pending());
}

namespace
{
    // The process-wide values a paint moves on, so that two meters can paint the same frame.
    struct TSHARED_VALUES
    {
        int32_t pos = vu_rms_pos, zero_db_x = vu_zero_db_x;
        float weight = vu_rms_weight;
        uint8_t weight_set = vu_rms_weight_set;
        std::vector<float> ring;

        explicit TSHARED_VALUES (TSOUND_STORE& s) : ring (&s.vu_rms_ring[0][0], &s.vu_rms_ring[0][0] + 2 * 48000) {}
        void restore (TSOUND_STORE& s) const
        {
            vu_rms_pos = pos;
            vu_zero_db_x = zero_db_x;
            vu_rms_weight = weight;
            vu_rms_weight_set = weight_set;
            std::copy (ring.begin(), ring.end(), &s.vu_rms_ring[0][0]);
        }
    };

    // The meter painted as its parent paints it: at its position, under its transform,
    // clipped to its bounds.
    void paintPlaced (VU_METER& meter, juce::Image& target)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::translation ((float) meter.getX(), (float) meter.getY()).followedBy (meter.getTransform()));
        if (g.reduceClipRegion (meter.getLocalBounds()))
            meter.paintEntireComponent (g, true);
    }
}

TEST (VuMeter, CachedBackgroundPaintsWhatDrawingItGives)
{
    // Placed plainly (also against the picture's edges), and turned by a quarter as the
    // right panel turns it (long side 400 on a panel 150 wide, drawn without the picture);
    // each with one and two rows, then a new colour and a new size.
    struct Case { const char* name; juce::Rectangle<int> bounds; juce::AffineTransform transform; };
    const Case cases[] = {
        { "plain",  { 5, 7, 300, 80 },     {} },
        { "plain, at the picture's edges", { 120, 340, 300, 80 }, {} },
        { "turned", { -200, -75, 400, 150 }, juce::AffineTransform (0.0f, 1.0f, 75.0f, -1.0f, 0.0f, 260.0f) },
    };
    for (const auto& c : cases)
    {
        MeterRig cached (10, 10), drawn (10, 10);
        drawn.meter.cache_background = false;
        auto& s = cached.s;
        const uint32_t sumColour = s.skin_main.getColor (COLOUR_SUM_STROKE);
        s.vu_db_min = -60.0f;
        s.vu_db_max = 3.0f;
        s.channel_mode = 2;
        cached.fillSum (0.5f);
        juce::Image withCache (juce::Image::RGB, 420, 420, true), without (juce::Image::RGB, 420, 420, true);
        for (auto* rig : { &cached, &drawn })
        {
            rig->meter.setBounds (c.bounds);
            rig->meter.setTransform (c.transform);
        }
        for (int step = 0; step < 6; ++step)
        {
            if (step == 3)
                s.vu_always_lr = 1;                                     // two rows
            if (step == 4)
                s.skin_main.setColor (COLOUR_SUM_STROKE, 0xFF20C0F0);
            if (step == 5)
                for (auto* rig : { &cached, &drawn })
                    rig->meter.setBounds (c.bounds.withSizeKeepingCentre (c.bounds.getWidth() - 40, c.bounds.getHeight() - 10));
            cached.now = drawn.now = 1000000 + 20 * step;
            const TSHARED_VALUES before (s);
            paintPlaced (cached.meter, withCache);
            before.restore (s);
            paintPlaced (drawn.meter, without);
            int differing = 0;
            for (int y = 0; y < 420; ++y)
                for (int x = 0; x < 420; ++x)
                    differing += withCache.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << c.name << " step " << step;
        }
        s.vu_always_lr = 0;
        s.skin_main.setColor (COLOUR_SUM_STROKE, sumColour);
    }
}

TEST (VuMeter, TurnedTextKeptFromPaintToPaintDrawsItsOutline)
{
    const juce::Font font (14.0f);
    struct Step { const char* text; juce::Rectangle<int> box; };
    for (const auto& step : { Step { "-12.0", { 20, 20, 20, 20 } }, Step { "-12.0", { 20, 20, 20, 20 } },
                              Step { "-3.5", { 20, 20, 20, 20 } }, Step { "-12.0", { 24, 10, 20, 20 } } })
    {
        juce::Image drawn (juce::Image::RGB, 60, 60, true), expected (juce::Image::RGB, 60, 60, true);
        {
            juce::Graphics g (drawn);
            VU_METER::drawTextQuarterTurn (g, step.text, step.box, font, juce::Colours::white);
        }
        {
            // The outline laid out, turned about its corner and moved, each time anew.
            juce::GlyphArrangement glyphs;
            glyphs.addCurtailedLineOfText (font, step.text, 0.0f, 0.0f, 1.0e10f, false);
            juce::Path outline;
            glyphs.createPath (outline);
            const auto corner = outline.getBounds().getTopLeft();
            outline.applyTransform (juce::AffineTransform::rotation (1.570795f, corner.x, corner.y)
                                        .translated ((float) (step.box.getX() + step.box.getWidth() / 2) - corner.x,
                                                     (float) (step.box.getY() + step.box.getHeight() / 2) - corner.y));
            juce::Graphics g (expected);
            g.setColour (juce::Colours::white);
            g.fillPath (outline);
        }
        int differing = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << step.text;
        EXPECT_GT (countPixels (expected, expected.getBounds(), juce::Colours::white, 120), 5) << step.text;
    }
}
