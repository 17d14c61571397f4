// The zoom bars: the range a call sets, the bar's geometry, resets, the wheel over the bar
// and the handles, drags read through the editor's tracker, and the readout.
#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "views/drag_tracker.h"
#include "views/zoom_horizontal.h"

namespace
{
    // A bar 400 x 20: handles 20 x 20, track from 20 to 380 (L = 360).
    struct BarRig
    {
        ZOOM_HORIZONTAL bar;
        TDRAG_TRACKER tracker;
        int changes = 0;

        explicit BarRig (int minSpan = 1, int w = 400, int h = 20)
        {
            bar.min_span = minSpan;
            bar.drag_tracker = &tracker;
            bar.setBounds (0, 0, w, h);
            bar.on_change = [this] { ++changes; };
        }

        // As the editor does: the bar sees the event first, then the tracker takes it.
        void press (juce::Point<float> p, bool right = false)
        {
            bar.pressAt (p, right);
            tracker.reset ((int) p.x, (int) p.y);
            pressed = p;
        }
        void drag (juce::Point<float> p)
        {
            bar.dragTo (p, (p - pressed).roundToInt(), false);
            tracker.update ((int) p.x, (int) p.y, 1000, 440);
        }
        juce::Point<float> pressed;
    };
}

TEST (ZoomBar, SetRangeTable)
{
    struct Case { double start, end; int minSpan; double expStart, expEnd; };
    const Case cases[] = {
        { 0.25, 0.75, 1,  0.25, 0.75 },
        { 0.7,  0.3,  1,  0.5,  0.5 + 1.0 / 360.0 },     // crossed: the mean, widened to min_span
        { 0.7,  0.3,  16, 0.5,  0.5 + 16.0 / 360.0 },
        { 1.0,  1.0,  1,  1.0,  1.0 },                   // the bar cannot grow past the track's end
        { -1.0, 2.0,  1,  0.0,  1.0 },
        { std::nan (""), std::nan (""), 1, 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        BarRig rig (c.minSpan);
        rig.bar.setRange (c.start, c.end);
        EXPECT_NEAR (rig.bar.start, c.expStart, 1e-6) << c.start << " " << c.end;
        EXPECT_NEAR (rig.bar.end, c.expEnd, 1e-6) << c.start << " " << c.end;
        EXPECT_NEAR (rig.bar.span, c.expEnd - c.expStart, 1e-6) << c.start << " " << c.end;
        EXPECT_FALSE (rig.bar.show_readout);
    }
}

TEST (ZoomBar, Geometry)
{
    BarRig rig;
    rig.bar.setRange (0.25, 0.75);
    EXPECT_FLOAT_EQ (rig.bar.handle_size, 20.0f);
    EXPECT_FLOAT_EQ (rig.bar.track_length, 360.0f);
    EXPECT_EQ (rig.bar.left_handle, juce::Rectangle<float> (90.0f, 0.0f, 20.0f, 20.0f));
    EXPECT_EQ (rig.bar.right_handle, juce::Rectangle<float> (290.0f, 0.0f, 20.0f, 20.0f));
    EXPECT_EQ (rig.bar.bar, juce::Rectangle<float> (110.0f, 1.0f, 180.0f, 18.0f));

    // An odd height: handles one pixel wider than high.
    BarRig odd (1, 400, 21);
    EXPECT_FLOAT_EQ (odd.bar.handle_size, 22.0f);
}

TEST (ZoomBar, NoTrackKeepsTheRequestedRange)
{
    BarRig rig (1, 30, 20);   // L = 30 - 40 < 0
    rig.bar.setRange (0.2, 0.6);
    EXPECT_DOUBLE_EQ (rig.bar.start, 0.2);
    EXPECT_DOUBLE_EQ (rig.bar.end, 0.6);
    EXPECT_DOUBLE_EQ (rig.bar.span, 0.4);
}

TEST (ZoomBar, ResetFiresOnChangeOnce)
{
    for (int gesture = 0; gesture < 2; ++gesture)
    {
        BarRig rig;
        rig.bar.setRange (0.3, 0.4);
        rig.changes = 0;
        if (gesture == 0)
            rig.bar.mouseDoubleClick (pointerEvent (rig.bar, { 200, 10 }));
        else
            rig.press ({ 5, 10 }, true);
        EXPECT_EQ (rig.changes, 1) << gesture;
        EXPECT_DOUBLE_EQ (rig.bar.start, 0.0);
        EXPECT_DOUBLE_EQ (rig.bar.end, 1.0);
    }
}

TEST (ZoomBar, WheelOverBarAndHandles)
{
    struct Case { const char* name; float x; double start, end; };
    // Range 0.25..0.75 (span 0.5); deltaY 0.2 gives s = -0.05.
    const Case cases[] = {
        { "bar, pointer at 200: both ends in by half of s", 200.0f, 0.25 + 0.5 * 0.05, 0.75 - 0.5 * 0.05 },
        { "bar, pointer at 120: the left end moves less",  120.0f, 0.25 + 0.3 * 0.05, 0.75 - 0.7 * 0.05 },
        { "left handle: only end",                          100.0f, 0.25,              0.75 - 0.05 },
        { "right handle: only start",                       300.0f, 0.25 + 0.05,       0.75 },
        { "outside: nothing",                               5.0f,   0.25,              0.75 },
    };
    for (const auto& c : cases)
    {
        BarRig rig;
        rig.bar.setRange (0.25, 0.75);
        rig.bar.wheelAt ({ c.x, 10.0f }, 0.2f, false);
        EXPECT_NEAR (rig.bar.start, c.start, 1e-6) << c.name;
        EXPECT_NEAR (rig.bar.end, c.end, 1e-6) << c.name;
        EXPECT_TRUE (rig.bar.show_readout) << c.name;
    }
}

TEST (ZoomBar, ReadoutText)
{
    BarRig rig;
    rig.bar.setRange (0.25, 0.75);
    EXPECT_EQ (rig.bar.readoutText(), "zoom: 200 %  scroll: 25");
    rig.bar.setRange (1.0, 1.0);
    EXPECT_EQ (rig.bar.readoutText(), "zoom: 0 %  scroll: 100");   // no span: no factor
}

TEST (ZoomBar, BarDragScrollsAndStopsAtTheEnds)
{
    BarRig rig;
    rig.bar.setRange (0.5, 1.0);
    rig.press ({ 250, 10 });
    EXPECT_TRUE (rig.bar.bar_active);

    // Sideways: the tracker says horizontal after its first update.
    rig.drag ({ 260, 10 });
    rig.drag ({ 270, 10 });   // dx_norm of the previous event: 10 / 1000
    EXPECT_NEAR (rig.bar.end, 1.0, 1e-6);
    EXPECT_NEAR (rig.bar.start, 0.5, 1e-6);   // already at the right end: nothing to give

    rig.drag ({ 200, 10 });
    rig.drag ({ 150, 10 });   // previous dx -70: the range moves left by 0.07
    EXPECT_NEAR (rig.bar.start, 0.43, 1e-4);
    EXPECT_NEAR (rig.bar.end, 0.93, 1e-4);
    EXPECT_TRUE (rig.bar.show_readout);

    // Past the right end of the track with end at 1 nothing happens.
    BarRig atEnd;
    atEnd.bar.setRange (0.5, 1.0);
    atEnd.press ({ 250, 10 });
    atEnd.drag ({ 390, 10 });
    atEnd.changes = 0;
    atEnd.drag ({ 395, 10 });
    EXPECT_EQ (atEnd.changes, 0);

    rig.bar.release();
    EXPECT_FALSE (rig.bar.bar_active);
    EXPECT_FALSE (rig.bar.show_readout);
}

TEST (ZoomBar, PressOutsideGrabsNothing)
{
    BarRig rig;
    rig.bar.setRange (0.5, 0.75);
    rig.press ({ 30, 10 });
    EXPECT_FALSE (rig.bar.bar_active || rig.bar.left_active || rig.bar.right_active);
    rig.changes = 0;
    rig.drag ({ 80, 10 });
    EXPECT_EQ (rig.changes, 1);   // only the tail's derivation
    EXPECT_NEAR (rig.bar.start, 0.5, 1e-6);
}

TEST (ZoomBar, HandleDragsMoveOneEnd)
{
    BarRig rig;
    rig.bar.setRange (0.25, 0.75);
    rig.press ({ 100, 10 });              // the left handle: a horizontal gesture from the start
    EXPECT_TRUE (rig.bar.left_active);
    EXPECT_EQ (rig.tracker.horizontal, 1);
    rig.drag ({ 64, 10 });                // centre at 64: the bar starts at 74
    EXPECT_NEAR (rig.bar.start, (74.0 - 20.0) / 360.0, 1e-6);
    EXPECT_NEAR (rig.bar.end, 0.75, 1e-6);

    BarRig right;
    right.bar.setRange (0.25, 0.75);
    right.press ({ 300, 10 });
    EXPECT_TRUE (right.bar.right_active);
    right.drag ({ 120, 10 });             // held min_span right of the left handle
    EXPECT_NEAR (right.bar.start, 0.25, 1e-6);
    EXPECT_NEAR (right.bar.end, 0.25 + 1.0 / 360.0, 1e-6);
}

TEST (ZoomBar, VerticalBarNeverUnderSixteenPixels)
{
    BarRig rig (16);
    rig.bar.setRange (0.4, 0.6);
    // Wheel zooms in far, drags down zoom in further. Each narrowing is widened again from
    // the bar's left edge, so the bar creeps right; only against the track's end may it be cut.
    for (int i = 0; i < 40; ++i)
    {
        rig.bar.wheelAt ({ 200.0f, 10.0f }, 1.0f, false);
        if (rig.bar.bar.getRight() < 380.0f)
            ASSERT_GE (rig.bar.bar.getWidth(), 16.0f) << i;
    }
    rig.bar.setRange (0.4, 0.6);
    rig.press (rig.bar.bar.getCentre());
    auto p = rig.bar.bar.getCentre();
    for (int i = 0; i < 30; ++i)
    {
        p.y += 7.0f;
        rig.drag (p);
        ASSERT_GE (rig.bar.bar.getWidth(), 16.0f) << i;
        ASSERT_GE (rig.bar.span, 16.0 / 360.0 - 1e-9) << i;
    }
}

TEST (ZoomBar, VerticalDragZoomsAboutTheGrabPoint)
{
    BarRig rig;
    rig.bar.setRange (0.0, 1.0);
    rig.press ({ 200, 10 });              // anchor 0.5
    rig.drag ({ 200, 30 });               // the tracker turns vertical (dy 20)
    rig.drag ({ 200, 52 });               // previous dy_norm 20 / 220
    const double z = 20.0 / 220.0 * 1.0 * 0.5;
    EXPECT_NEAR (rig.bar.start, 8.0 * z * 0.5, 1e-3);
    EXPECT_NEAR (rig.bar.end, 1.0 - 8.0 * z * 0.5, 1e-3);

    // A speed of 0 or inf zooms as 1.
    for (float speed : { 0.0f, std::numeric_limits<float>::infinity() })
    {
        BarRig other;
        other.bar.speed = speed;
        other.bar.setRange (0.0, 1.0);
        other.press ({ 200, 10 });
        other.drag ({ 200, 30 });
        other.drag ({ 200, 52 });
        EXPECT_NEAR (other.bar.start, rig.bar.start, 1e-9) << speed;
    }
}
