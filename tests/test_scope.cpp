// The scope: layout of the layers and panels, the side view, the split bar, and what
// it hands to the record.
#include <gtest/gtest.h>

#include "tests/fixture.h"
#include "tests/wave_fixture.h"
#include "views/scope.h"

namespace
{
    // A window holding the scope at its left edge, as the editor holds it.
    struct ScopeRig
    {
        // Members are built in the order declared, so the home is redirected before the store is
        // taken, and the record and window exist before the scope is added to the window and given
        // the record.
        TTEST_HOME home = redirectHome (false, false);
        TSOUND_STORE& s = *getSoundStore();
        DATA_MANAGER record;
        juce::Component window;
        SCOPE scope;

        ScopeRig (int width, int height)
        {
            window.setBounds (0, 0, width, height);
            window.addAndMakeVisible (scope);
            // The split bar is made the scope's child here, so its bounds are read in the scope's
            // coordinates.
            scope.addAndMakeVisible (scope.resizer);
            scope.setRecord (&record);
        }
    };
}

TEST (Scope, LayoutOfTheLayersPerDisplayMode)
{
    // show_fft, fft_only and view_mode choose the display. The other fields are the expected
    // visibility and bounds of each layer, whether the spectrum is opaque, and the store's
    // split_present flag.
    struct Case { const char* name; uint8_t show_fft; uint8_t fft_only; int view_mode; int height; float wave_split;
                  bool wave_shown; juce::Rectangle<int> wave; bool fft_shown; juce::Rectangle<int> fft; bool fft_opaque; uint8_t split; };
    // The 20-pixel zoom strip leaves 100 of 120. In "h - 50 wins" a share of 0.75 would give 75,
    // but the wave gets 100 − 50 = 50. At 420 high, 400 remain and a share of 0.5 gives 200 each.
    // In mode 2 both layers fill the area and the spectrum is not opaque.
    const Case cases[] = {
        { "waveform only", 0, 0, 0, 120, 0.5f,  true,  { 0, 0, 600, 100 }, false, {},                 true,  0 },
        { "spectrum only", 1, 1, 0, 120, 0.5f,  false, {},                 true,  { 0, 0, 600, 100 }, true,  0 },
        { "stacked",       1, 0, 2, 120, 0.5f,  true,  { 0, 0, 600, 100 }, true,  { 0, 0, 600, 100 }, false, 0 },
        { "split, h - 50 wins", 1, 0, 0, 120, 0.75f, true, { 0, 0, 600, 50 }, true, { 0, 50, 600, 50 }, true, 1 },
        { "split at the share", 1, 0, 1, 420, 0.5f,  true, { 0, 0, 600, 200 }, true, { 0, 200, 600, 200 }, true, 1 },
    };
    for (const auto& c : cases)
    {
        ScopeRig rig (600, c.height);
        rig.s.fft.show_fft = c.show_fft;
        rig.s.fft.fft_only = c.fft_only;
        rig.s.view.setMode (c.view_mode);
        rig.s.wave_split = c.wave_split;
        // Cleared first, so the check after layoutLayers shows the layout raised it.
        rig.s.meters_visibility_changed = 0;
        rig.scope.setBounds (0, 0, 600, c.height);   // zoom strip 20: the layers get height - 20
        rig.scope.layoutLayers();

        EXPECT_EQ (rig.scope.layers_area, juce::Rectangle<int> (0, 0, 600, c.height - 20)) << c.name;
        EXPECT_EQ (rig.scope.wave_layer.isVisible(), c.wave_shown) << c.name;
        if (c.wave_shown)
            EXPECT_EQ (rig.scope.wave_layer.getBounds(), c.wave) << c.name;
        EXPECT_EQ (rig.scope.fft_layer.isVisible(), c.fft_shown) << c.name;
        if (c.fft_shown)
        {
            EXPECT_EQ (rig.scope.fft_layer.getBounds(), c.fft) << c.name;
            EXPECT_EQ (rig.scope.fft_layer.isOpaque(), c.fft_opaque) << c.name;
        }
        EXPECT_EQ (rig.s.split_present, c.split) << c.name;
        // The overlay's two areas must match the layers' bounds in every case, also when a layer
        // is hidden.
        EXPECT_EQ (rig.scope.overlay.wave_area, rig.scope.wave_layer.getBounds()) << c.name;
        EXPECT_EQ (rig.scope.overlay.fft_area, rig.scope.fft_layer.getBounds()) << c.name;
        EXPECT_EQ (rig.s.meters_visibility_changed, 1) << c.name;

        // The second zoom bar runs along the spectrum only while it shares the view.
        const bool beside = c.fft_shown && c.view_mode != 2;
        EXPECT_EQ (rig.scope.zoom_vertical.isVisible(), beside) << c.name;
        if (beside)
        {
            // The vertical zoom bar has the spectrum's height and top and ends at its right edge.
            const auto bar = rig.scope.zoom_vertical.getBoundsInParent();
            EXPECT_EQ (bar.getHeight(), c.fft.getHeight()) << c.name;
            EXPECT_EQ (bar.getRight(), c.fft.getRight()) << c.name;
            EXPECT_EQ (bar.getY(), c.fft.getY()) << c.name;
        }
    }
}

