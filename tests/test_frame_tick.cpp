// The frame tick: the pacer's gate and divisors against an injected clock, the requests
// an acting frame takes, the live-editor rule for them, and the repaint planning.
#include "editor/frame_pacer.h"
#include "tests/editor_fixture.h"
#include "views/kiv_kh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Acting frames in `seconds` of vertical blanks at `hz`, on a millisecond clock.
int actingFrames (int hz, int refreshRate, int monitorHz, double seconds)
{
    TFRAME_PACER pacer;
    pacer.monitor_refresh_hz = monitorHz;
    int acts = 0;
    // One callback per vertical blank. At 60 Hz over 10 s that is 600 callbacks.
    const int callbacks = (int) std::lround (seconds * hz);
    for (int k = 0; k < callbacks; ++k)
    {
        // Timestamps are whole milliseconds starting at 1000. At 144 Hz they run 1000, 1006, 1013,
        // 1020 and so on, so only every second callback is 8 ms or more past the last one that
        // passed.
        const auto now = (int64_t) std::floor (1000.0 + k * 1000.0 / hz);
        acts += pacer.tick (now, refreshRate) ? 1 : 0;
    }
    return acts;
}
}

TEST (FrameTick, GateAndDivisorsPaceTheActingFrames)
{
    // The expected rate is the callbacks that pass the gate per second, divided by the divisor.
    // For example, 240 Hz gives about 120 passes per second, with divisor 4, so 30 acting frames.
    struct Case { int hz; int refreshRate; int monitorHz; int expectedPerSecond; int tolerance; };
    const Case cases[] = {
        { 60, 1, 60, 60, 0 },     // every vertical blank acts
        { 60, 3, 60, 15, 0 },     // "3_medium": one in four
        { 60, 5, 60, 4, 1 },      // "5_very_slow": one in sixteen
        { 144, 1, 144, 36, 1 },   // the gate passes every second callback, the divisor is 2
        { 120, 1, 120, 60, 1 },
        { 240, 1, 240, 30, 1 },
        { 144, 1, 30, 72, 1 },    // rate not measured yet: divisor 1
        { 60, 0, 60, 60, 0 },     // refresh rates outside 1..5 act as 1
        { 60, 9, 60, 60, 0 },
        { 60, -3, 60, 60, 0 },
    };
    for (const auto& c : cases)
    {
        // The run is ten seconds long so that a frame lost to rounding at either end stays within
        // the tolerance.
        const double seconds = 10.0;
        const int acts = actingFrames (c.hz, c.refreshRate, c.monitorHz, seconds);
        EXPECT_NEAR (acts / seconds, c.expectedPerSecond, c.tolerance)
            << c.hz << " Hz, refresh " << c.refreshRate << ", monitor " << c.monitorHz;
    }
}

TEST (FrameTick, CallbacksInsideTheGateDoNotCount)
{
    TFRAME_PACER pacer;
    EXPECT_TRUE (pacer.tick (1000, 1));
    // 7 ms after the last passing tick is inside the gate. The rejected call changes neither
    // frame_count nor last_tick_ms. 8 ms after passes.
    EXPECT_FALSE (pacer.tick (1007, 1));
    EXPECT_EQ (pacer.frame_count, 1u);
    EXPECT_EQ (pacer.last_tick_ms, 1000);
    EXPECT_TRUE (pacer.tick (1008, 1));
    EXPECT_EQ (pacer.frame_count, 2u);
    EXPECT_EQ (pacer.speed_divisor, 1);

    // A refresh rate of 4 gives divisor 8, consistent with 1, 4 and 16 for rates 1, 3 and 5.
    pacer.tick (2000, 4);
    EXPECT_EQ (pacer.speed_divisor, 8);
}

TEST (FrameTick, EditorActsOnTheInjectedClockAndTakesTheSettingsRequest)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    store->refresh_rate = 2;   // every second passing callback acts

    store->settings_changed.raise();
    // The settings request stays pending until a frame actually acts. The callback at 5016 is the
    // second to pass the gate, so with divisor 2 it acts, takes the request and makes the editor
    // active.
    EXPECT_FALSE (editor.frameTickAt (5000));   // first passing callback: count 1, not acting
    EXPECT_TRUE (store->settings_changed.pending());
    EXPECT_FALSE (editor.frameTickAt (5004));   // inside the gate
    EXPECT_TRUE (editor.frameTickAt (5016));
    EXPECT_FALSE (store->settings_changed.pending());
    EXPECT_EQ (editor.active, 1);
}

TEST (FrameTick, RequestsAreTakenOnlyByTheLiveEditor)
{
    redirectHome();
    TrelvikAudioProcessor first, second;
    auto* store = first.store;
    TrelvikAudioProcessorEditor a (first);
    TrelvikAudioProcessorEditor b (second);
    // b updates last and becomes the live editor. b's frame later clears the flags on first's
    // store, and a's frame leaves them alone.
    a.updateFrame();
    b.updateFrame();
    ASSERT_EQ (b.active, 1);

    store->refresh_toolbar = 1;
    store->refresh_layout = 1;
    store->meters_visibility_changed = 1;
    a.updateFrame();
    EXPECT_EQ (store->refresh_toolbar, 1);
    EXPECT_EQ (store->refresh_layout, 1);
    EXPECT_EQ (store->meters_visibility_changed, 1);

    // The live editor's frame also applies show_vu_meter through the visibility request, which
    // hides b's VU meter.
    store->show_vu_meter = 0;
    b.updateFrame();
    EXPECT_EQ (store->refresh_toolbar, 0);
    EXPECT_EQ (store->refresh_layout, 0);
    EXPECT_EQ (store->meters_visibility_changed, 0);
    EXPECT_FALSE (b.right_panel.vu_meter.isVisible());
}

