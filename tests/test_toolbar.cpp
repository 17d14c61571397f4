// The toolbar: labels and colours per cell and state, the pointer rules fed with synthetic
// events (clicks, the position drag with its copy rules, value drags, wheel steps and
// limits, double clicks), the apply helpers, the page hooks and the sweep-restart requests.
#include "tests/toolbar_fixture.h"
#include "editor/plugin_editor.h"
#include "engine/setting_ranges.h"
#include "engine/slot_operations.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Mods = juce::ModifierKeys;
const Mods LEFT = Mods::leftButtonModifier;
const Mods RIGHT = Mods::rightButtonModifier;
const Mods MIDDLE = Mods::middleButtonModifier;
const Mods CTRL = Mods::ctrlModifier;

// Merges two modifier sets by OR-ing their raw flags, so one event can hold a button and a key
// together. For example, LEFT with CTRL gives a set in which the left button is down and Ctrl is
// held.
Mods both (Mods a, Mods b)
{
    return Mods (a.getRawFlags() | b.getRawFlags());
}
}

// Every case starts from the same baseline, applies its own change and reads one cell's label
// after refreshCells. The copy made first puts position 0's instance into slot 16 as well, so
// switching to group 1 shows cell 0 as that copy, marked by a leading star.
TEST (Toolbar, LabelsPerCellAndState)
{
    TTOOLBAR_FIXTURE f (2);   // positions 0 and 1
    auto& s = f.store();
    // Later cases rely on slot 16 holding the copy, so a failed copy stops the test here rather
    // than giving confusing label mismatches.
    ASSERT_TRUE (copyPosition (s, 0, 16).done);   // position 0's instance, copied into group "B"
    // Both slots get the same name, so the star in "*kick" is the only thing that tells the copy
    // from the original.
    s.slots[0].name = "kick";
    s.slots[16].name = "kick";

    // One row of the table: a description for SCOPED_TRACE, a change to apply to the store, the
    // cell index to read and the label expected there.
    struct Case
    {
        const char* what;
        std::function<void (TSOUND_STORE&)> set;
        int cell;
        const char* label;
    };
    // Some worked rows. "sound latency" uses view mode 4, which selects position 1, so slot 1's
    // latency of 7 is shown instead of the global 480. Channel mode 4 gives "L+R 2", and mode 5
    // with dual_stacked gives "M+S 1". The spectrum cell reads "FFT-", "FFT+" or "FFT" for
    // waveforms only, both, and spectrum only.
    const Case cases[] = {
        { "an original", [] (TSOUND_STORE&) {}, 0, "kick" },
        { "a free position", [] (TSOUND_STORE&) {}, 5, " " },
        { "a copy", [] (TSOUND_STORE& st) { st.groups.select (1, false); }, 0, "*kick" },
        { "the group", [] (TSOUND_STORE& st) { st.groups.select (1, false); }, CELL_SETS, "B" },
        { "sum", [] (TSOUND_STORE&) {}, CELL_SUM, "sum" },
        { "layers", [] (TSOUND_STORE&) {}, CELL_LAYERS, "layers" },
        { "sum with layers", [] (TSOUND_STORE& st) { st.view.sum_with_layers = 1; }, CELL_LAYERS, "sum+layers" },
        { "sum with stack", [] (TSOUND_STORE& st) { st.view.sum_with_stack = 1; }, CELL_STACK, "sum+stack" },
        { "beat division", [] (TSOUND_STORE& st) { st.sync.index = 4; }, CELL_BEAT, "bar" },
        { "free hz", [] (TSOUND_STORE& st) { st.free_hz_mode = 1; }, CELL_BEAT, "2.00 hz" },
        { "auto hz", [] (TSOUND_STORE& st) { st.free_hz_mode = 1; st.auto_hz.mode = 1; }, CELL_BEAT, "auto hz" },
        { "mid", [] (TSOUND_STORE&) {}, CELL_LR, "M" },
        { "pair overlaid", [] (TSOUND_STORE& st) { st.channel_mode = 4; }, CELL_LR, "L+R 2" },
        { "pair stacked", [] (TSOUND_STORE& st) { st.channel_mode = 5; st.dual_stacked = 1; }, CELL_LR, "M+S 1" },
        { "global latency", [] (TSOUND_STORE& st) { st.global_latency = 480; }, CELL_LAT, "lat 480" },
        { "sound latency", [] (TSOUND_STORE& st) { st.view.setMode (4); st.slots[1].latency = 7; st.global_latency = 480; }, CELL_LAT, "lat 7" },
        { "scale", [] (TSOUND_STORE&) {}, CELL_SCALE, "1.00" },
        { "scale 2.5", [] (TSOUND_STORE& st) { st.view.scale = 2.5f; }, CELL_SCALE, "2.50" },
        { "waveforms only", [] (TSOUND_STORE&) {}, CELL_FFT, "FFT-" },
        { "both", [] (TSOUND_STORE& st) { st.fft.show_fft = 1; }, CELL_FFT, "FFT+" },
        { "spectrum only", [] (TSOUND_STORE& st) { st.fft.show_fft = 1; st.fft.fft_only = 1; }, CELL_FFT, "FFT" },
        { "static name", [] (TSOUND_STORE&) {}, CELL_ABOUT, "about" },
    };

    // All cases share one store, so every field that any case may change is reset before each
    // case. A new case that touches another field needs its reset added here, or that change leaks
    // into the cases after it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        s.groups.select (0, false);
        s.view.setMode (0);
        s.view.sum_with_layers = s.view.sum_with_stack = 0;
        s.sync.index = 2;
        s.free_hz_mode = 0;
        s.auto_hz.mode = 0;
        s.channel_mode = 2;
        s.dual_stacked = 0;
        s.global_latency = 0;
        s.fft.show_fft = s.fft.fft_only = 0;
        s.view.scale = 1.0f;
        c.set (s);
        // Labels are rebuilt from the store only by this call, so without it the check would read
        // the previous case's label.
        f.bar().refreshCells();
        EXPECT_EQ (f.bar().cells[c.cell].label, juce::String (c.label));
    }

    // Without a record a toolbar shows no labels at all.
    TOOLBAR bare;
    bare.setBounds (0, 0, 960, 35);
    for (const auto& cell : bare.cells)
        EXPECT_TRUE (cell.label.isEmpty());
}

