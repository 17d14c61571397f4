// The right panel: where the two meters go for each setting, the quarter turn of the VU
// meter, and the divider drag.
#include <gtest/gtest.h>

#include "tests/editor_fixture.h"
#include "views/right_panel.h"

#include <cmath>

namespace
{
    // Each rig redirects the home directory before it takes the shared sound store, because
    // members are built in the order declared; the panel under test reads its meter settings from
    // that store.
    struct PanelRig
    {
        TTEST_HOME home = redirectHome (false, false);
        TSOUND_STORE& s = *getSoundStore();
        TKIVRight panel;

        // Writes the four settings into the store first, as 1 or 0 for the flags. Only then does
        // it size the panel and call layoutMeters, so the layout sees the new values.
        void show (int w, int h, float split, bool corro, bool vu, int orient)
        {
            s.meters_split = split;
            s.show_corrolometer = corro ? 1 : 0;
            s.show_vu_meter = vu ? 1 : 0;
            s.vu_orient = orient;
            panel.setBounds (0, 0, w, h);
            panel.layoutMeters();
        }
    };
}

TEST (RightPanel, LayoutTable)
{
    // Codes for vu_orient, as the cases pass them to show.
    constexpr int VERTICAL = 0, HORIZONTAL = 1, AUTOMATIC = 2;
    struct Case
    {
        const char* name;
        int w, h; float split; bool corro, vu; int orient;
        // Expected results: the correlation meter's visibility and bounds, then the VU meter's
        // visibility, whether it is turned, and its area in panel coordinates.
        bool corro_visible; juce::Rectangle<int> corro_bounds;
        bool vu_visible; bool rotated; juce::Rectangle<int> vu_in_panel;
    };
    // d = 4 / h: with h = 600 the correlation meter ends at round(600 x (0.5 - d)) = 296 and
    // the VU meter starts at round(600 x (0.5 + d)) = 304.
    const Case cases[] = {
        { "both, horizontal",           300, 600, 0.5f, true,  true,  HORIZONTAL, true,  { 0, 0, 300, 296 }, true,  false, { 0, 304, 300, 150 } },
        { "VU only: 70 % .. 95 %",      300, 600, 0.5f, false, true,  HORIZONTAL, false, { 0, 0, 300, 300 }, true,  false, { 0, 420, 300, 150 } },
        { "correlation only",           300, 600, 0.5f, true,  false, HORIZONTAL, true,  { 0, 0, 300, 600 }, false, false, {} },
        { "neither",                    300, 600, 0.5f, false, false, HORIZONTAL, false, { 0, 0, 300, 600 }, false, false, {} },
        { "automatic, 100 wide turns",  100, 600, 0.5f, true,  true,  AUTOMATIC,  true,  { 0, 0, 100, 296 }, true,  true,  { 0, 304, 100, 296 } },
        { "automatic, 400 wide stays",  400, 600, 0.5f, true,  true,  AUTOMATIC,  true,  { 0, 0, 400, 296 }, true,  false, { 0, 304, 400, 150 } },
        { "automatic, VU alone turns below 0.5", 150, 800, 0.5f, false, true, AUTOMATIC, false, { 0, 0, 150, 400 }, true, true, { 0, 0, 150, 800 } },
        { "automatic, 0.6: turns beside the correlation meter", 240, 800, 0.5f, true, true, AUTOMATIC, true, { 0, 0, 240, 396 }, true, true, { 0, 404, 240, 396 } },
        { "automatic, 0.6: VU alone stays", 240, 800, 0.5f, false, true, AUTOMATIC, false, { 0, 0, 240, 400 }, true, false, { 0, 560, 240, 200 } },
        { "vertical always turns",      400, 600, 0.5f, true,  true,  VERTICAL,   true,  { 0, 0, 400, 296 }, true,  true,  { 0, 304, 400, 296 } },
        { "narrower than 5 hides both", 4,   600, 0.5f, true,  true,  HORIZONTAL, false, { 0, 0, 4, 296 },   false, false, { 0, 304, 4, 150 } },
        { "split held to 0.8",          300, 600, 5.0f, true,  true,  HORIZONTAL, true,  { 0, 0, 300, 476 }, true,  false, { 0, 484, 300, 150 } },
        { "split NaN takes 0.5",        300, 600, std::nanf (""), true, true, HORIZONTAL, true, { 0, 0, 300, 296 }, true, false, { 0, 304, 300, 150 } },
    };
    // A fresh rig per case, so no setting or bounds carry over from the case before. In "split
    // held to 0.8", a split of 5 is held to 0.8. The correlation meter then ends at round(600 ×
    // (0.8 − 4/600)) = 476, and the VU meter starts 8 lower at 484, 150 high, a quarter of 600.
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.show (c.w, c.h, c.split, c.corro, c.vu, c.orient);
        auto& corro = rig.panel.corrolometer;
        auto& vu = rig.panel.vu_meter;
        EXPECT_EQ (corro.isVisible(), c.corro_visible) << c.name;
        EXPECT_EQ (corro.getBounds(), c.corro_bounds) << c.name;
        EXPECT_EQ (vu.isVisible(), c.vu_visible) << c.name;
        EXPECT_EQ (vu.isTransformed(), c.rotated) << c.name;
        // An empty expected area skips the bounds check; the hidden VU meter of the narrow case
        // still has an area and is checked.
        if (! c.vu_in_panel.isEmpty())
            EXPECT_EQ (vu.getBoundsInParent(), c.vu_in_panel) << c.name;
        // For a turned meter, the middle of its local left edge must land at the bottom of its
        // area and the middle of its right edge at the top, within a pixel.
        if (c.rotated)
        {
            // Its own width is the long axis: it runs from the bottom of its area to the top.
            EXPECT_EQ (vu.getWidth(), c.vu_in_panel.getHeight()) << c.name;
            const auto bottom = rig.panel.getLocalPoint (&vu, juce::Point<float> (0.0f, (float) vu.getHeight() * 0.5f));
            const auto top = rig.panel.getLocalPoint (&vu, juce::Point<float> ((float) vu.getWidth(), (float) vu.getHeight() * 0.5f));
            EXPECT_NEAR (bottom.y, (float) c.vu_in_panel.getBottom(), 1.0f) << c.name;
            EXPECT_NEAR (top.y, (float) c.vu_in_panel.getY(), 1.0f) << c.name;
        }
    }
}