TEST (Scope, PanelsZoomStripAndFullScreen)
{
    // The panel starts at 0 when the scope is 499 wide and at 40 % of 1000, that is 400. The zoom
    // strip is 20 scaled by ui_scale (30 at 1.5), and 0 in full screen.
    struct Case { const char* name; int width; uint8_t full_screen; float ui_scale; int panel_x; int zoom_height; };
    const Case cases[] = {
        { "narrow: panels over the full width", 499, 0, 1.0f, 0, 20 },
        { "wide: panels from 40 %",             1000, 0, 1.0f, 400, 20 },
        { "scaled zoom strip",                  1000, 0, 1.5f, 400, 30 },
        { "full screen: no zoom strip",         1000, 1, 1.0f, 400, 0 },
    };
    for (const auto& c : cases)
    {
        ScopeRig rig (c.width, 300);
        // Set on the record before setBounds, so the resize uses them.
        rig.record.preset.view.full_screen = c.full_screen;
        rig.record.ui_scale = c.ui_scale;
        rig.scope.setBounds (0, 0, c.width, 300);
        // The colour selector and the about panel are 285 high in every case, whatever height the
        // zoom strip takes.
        EXPECT_EQ (rig.scope.colour_selector.getBounds(), juce::Rectangle<int> (c.panel_x, 0, c.width - c.panel_x, 285)) << c.name;
        EXPECT_EQ (rig.scope.about.getBounds(), rig.scope.colour_selector.getBounds()) << c.name;
        EXPECT_FALSE (rig.scope.about.isVisible()) << c.name;
        EXPECT_EQ (rig.scope.zoom.getBounds(), juce::Rectangle<int> (0, 300 - c.zoom_height, c.width, c.zoom_height)) << c.name;
        EXPECT_EQ (rig.scope.layers_area.getHeight(), 300 - c.zoom_height) << c.name;
        // The split bar reaches 16 pixels above and below the 300-high scope: 300 + 2 × 16 = 332.
        EXPECT_EQ (rig.scope.resizer.getBounds(), juce::Rectangle<int> (0, -16, c.width, 332)) << c.name;
    }
}

TEST (Scope, ToggleTheSideViewTwiceRestoresTheWidth)
{
    ScopeRig rig (1000, 300);
    rig.scope.setBounds (0, 0, 1000, 300);
    int splitCalls = 0;
    rig.scope.constrainer.on_split_changed = [&] { ++splitCalls; };
    EXPECT_EQ (rig.scope.resizer.side_open, 0);
    EXPECT_EQ (rig.scope.last_width, 1000);

    // First opening without a remembered width: the width less a tenth of the last layout.
    rig.scope.toggleSideView();
    // last_width is 1000, so the width becomes 1000 − 100 = 900, stored as 900 / 1000 = 0.9; the
    // content area is 8 narrower, 892.
    EXPECT_EQ (rig.scope.getWidth(), 900);
    EXPECT_EQ (rig.s.meters_panel_open, 1);
    EXPECT_FLOAT_EQ (rig.s.scope_width, 0.9f);
    EXPECT_EQ (splitCalls, 1);
    EXPECT_EQ (rig.scope.resizer.side_open, 1);
    EXPECT_EQ (rig.scope.area.getWidth(), 892);

    rig.scope.setBounds (0, 0, 700, 300);   // the user drags the split
    rig.scope.toggleSideView();             // close: full width, the 700 remembered
    EXPECT_EQ (rig.scope.getWidth(), 1000);
    EXPECT_EQ (rig.s.meters_panel_open, 0);
    EXPECT_FLOAT_EQ (rig.s.scope_width, 1.0f);

    rig.scope.toggleSideView();             // open again at the remembered width
    // The remembered 700 is stored as 700 / 1000 = 0.7 of the full width.
    EXPECT_EQ (rig.scope.getWidth(), 700);
    EXPECT_FLOAT_EQ (rig.s.scope_width, 0.7f);
}