TEST (Toolbar, ColoursPerCellAndState)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    // Colours are compared as ARGB integers. The on and off colours must differ, or every on/off
    // check below would pass whatever the cell showed.
    const auto on = toolbarOnColour (s).getARGB();
    const auto off = toolbarOffColour (s).getARGB();
    ASSERT_NE (on, off);

    // Refreshes the one cell before reading it, so the store change made just before is reflected
    // in its colour.
    auto colour = [&f] (int cell) { f.bar().refreshCell (cell); return (uint32_t) f.bar().cells[cell].colour; };

    // View mode 0 lights "sum" and mode 1 lights "layers"; each mode turns the other cell off.
    EXPECT_EQ (colour (CELL_SUM), on);
    EXPECT_EQ (colour (CELL_LAYERS), off);
    s.view.setMode (1);
    EXPECT_EQ (colour (CELL_SUM), off);
    EXPECT_EQ (colour (CELL_LAYERS), on);

    EXPECT_EQ (colour (CELL_FREEZE), off);
    s.frozen = 1;
    EXPECT_EQ (colour (CELL_FREEZE), on);
    s.frozen = 0;

    // The latency cell uses the off colour outside the sound view. In mode 3 it takes some other
    // colour, and that colour must be fully opaque.
    EXPECT_EQ (colour (CELL_LAT), off);          // not in sound view
    s.view.setMode (3);
    EXPECT_NE (colour (CELL_LAT), off);
    EXPECT_EQ (juce::Colour (colour (CELL_LAT)).getAlpha(), 255);

    // The sets cell takes the colour of the current group, which is group 0 here.
    EXPECT_EQ (colour (CELL_SETS), (uint32_t) s.groups.group_colours[0]);

    // A position's hue from its stroke colour, its lightness from the on or off colour.
    const auto enabled = juce::Colour (colour (0));
    // With two positions in the fixture, cell 5 is a free position, so its lightness must follow
    // the off colour.
    const auto freeCell = juce::Colour (colour (5));
    EXPECT_NEAR (enabled.getLightness(), toolbarOnColour (s).getLightness(), 0.01f);
    EXPECT_NEAR (freeCell.getLightness(), toolbarOffColour (s).getLightness(), 0.01f);
    EXPECT_NEAR (enabled.getHue(), juce::Colour (s.skin_main.stroke[0]).getHue(), 0.01f);

    // "clear" lights while pressed, "scale" while a button is down on it.
    f.hover (CELL_CLEAR);
    // These cells are read straight from cells without refreshCell, so the press and the release
    // must update the colour themselves.
    f.bar().mouseDown (f.event (f.centreOf (CELL_CLEAR)));
    EXPECT_EQ ((uint32_t) f.bar().cells[CELL_CLEAR].colour, on);
    f.bar().mouseUp (f.event (f.centreOf (CELL_CLEAR), {}));
    EXPECT_EQ ((uint32_t) f.bar().cells[CELL_CLEAR].colour, off);

    f.hover (CELL_SCALE);
    f.bar().mouseDown (f.event (f.centreOf (CELL_SCALE)));
    EXPECT_EQ ((uint32_t) f.bar().cells[CELL_SCALE].colour, on);
    f.bar().mouseUp (f.event (f.centreOf (CELL_SCALE), {}));
    EXPECT_EQ ((uint32_t) f.bar().cells[CELL_SCALE].colour, off);
}