// A height of zero or below must leave both meters' bounds as the 600-high layout set them.
TEST (RightPanel, NoHeightLeavesTheLayoutAlone)
{
    PanelRig rig;
    rig.show (300, 600, 0.5f, true, true, 1);
    const auto corro = rig.panel.corrolometer.getBounds();
    const auto vu = rig.panel.vu_meter.getBounds();
    for (int h : { 0, -20 })
    {
        rig.panel.setBounds (0, 0, 300, h);
        rig.panel.layoutMeters();
        EXPECT_EQ (rig.panel.corrolometer.getBounds(), corro) << h;
        EXPECT_EQ (rig.panel.vu_meter.getBounds(), vu) << h;
    }
}

TEST (RightPanel, DividerDragStopsAtAQuarterAndFourFifths)
{
    PanelRig rig;
    rig.show (300, 600, 0.5f, true, true, 1);
    auto& panel = rig.panel;
    // With a split of 0.5 the correlation meter ends at 296, so 300 is the middle of the 8-pixel
    // gap before the VU meter at 304.
    const int dividerMiddle = panel.corrolometer.getBottom() + 4;

    // A move over the divider sets the hover flag, and the press that follows starts the drag.
    panel.mouseMove (pointerEvent (panel, { 150, dividerMiddle }, {}));
    EXPECT_EQ (panel.divider_hover, 1);
    panel.mouseDown (pointerEvent (panel, { 150, dividerMiddle }));
    EXPECT_EQ (panel.divider_drag, 1);

    struct Case { int y; float split; };
    // Drags to 0 and −50 are held at 0.25, and drags to 600 and 900 at 0.8. A drag to 240 gives
    // 240 / 600 = 0.4, so the correlation meter ends at round(600 × (0.4 − 4/600)) = 236.
    for (const auto& c : { Case { 0, 0.25f }, Case { -50, 0.25f }, Case { 600, 0.8f }, Case { 900, 0.8f }, Case { 240, 0.4f } })
    {
        panel.mouseDrag (pointerEvent (panel, { 150, c.y }));
        EXPECT_FLOAT_EQ (rig.s.meters_split, c.split) << c.y;
        EXPECT_EQ (panel.corrolometer.getBottom(), juce::roundToInt (600.0f * (c.split - 4.0f / 600.0f))) << c.y;
    }
    panel.mouseUp (pointerEvent (panel, { 150, 240 }));
    EXPECT_EQ (panel.divider_hover, 0);
    EXPECT_EQ (panel.divider_drag, 0);

    // Far from the divider a press grabs nothing.
    panel.mouseMove (pointerEvent (panel, { 150, 100 }, {}));
    // The divider's middle is now at 240, so a press at 100 starts no drag, and the drag to 500
    // leaves the split at 0.4.
    panel.mouseDown (pointerEvent (panel, { 150, 100 }));
    panel.mouseDrag (pointerEvent (panel, { 150, 500 }));
    EXPECT_FLOAT_EQ (rig.s.meters_split, 0.4f);
}

TEST (RightPanel, DividerDrawnOnlyWithBothMeters)
{
    PanelRig rig;
    // At 400 high the correlation meter ends at round(400 × (0.5 − 4/400)) = 196, so y is 200,
    // inside the divider.
    rig.show (120, 400, 0.5f, true, true, 1);
    const int y = rig.panel.corrolometer.getBottom() + 4;
    auto image = renderComponent (rig.panel);
    EXPECT_EQ (image.getPixelAt (60, y).getARGB(), juce::Colour (0xFF252525).getARGB());

    // Without the correlation meter no divider is drawn, and the same pixel shows another colour.
    rig.show (120, 400, 0.5f, false, true, 1);
    image = renderComponent (rig.panel);
    EXPECT_EQ (image.getPixelAt (60, y).getARGB(), juce::Colour (0xFF303030).getARGB());
}