TEST (Scope, SplitBarColours)
{
    struct Case { const char* name; uint8_t side_open; uint8_t hovered; juce::Colour expected; };
    // An opaque background, so a bar that paints nothing reads back as this colour.
    const auto under = juce::Colour (0xFF0000FF);
    // Hover lays 0xff606060 at alpha 128 over what lies below: the background when closed, the
    // dark grey when open.
    const Case cases[] = {
        { "closed: transparent", 0, 0, under },
        { "open: dark grey",     1, 0, juce::Colour (0xff252525) },
        { "hovered, closed",     0, 1, under.overlaidWith (juce::Colour (0xff606060).withAlpha ((juce::uint8) 128)) },
        { "hovered, open",       1, 1, juce::Colour (0xff252525).overlaidWith (juce::Colour (0xff606060).withAlpha ((juce::uint8) 128)) },
    };
    for (const auto& c : cases)
    {
        ScopeRig rig (600, 100);
        // The bar is sized to the image and painted straight into it.
        rig.scope.resizer.setBounds (0, 0, 100, 50);
        rig.scope.resizer.side_open = c.side_open;
        rig.scope.resizer.hovered = c.hovered;
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        image.clear (image.getBounds(), under);
        {
            juce::Graphics g (image);
            rig.scope.resizer.paint (g);
        }
        // x = 95 lies in the rightmost 8 columns of the 100-wide bar; the tolerance of 1 allows
        // for rounding in the blend.
        EXPECT_TRUE (sameColour (image.getPixelAt (95, 10), c.expected, 1)) << c.name;
        EXPECT_EQ (image.getPixelAt (80, 10), under) << c.name;   // only the 8-pixel strip
    }
}

TEST (Scope, ZoomRangesAndHintsReachTheRecord)
{
    TTEST_HOME home = redirectHome (false, false);
    TSOUND_STORE& s = *getSoundStore();
    DATA_MANAGER record;
    juce::String lastMessage;
    int lastLevel = -1;
    record.on_message = [&] (const juce::String& text, int level) { lastMessage = text; lastLevel = level; };
    {
        // The scope lives in an inner block, so the record's ranges are checked after the scope is
        // destroyed.
        SCOPE scope;
        scope.setRecord (&record);
        EXPECT_EQ (scope.wave_layer.zoom, &scope.zoom);
        EXPECT_EQ (scope.fft_layer.zoom_vertical, &scope.zoom_vertical);
        EXPECT_EQ (scope.zoom_vertical.min_span, 16);
        EXPECT_EQ (scope.wave_layer.getComponentID(), "wavform_view");
        EXPECT_EQ (scope.resizer.getComponentID(), "RESIZE");

        // With scroll off, a new range marks both the waves and the spectrum for redraw.
        s.scroll = 0;
        s.redraw_waves = 0;
        scope.zoom.setRange (0.2, 0.6);
        EXPECT_EQ (s.redraw_waves, 1);
        EXPECT_EQ (s.fft.redraw, 1);

        // With scroll on, a range change sends this hint at level 1 through the record's
        // on_message.
        s.scroll = 1;
        scope.zoom.setRange (0.25, 0.75);
        EXPECT_EQ (lastMessage, "For no blurry wavform, disable scroll or reduce loop length instead of zoom ");
        EXPECT_EQ (lastLevel, 1);
        scope.zoom_vertical.setRange (0.1, 0.3);
    }
    // Only the last ranges remain: 0.75 − 0.25 = 0.5 from 0.25, and 0.3 − 0.1 = 0.2 from 0.1. The
    // second is checked within 1e-12 because that subtraction is not exact in doubles.
    EXPECT_DOUBLE_EQ (record.wave_zoom.length, 0.5);
    EXPECT_DOUBLE_EQ (record.wave_zoom.start, 0.25);
    EXPECT_NEAR (record.zoom2.length, 0.2, 1e-12);
    EXPECT_DOUBLE_EQ (record.zoom2.start, 0.1);
}

TEST (Scope, SplitConstrainerTellsTheEditorInOrder)
{
    KIV_CONT constrainer;
    std::vector<std::string> calls;
    constrainer.on_resize_start = [&] { calls.push_back ("start:" + std::to_string (constrainer.resizing)); };
    constrainer.on_split_changed = [&] { calls.push_back ("split:" + std::to_string (constrainer.resizing)); };
    // Three callbacks in this order, each while resizing is still 1; resizing reads 0 only after
    // resizeEnd returns.
    constrainer.resizeStart();
    constrainer.resizeEnd();
    EXPECT_EQ (calls, (std::vector<std::string> { "start:1", "split:1", "split:1" }));
    EXPECT_EQ (constrainer.resizing, 0);

    KIV_CONT bare;   // callbacks not installed: not called
    bare.resizeStart();
    bare.resizeEnd();
}