// The default fixture lays the bar out at 960 by 35 pixels. That gives two rows of sixteen cells,
// each 60 by 17: cell 15 ends the first row at x 900, and cell 16 starts the second row at y 17.
// The skin cell sits at x 600 on the second row. Its hue strip is the cell's rightmost 12 pixels:
// 600 + 60 - 12 = 648.
TEST (Toolbar, LayoutGivesThirtyTwoCellsAndTheHueStrip)
{
    TTOOLBAR_FIXTURE f;
    auto& bar = f.bar();
    EXPECT_EQ (bar.cells[0].bounds, juce::Rectangle<int> (0, 0, 60, 17));
    EXPECT_EQ (bar.cells[15].bounds, juce::Rectangle<int> (900, 0, 60, 17));
    EXPECT_EQ (bar.cells[16].bounds, juce::Rectangle<int> (0, 17, 60, 17));
    EXPECT_EQ (bar.cells[CELL_SKIN].bounds, juce::Rectangle<int> (600, 17, 60, 17));
    EXPECT_EQ (bar.hue_strip, juce::Rectangle<int> (648, 17, 12, 17));
    // The menu scale is the skin's text scale multiplied by the record's ui scale.
    EXPECT_FLOAT_EQ (bar.menu_scale, f.store().skin_main.text_scale * f.record().ui_scale);
    EXPECT_EQ (bar.cell_names[CELL_BEAT], "beat");
}

TEST (Toolbar, HelpTextsFollowThePointerOnlyForTheLiveEditor)
{
    TTOOLBAR_FIXTURE f;
    f.hover (CELL_SCALE);
    EXPECT_TRUE (f.said ("tool, move over a cell to get description", 0));
    EXPECT_TRUE (f.said (" DragY/wheel = scale. Ctrl = fine. Right clic: reset. Double clic: auto scale according to peak.", 0));
    f.hover (CELL_LAT);
    EXPECT_TRUE (f.said (" Latency | clic a sound number first.", 0));
    // Mode 3 is the sound view, and there the latency help changes from the "clic a sound number
    // first" hint to the manual-shift description.
    f.store().view.setMode (3);
    f.hover (CELL_SCALE);
    f.hover (CELL_LAT);
    EXPECT_TRUE (f.said (" For daws not reporting latency, Drag/wheel Y: manual shift in samples. CTRL fine adjust. Dble clic to type value. Rclic to reset", 0));

    // With slot 0's editor_shown cleared, hovering must print nothing at all, which is what limits
    // help to the live editor.
    f.lines.clear();
    f.store().slots[0].editor_shown = 0;
    f.hover (CELL_ABOUT);
    EXPECT_TRUE (f.lines.empty());
}

TEST (Toolbar, PositionCellsSelectOnReleaseToggleAndInvert)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    auto& bar = f.bar();

    // A press, a move of 3 pixels and the release: the position alone, on the release.
    const auto p = f.centreOf (1);
    // The press alone must not change the view; the selection happens only on release. A 3-pixel
    // move does not show the floating drag cell. The release then sets view mode 4 with position 1
    // selected.
    f.hover (1);
    bar.mouseDown (f.event (p));
    EXPECT_EQ (s.view.mode, 0);
    bar.mouseDrag (f.event (p + juce::Point<int> (3, 3), LEFT, p));
    EXPECT_EQ (bar.drag_visible, 0);
    bar.mouseUp (f.event (p + juce::Point<int> (3, 3), {}, p));
    EXPECT_EQ (s.view.mode, 4);
    EXPECT_EQ (s.view.selected_position, 1);

    // Right: enabled toggles; a free position cannot be switched on.
    f.click (1, RIGHT);
    EXPECT_EQ (s.slots[1].enabled, 0);
    f.click (1, RIGHT);
    EXPECT_EQ (s.slots[1].enabled, 1);
    // The fixture has two positions, so cell 7 is free and a right click must leave its enabled
    // flag at 0.
    f.click (7, RIGHT);
    EXPECT_EQ (s.slots[7].enabled, 0);

    // Middle: invert.
    f.click (1, MIDDLE);
    EXPECT_EQ (s.slots[1].invert, 1);
}