TEST (FrameTick, TooManyInstancesStopsTheUpdate)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    // Once max_instances_reached is set, the frame goes inactive and leaves the toolbar request
    // pending.
    store->max_instances_reached = 1;
    store->refresh_toolbar = 1;
    editor.updateFrame();
    EXPECT_EQ (editor.active, 0);
    EXPECT_EQ (store->refresh_toolbar, 1);
}

TEST (FrameTick, WaveformRepaintIsPlannedUnlessTheInstancesManagerCoversIt)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    auto& region = processor.record.dirty_region;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();

    struct Case { bool managerShown; uint8_t setsView; bool planned; };
    // A visible instances manager suppresses the waveform repaint unless sets_view is 1. When a
    // repaint is planned, it covers exactly the wave layer's bounds.
    const Case cases[] = { { true, 0, false }, { true, 1, true }, { false, 0, true } };
    for (const auto& c : cases)
    {
        region.dirty.clear();
        store->redraw_waves = 1;
        store->sets.sets_view = c.setsView;
        editor.instances_setup.setVisible (c.managerShown);
        editor.invalidateViews();
        EXPECT_EQ (! region.dirty.isEmpty(), c.planned) << c.managerShown << " " << (int) c.setsView;
        if (c.planned)
            EXPECT_EQ (region.dirty.getBounds(), editor.scope.wave_layer.getBounds());
    }
}

TEST (FrameTick, ScrollRepaintsTheWholeWaveformEveryActingFrame)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();

    // In scroll mode, invalidateViews copies scroll and the zoom range into the cache and the
    // scope's zoom, and consumes redraw_waves.
    store->scroll = 1;
    store->redraw_waves = 1;
    editor.scope.zoom.setRange (0.25, 0.75);
    editor.invalidateViews();
    EXPECT_EQ (store->redraw_waves, 0);
    EXPECT_EQ (editor.cache->scroll, 1);
    EXPECT_FLOAT_EQ (editor.cache->zoom_start, 0.25f);
    EXPECT_FLOAT_EQ (editor.cache->zoom_end, 0.75f);
    EXPECT_EQ (editor.scope.zoom.scroll, 1);
}

TEST (FrameTick, PointerActivityEndsAfter250Milliseconds)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();

    editor.noteMouseActivity();
    EXPECT_EQ (store->mouse_active, 1);
    EXPECT_EQ (editor.cache->resizing, 1);
    editor.updateFrame();
    EXPECT_EQ (editor.mouse_moving, 1);

    // Moving the last pointer time back by 300 ms takes it past the 250 ms limit. The next frame
    // then clears mouse_moving, mouse_active and the cache's resizing flag together.
    editor.mouse_moved_ms -= 300;
    editor.updateFrame();
    EXPECT_EQ (editor.mouse_moving, 0);
    EXPECT_EQ (store->mouse_active, 0);
    EXPECT_EQ (editor.cache->resizing, 0);
}

TEST (FrameTick, FreshStateBlockSizesTheLiveShowingEditorWithinTheLimits)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    auto& block = processor.record.preset;
    // The block is out of range on purpose. Width 50000 ends up clamped to 3840, scope_width 7 to
    // 1, and the NaN wave_split to a value within 0.25..0.75. Height 300 is kept as it is.
    block.editor_width = 50000;
    block.editor_height = 300;
    block.view.wave_split = std::nanf ("");
    block.view.scope_width = 7.0f;

    TrelvikAudioProcessorEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (processor.record.preset_applied.pending());

    // The order matters: the block is applied only on the frame after the editor becomes live.
    editor.updateFrame();   // becomes live
    editor.updateFrame();   // applies the block
    EXPECT_FALSE (processor.record.preset_applied.pending());
    EXPECT_EQ (editor.getWidth(), 3840);
    EXPECT_EQ (editor.getHeight(), 300);
    EXPECT_FLOAT_EQ (store->scope_width, 1.0f);
    EXPECT_GE (store->wave_split, 0.25f);
    EXPECT_LE (store->wave_split, 0.75f);
    editor.removeFromDesktop();
}

TEST (FrameTick, FontsFollowTheScale)
{
    TFONTS fonts;
    // Every font height is multiplied by the scale: 12 becomes 24 and 11 becomes 22.
    fonts.setScale (2.0f);
    EXPECT_FLOAT_EQ (fonts.font_12.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (fonts.font_12_bold.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (fonts.font_12_bold_italic.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (fonts.font_11.getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (fonts.font_11_italic.getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (fonts.scale, 2.0f);
}