TEST (Toolbar, DragFortyPixelsDownMovesOneGroupAndSwaps)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    auto& bar = f.bar();
    auto& a = f.record (0);

    // A quarter of the 35-pixel bar height, truncated to 8, so the press lands in the upper row,
    // inside cell 0 at x 30.
    const int q = (int) (35 * 0.25f);
    const juce::Point<int> press (30, q);
    f.hover (0);
    bar.mouseDown (f.event (press));
    // Moving 40 pixels down shows the floating cell and steps one group: the drag group and the
    // current group both become 1, and the drag help is printed.
    bar.mouseDrag (f.event ({ 30, q + 40 }, LEFT, press));
    EXPECT_EQ (bar.drag_visible, 1);
    EXPECT_EQ (bar.drag_group, 1);
    EXPECT_EQ (s.currentGroup(), 1);
    EXPECT_TRUE (f.said (" Move vertically to change group, horizontally to swap at other position.", 1));

    // Sideways onto cell 2, then released: position 0 moves to 18 (group "B", cell 2).
    bar.mouseDrag (f.event ({ 150, q + 40 }, LEFT, press));
    EXPECT_EQ (bar.drag_target, 2);
    bar.mouseUp (f.event ({ 150, q + 40 }, {}, press));
    EXPECT_EQ (bar.drag_visible, 0);
    EXPECT_EQ (a.instance_index, 18);
    EXPECT_EQ (s.slots[18].data.load(), &a);
    EXPECT_EQ (s.slots[0].data.load(), nullptr);
    EXPECT_EQ (s.main_instance, 18);
    EXPECT_EQ (s.currentGroup(), 1);
    EXPECT_EQ (bar.cells[2].label, "0");
}

TEST (Toolbar, RefusedSwapLeavesTheSlotsAndPrintsTheRefusal)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    auto& bar = f.bar();
    // The copy lands in slot 16, which is cell 0 of group 1; selecting group 1 and refreshing
    // makes cell 0 show it.
    ASSERT_TRUE (copyPosition (s, 1, 16).done);   // a copy of position 1 in group "B"
    s.groups.select (1, false);
    bar.refreshCells();

    // The copy dragged onto another cell of its own group.
    const int q = (int) (35 * 0.25f);
    const juce::Point<int> press (30, q);
    f.hover (0);
    bar.mouseDown (f.event (press));
    // A sideways move of 60 pixels, from x 30 to x 90, with no vertical change, so the drop
    // targets cell 1 of the same group. That swap is refused: both slots and the instance index
    // stay as they were, and the drag state is fully cleared.
    bar.mouseDrag (f.event ({ 90, q }, LEFT, press));
    bar.mouseUp (f.event ({ 90, q }, {}, press));

    EXPECT_TRUE (f.said (SWAP_REFUSAL_TEXT, 1));
    EXPECT_EQ (s.slots[16].data.load(), &f.record (1));
    EXPECT_EQ (s.slots[17].data.load(), nullptr);
    EXPECT_EQ (f.record (1).instance_index, 1);
    EXPECT_EQ (bar.drag_visible, 0);
    EXPECT_EQ (bar.drag_armed, 0);

    // A drag that comes back to where it began swaps nothing and leaves no floating cell.
    bar.mouseDown (f.event (press));
    bar.mouseDrag (f.event ({ 30, q + 20 }, LEFT, press));
    bar.mouseDrag (f.event (press + juce::Point<int> (1, 0), LEFT, press));
    bar.mouseUp (f.event (press + juce::Point<int> (1, 0), {}, press));
    EXPECT_EQ (bar.drag_visible, 0);
    EXPECT_EQ (s.slots[16].data.load(), &f.record (1));
}

TEST (Toolbar, WheelStepsAndLimitsPerCell)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();

    // Latency: 10 a notch, 1 with Ctrl, within 0..16777215.
    f.wheel (CELL_LAT, -1.0f);
    EXPECT_EQ (s.global_latency, 0);
    f.wheel (CELL_LAT, 1.0f);
    EXPECT_EQ (s.global_latency, 10);
    f.wheel (CELL_LAT, 1.0f, CTRL);
    EXPECT_EQ (s.global_latency, 11);
    s.global_latency = 16777210;
    f.wheel (CELL_LAT, 1.0f);
    EXPECT_EQ (s.global_latency, 16777215);
    EXPECT_EQ (f.bar().cells[CELL_LAT].label, "lat 16777215");

    // Scale within 0.2..6.
    s.view.scale = 5.5f;
    // From 5.5 a coarse step is cut to the 6.0 ceiling. A Ctrl notch down gives 5.9, a fine step
    // of 0.1. From 0.5 a coarse step down is cut to the 0.2 floor.
    f.wheel (CELL_SCALE, 1.0f);
    EXPECT_FLOAT_EQ (s.view.scale, 6.0f);
    f.wheel (CELL_SCALE, -1.0f, CTRL);
    EXPECT_FLOAT_EQ (s.view.scale, 5.9f);
    s.view.scale = 0.5f;
    f.wheel (CELL_SCALE, -1.0f);
    EXPECT_FLOAT_EQ (s.view.scale, 0.2f);

    // Free frequency within 0.1..4000.
    s.free_hz_mode = 1;
    s.free_hz = 3000.0f;
    // A notch up from 3000 Hz is cut to 4000. A wheel delta of -0.9 from 0.15 Hz is cut to the 0.1
    // floor.
    f.wheel (CELL_BEAT, 1.0f);
    EXPECT_FLOAT_EQ (s.free_hz, 4000.0f);
    s.free_hz = 0.15f;
    f.wheel (CELL_BEAT, -0.9f);
    EXPECT_FLOAT_EQ (s.free_hz, 0.1f);
    s.free_hz_mode = 0;

    // Beat divisions 0..6; up goes to the shorter one.
    s.sync.index = 0;
    // Index 0 is the end that the up direction moves towards, so up there changes nothing. One
    // step down gives index 1, which is half a beat, and the sweep length is recomputed from it at
    // once.
    f.wheel (CELL_BEAT, 1.0f);
    EXPECT_EQ (s.sync.index, 0);
    f.wheel (CELL_BEAT, -1.0f);
    EXPECT_EQ (s.sync.index, 1);
    EXPECT_DOUBLE_EQ (s.sync.beats, 0.5);
    EXPECT_DOUBLE_EQ (s.dur.sweep_samples, 0.5 * s.dur.samples_per_beat);

    // Channel modes: down forwards, up backwards, modulo 6.
    s.channel_mode = 0;
    // Down steps forwards through the six modes and wraps from 5 to 0. One step up from 0 wraps
    // back to 5, the unstacked mid/side pair, labelled "M+S 2".
    const int forwards[] = { 1, 2, 3, 4, 5, 0 };
    for (int expected : forwards)
    {
        f.wheel (CELL_LR, -1.0f);
        EXPECT_EQ (s.channel_mode, expected);
    }
    f.wheel (CELL_LR, 1.0f);
    EXPECT_EQ (s.channel_mode, 5);
    EXPECT_EQ (f.bar().cells[CELL_LR].label, "M+S 2");

    // Groups on a position cell (dy = 0 counts as down); "sets" ignores dy = 0.
    f.wheel (3, 0.0f);
    EXPECT_EQ (s.currentGroup(), 1);
    f.wheel (CELL_SETS, 0.0f);
    EXPECT_EQ (s.currentGroup(), 1);
    f.wheel (CELL_SETS, 1.0f);
    EXPECT_EQ (s.currentGroup(), 0);
    f.wheel (CELL_SETS, 1.0f);
    EXPECT_EQ (s.currentGroup(), 0);

    // View modes with Ctrl, 0..18.
    f.wheel (CELL_SUM, 1.0f, CTRL);
    EXPECT_EQ (s.view.mode, 0);
    f.wheel (CELL_SUM, -1.0f, CTRL);
    EXPECT_EQ (s.view.mode, 1);

    // Spectrum modes cycle; spectrogram opacity within 0..1.
    f.wheel (CELL_FFT, 1.0f);
    EXPECT_EQ (f.bar().cells[CELL_FFT].label, "FFT");
    f.wheel (CELL_FFT, 1.0f);
    EXPECT_EQ (f.bar().cells[CELL_FFT].label, "FFT+");
    f.wheel (CELL_FFT, 1.0f);
    EXPECT_EQ (f.bar().cells[CELL_FFT].label, "FFT-");
    f.wheel (CELL_IMG, 3.0f);
    EXPECT_FLOAT_EQ (s.fft.spectro.alpha, 1.0f);
}

TEST (Toolbar, ValueDragsAndTheFineLatencyDragMoveBothWays)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    auto& bar = f.bar();

    // Presses with the left button plus mods, then sends events drag events at the press point.
    // Before each event it sets the tracker's normalised dy, so the value change comes from
    // dy_norm, not from the pointer position. The release carries mods without the button.
    auto drag = [&] (int cell, float s_norm, int events, Mods mods)
    {
        f.hover (cell);
        const auto p = f.centreOf (cell);
        bar.mouseDown (f.event (p, both (LEFT, mods)));
        for (int i = 0; i < events; ++i)
        {
            f.tracker.dy_norm = s_norm;
            bar.mouseDrag (f.event (p, both (LEFT, mods), p));
        }
        bar.mouseUp (f.event (p, mods, p));
    };

    s.global_latency = 100;
    // Fine: 4 events of a quarter sample make 1, so 100 becomes 101. Coarse: 2 events of 2.5 make
    // 5, so 100 becomes 105. Each downward drag of the same size returns exactly to 100.
    drag (CELL_LAT, -0.01f, 4, CTRL);   // up, fine: a quarter sample per event
    EXPECT_EQ (s.global_latency, 101);
    drag (CELL_LAT, 0.01f, 4, CTRL);    // down, fine
    EXPECT_EQ (s.global_latency, 100);
    drag (CELL_LAT, -0.01f, 2, {});     // up, coarse: 2.5 samples per event
    EXPECT_EQ (s.global_latency, 105);
    drag (CELL_LAT, 0.01f, 2, {});
    EXPECT_EQ (s.global_latency, 100);

    // 1.0 + 0.4 x 5 x 0.25 = 1.5. The downward image drag must leave the opacity at 0.0.
    drag (CELL_SCALE, -0.4f, 1, {});    // up: scale + 0.4 x 5 x 0.25
    EXPECT_FLOAT_EQ (s.view.scale, 1.5f);
    drag (CELL_IMG, 0.4f, 1, {});
    EXPECT_FLOAT_EQ (s.fft.spectro.alpha, 0.0f);
}

TEST (Toolbar, ScaleDoubleClickFollowsThePeak)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    struct Case { int mode; double sumPeak; double positionPeak; const char* label; };
    // Worked rows: a sum peak of 0.5 gives 1 / 0.5 = 2.00. Silence gives the 6.00 ceiling. Layers
    // use the sum peak, 0.25, which gives 4.00. Stack gives 1.00 whatever the peak. Mode 5 reads
    // position 2's peak, 0.8, giving 1.25. A peak of 10 would give 0.1 but is held at the 0.2
    // floor.
    const Case cases[] = {
        { 0, 0.5, 0.0, "2.00" },   // sum view
        { 0, 0.0, 0.0, "6.00" },   // silence
        { 1, 0.25, 0.0, "4.00" },  // layers read the sum
        { 2, 0.5, 0.0, "1.00" },   // stack: no auto scale
        { 5, 0.5, 0.8, "1.25" },   // sound view: position 2's peak
        { 0, 10.0, 0.0, "0.20" },
    };
    for (const auto& c : cases)
    {
        s.view.setMode (c.mode);
        s.dsp.peak_sum.peak = c.sumPeak;
        s.dsp.peaks[2].peak = c.positionPeak;
        f.hover (CELL_SCALE);
        f.bar().mouseDoubleClick (f.event (f.centreOf (CELL_SCALE)));
        EXPECT_EQ (f.bar().cells[CELL_SCALE].label, juce::String (c.label)) << c.mode << " " << c.sumPeak;
    }

    // Right button: ignored.
    s.view.setMode (0);
    s.dsp.peak_sum.peak = 0.5;
    s.view.scale = 3.0f;
    // The same double click with the right button must leave a scale of 3.0 untouched, even though
    // the 0.5 peak would give 2.0.
    f.bar().mouseDoubleClick (f.event (f.centreOf (CELL_SCALE), RIGHT));
    EXPECT_FLOAT_EQ (s.view.scale, 3.0f);
}

TEST (Toolbar, ApplyNoteHzMakesOneBeatOnePeriod)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    struct Case { int note, octave; float hz; };
    // Note 0 at octave 3 is 440 Hz, and each octave doubles or halves it. Note 3 is three
    // semitones up: 440 x 2^(3/12) = 523.25. Note 11 at octave 9 is cut to 4000 Hz, and octave -30
    // to 0.1 Hz.
    const Case cases[] = { { 0, 3, 440.0f }, { 0, 4, 880.0f }, { 0, 2, 220.0f }, { 3, 3, 523.2511f }, { 11, 9, 4000.0f }, { 0, -30, 0.1f } };
    for (const auto& c : cases)
    {
        s.note = c.note;
        s.octave = c.octave;
        f.bar().applyNoteHz();
        EXPECT_NEAR (s.free_hz, c.hz, 0.01f) << c.note << " " << c.octave;
        // The tempo is one beat per period, so it is hz x 60 with a floor of 5. For example, 440
        // Hz gives 26400, and 0.1 Hz gives 6, which is above the floor.
        EXPECT_NEAR (s.tempo, std::max (5.0, (double) s.free_hz * 60.0), 0.01);
    }
}

TEST (Toolbar, SweepRestartsAreRequestsEachInstanceTakes)
{
    TTOOLBAR_FIXTURE f (3);
    auto& s = f.store();
    for (int i = 0; i < 3; ++i)
        f.record (i).sample_counter = 1000 + i;

    // A view clear asks the current group's instances only.
    s.view.setMode (0);
    // Slot 40 is group 2, cell 8, so the third instance leaves group 0 and the clear in mode 0
    // must not flag it.
    ASSERT_TRUE (swapPositions (s, 2, 40).done);   // the third instance moves to group "C"
    f.click (CELL_CLEAR);
    EXPECT_TRUE (f.record (0).sweep_restart.pending());
    EXPECT_TRUE (f.record (1).sweep_restart.pending());
    EXPECT_FALSE (f.record (2).sweep_restart.pending());
    EXPECT_EQ (f.record (1).sample_counter, 1001);   // nobody wrote another instance's counter

    // Taking the request resets that instance's own counter and beat position to zero and clears
    // the pending flag.
    takeSweepRestart (f.record (1));
    EXPECT_EQ (f.record (1).sample_counter, 0);
    EXPECT_EQ (f.record (1).beat_position, 0.0);
    EXPECT_FALSE (f.record (1).sweep_restart.pending());

    // restartSweeps asks every instance.
    f.bar().restartSweeps();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (f.record (i).sweep_restart.pending());

    // The instance's own block takes it before recording.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Running the instance's block consumes its pending request, as takeSweepRestart does.
    f.instances[2]->processBlock (buffer, midi);
    EXPECT_FALSE (f.record (2).sweep_restart.pending());
}

TEST (Toolbar, ClearsAndTheirRightClickVariant)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    s.dur.sweep_samples = 1000;
    // Writes 1.0 at sample 10 of channel 0 in traces 0, 1 and 2, so each clear shows which traces
    // it touched.
    auto fill = [&s] { for (int b = 0; b < 3; ++b) s.traces[b][0][10] = 1.0f; };

    fill();
    s.view.setMode (0);
    // In the sum view only trace 0 is cleared, and exactly one invalidation is counted.
    f.click (CELL_CLEAR);
    EXPECT_EQ (s.traces[0][0][10], 0.0f);
    EXPECT_EQ (s.traces[1][0][10], 1.0f);
    EXPECT_EQ (f.invalidations, 1);

    fill();
    s.view.setMode (4);   // position 1
    // With position 1 selected, trace 2 is cleared and trace 1 is kept.
    f.click (CELL_CLEAR);
    EXPECT_EQ (s.traces[2][0][10], 0.0f);
    EXPECT_EQ (s.traces[1][0][10], 1.0f);

    fill();
    s.repaint_all = 0;
    f.hover (CELL_CLEAR);
    // A right press clears all three traces during the press itself, before any release, and
    // leaves repaint_all at 0.
    f.bar().mouseDown (f.event (f.centreOf (CELL_CLEAR), RIGHT));
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ (s.traces[b][0][10], 0.0f);
    EXPECT_EQ (s.repaint_all, 0);   // the full clear stops before the repaint request
    f.bar().mouseUp (f.event (f.centreOf (CELL_CLEAR), {}));
}

TEST (Toolbar, CellsSteerViewsFreezeAndOpenOnlyTheirPages)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    auto& bar = f.bar();
    juce::StringArray opened;
    // Pages that close as soon as they open.
    bar.pages.sync = [&opened] (TOOLBAR& t, std::function<void()> closed)
    {
        opened.add ("sync");
        t.hz_slider = reinterpret_cast<kiv_slider*> (&t);
        closed();
    };
    bar.pages.paint = [&opened] (TOOLBAR&, std::function<void()> closed) { opened.add ("paint"); closed(); };
    bar.pages.meters = [&opened] (TOOLBAR&, std::function<void()> closed) { opened.add ("meters"); closed(); };
    int instancesShown = 0, metersToggled = 0;
    bar.on_open_instances = [&instancesShown] { ++instancesShown; };
    bar.on_toggle_meters = [&metersToggled] { ++metersToggled; };

    // Left on stack gives mode 2. Right on layers gives mode 1 with sum_with_layers set. Left on
    // sum returns to mode 0.
    f.click (CELL_STACK);
    EXPECT_EQ (s.view.mode, 2);
    f.click (CELL_LAYERS, RIGHT);
    EXPECT_EQ (s.view.mode, 1);
    EXPECT_EQ (s.view.sum_with_layers, 1);
    f.click (CELL_SUM);
    EXPECT_EQ (s.view.mode, 0);

    f.click (CELL_FREEZE);
    EXPECT_EQ (s.frozen.load(), 1);
    f.click (CELL_FREEZE);
    EXPECT_EQ (s.frozen.load(), 0);

    // Left on beat opens the sync page, and right on beat sets scroll.
    f.click (CELL_BEAT);
    EXPECT_EQ (bar.hz_slider, nullptr);   // the page closed
    f.click (CELL_BEAT, RIGHT);
    EXPECT_EQ (s.scroll, 1);

    // Right on sets sets sets_view and calls on_open_instances once.
    f.click (CELL_SETS, RIGHT);
    EXPECT_EQ (s.sets.sets_view, 1);
    EXPECT_EQ (instancesShown, 1);

    // Left on meters opens the meters page, and right on meters calls the toggle hook once.
    f.click (CELL_METERS);
    f.click (CELL_METERS, RIGHT);
    EXPECT_EQ (metersToggled, 1);

    f.click (CELL_IMG);
    EXPECT_EQ (s.fft.spectro.show, 1);

    // A right click resets the global latency to 0.
    f.click (CELL_LAT, RIGHT);
    EXPECT_EQ (s.global_latency, 0);

    // The hue strip of "skin" takes the press for a hue drag; the rest of the cell opens the page.
    const auto strip = bar.hue_strip.getCentre();
    f.hover (CELL_SKIN);
    bar.mouseDown (f.event (strip));
    EXPECT_EQ (bar.hue_drag, 1);
    bar.mouseUp (f.event (strip, {}));
    f.click (CELL_SKIN);
    EXPECT_EQ (opened.joinIntoString (","), "sync,meters,paint");

    // A toolbar outside an editor: "about" finds no panel and does nothing.
    f.click (CELL_ABOUT);
}

TEST (Toolbar, HueDragTurnsTheSumOrTheSelectedPositionsColours)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    auto& skin = s.skin_main;
    auto& bar = f.bar();
    const auto strip = bar.hue_strip.getCentre();

    // Presses the strip, sets the tracker's dy to shift, sends one drag event and releases.
    auto hueDrag = [&] (float shift)
    {
        bar.mouseDown (f.event (strip));
        f.tracker.dy_norm = shift;
        bar.mouseDrag (f.event (strip, LEFT, strip));
        bar.mouseUp (f.event (strip, {}));
    };

    s.view.setMode (0);
    const float sumHue = skin.getColour (COLOUR_SUM_STROKE).getHue();
    // In the sum view a dy of 0.4 is expected to turn the sum stroke hue up by 0.1, wrapped into
    // 0..1.
    hueDrag (0.4f);
    EXPECT_NEAR (skin.getColour (COLOUR_SUM_STROKE).getHue(), std::fmod (sumHue + 0.1f, 1.0f), 0.01f);

    s.view.setMode (3);
    const int id = soundStrokeColourId (skin.first_sound_colour_id, 0);
    const float hue = skin.getColour (id).getHue();
    // In mode 3 a dy of -0.25 is expected to turn the hue of both id and id + 1 down by 0.25.
    // Adding 1 before fmod keeps the expected value in 0..1.
    hueDrag (-0.25f);
    float expected = std::fmod (hue - 0.25f + 1.0f, 1.0f);
    EXPECT_NEAR (skin.getColour (id).getHue(), expected, 0.01f);
    EXPECT_NEAR (skin.getColour (id + 1).getHue(), expected, 0.01f);
}

TEST (Toolbar, EditorShowsTheToolbarWithItsLabels)
{
    redirectHome (true, false);
    TrelvikAudioProcessor processor;
    auto e = std::make_unique<TrelvikAudioProcessorEditor> (processor);
    auto& bar = e->toolbar;
    // A new processor has one instance, so cell 0 shows "0" and cell 1 is blank. The other cells
    // show group "A", a latency of 0 and waveforms only.
    EXPECT_EQ (bar.cells[0].label, "0");
    EXPECT_EQ (bar.cells[1].label, " ");
    EXPECT_EQ (bar.cells[CELL_SETS].label, "A");
    EXPECT_EQ (bar.cells[CELL_LAT].label, "lat 0");
    EXPECT_EQ (bar.cells[CELL_FFT].label, "FFT-");

    // "about" shows the scope's about panel.
    auto* about = e->scope.findChildWithID ("about");
    ASSERT_NE (about, nullptr);
    // The panel is hidden first, so seeing it visible afterwards proves the press showed it.
    about->setVisible (false);
    // A raw left-button event at the centre of the about cell, with the bar as both the event
    // component and the originator and a click count of 1.
    bar.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                     bar.cells[CELL_ABOUT].bounds.getCentre().toFloat(), LEFT,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar,
                                     juce::Time::getCurrentTime(), bar.cells[CELL_ABOUT].bounds.getCentre().toFloat(),
                                     juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE (about->isVisible());
}

TEST (Toolbar, ASyncPageClosingLateClearsOnlyItsOwnHzSlider)
{
    TTOOLBAR_FIXTURE f;
    auto& bar = f.bar();
    // These addresses are used only as two distinct pointer values to compare against hz_slider.
    kiv_slider* const first = reinterpret_cast<kiv_slider*> (&f.tracker);
    kiv_slider* const second = reinterpret_cast<kiv_slider*> (&f.lines);

    // Pages that set their slider while built and close when the test says (a menu's close
    // is dispatched after it has gone, when a newer page may already be open).
    std::vector<std::function<void()>> closes;
    kiv_slider* next = first;
    // Each opening sets hz_slider to the current value of next and keeps its close callback
    // without calling it, so the test decides when and in what order the pages close.
    bar.pages.sync = [&closes, &next] (TOOLBAR& t, std::function<void()> closed)
    {
        t.hz_slider = next;
        closes.push_back (std::move (closed));
    };

    bar.showSyncMenu();
    next = second;
    bar.showSyncMenu();
    ASSERT_EQ (closes.size(), 2u);
    // The first page closes after the second has opened. Its close must not clear the slider that
    // now belongs to the newer page. Only the second page's close clears it to null.
    closes[0]();
    EXPECT_EQ (bar.hz_slider, second);   // the newer page's slider stays
    closes[1]();
    EXPECT_EQ (bar.hz_slider, nullptr);
}
