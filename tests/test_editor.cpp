// The editor: layout, size limits, scale factor, main-instance arbitration between open
// editors, positionless instances, the default look-and-feel, the audio-thread flash
// hand-over, the deferred OpenGL switch, the preset-conflict box and the pointer.
#include "tests/editor_fixture.h"
#include "tests/state_fixture.h"
#include "platform/display.h"
#include "views/kiv_kh.h"
#include "widgets/kiv_look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using Rect = juce::Rectangle<int>;

// Runs the message loop for a while (timers, async callbacks).
void pumpMessages (int ms)
{
    runMessageLoopFor (ms);
}
}

TEST (Editor, LayoutAt960x240ScalesBarsFontsAndIcons)
{
    redirectHome();
    struct Case { float scale; Rect scope, toolbar, console, setup; float fontHeight; int cellScale; };
    const Case cases[] = {
        { 1.0f, { 0, 0, 960, 189 }, { 0, 189, 960, 35 }, { 0, 224, 960, 16 }, { 0, 0, 960, 224 }, 12.0f, 21 },
        { 2.0f, { 0, 0, 960, 138 }, { 0, 138, 960, 70 }, { 0, 208, 960, 32 }, { 0, 0, 960, 208 }, 24.0f, 42 },
    };

    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    ASSERT_EQ (editor.getWidth(), 960);
    ASSERT_EQ (editor.getHeight(), 240);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        editor.setScaleFactor (c.scale);
        EXPECT_EQ (editor.scope.getBounds(), c.scope);
        EXPECT_EQ (editor.toolbar.getBounds(), c.toolbar);
        EXPECT_EQ (editor.console.getBounds(), c.console);
        EXPECT_EQ (editor.instances_setup.getBounds(), c.setup);
        EXPECT_EQ (editor.right_panel.getBounds(), Rect (960, 0, 0, c.scope.getHeight()));
        EXPECT_FLOAT_EQ (editor.console.font.getHeight(), c.fontHeight);
        EXPECT_EQ (editor.instances_setup.button_height, c.cellScale);
        EXPECT_EQ (editor.fullscreen_icon, Rect (933, 1, 18, 15));
        EXPECT_EQ (editor.snapshot_icon, Rect (933, 17, 18, 15));
        EXPECT_FLOAT_EQ (processor.record.ui_scale, c.scale);
        EXPECT_FLOAT_EQ (storeLook (*processor.store).scale, c.scale);
    }

    EXPECT_EQ (editor.scope.getComponentID(), "scope");
    EXPECT_EQ (editor.console.getComponentID(), "console");
    EXPECT_EQ (editor.toolbar.getComponentID(), "toolbar");
    EXPECT_EQ (editor.right_panel.getComponentID(), "RIGHT_COMP");
    EXPECT_EQ (editor.instances_setup.getComponentID(), "instances_setup");
    EXPECT_FALSE (editor.instances_setup.isVisible());
}

TEST (Editor, ScaleBelowOneIsOneAndTheSameScaleDoesNotLayOutAgain)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);

    editor.setScaleFactor (0.5f);
    EXPECT_FLOAT_EQ (processor.record.ui_scale, 1.0f);
    EXPECT_FLOAT_EQ (storeLook (*processor.store).scale, 1.0f);
    editor.setScaleFactor (std::nanf (""));
    EXPECT_FLOAT_EQ (processor.record.ui_scale, 1.0f);

    editor.setScaleFactor (1.5f);
    editor.console.setBounds (1, 2, 3, 4);   // a second layout would move it back
    editor.setScaleFactor (1.5f);
    EXPECT_EQ (editor.console.getBounds(), Rect (1, 2, 3, 4));
}

TEST (Editor, StoredSizeOutsideTheLimitsIsClamped)
{
    redirectHome();
    struct Case { int width, height, expectedWidth, expectedHeight; };
    const Case cases[] = {
        { 100000, 10, 3840, 180 },
        { -7, 99999, 720, 2160 },
        { 1200, 400, 1200, 400 },
    };

    TrelvikAudioProcessor processor;
    for (const auto& c : cases)
    {
        processor.record.editor_width = c.width;
        processor.record.editor_height = c.height;
        TrelvikAudioProcessorEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.expectedWidth);
        EXPECT_EQ (editor.getHeight(), c.expectedHeight);
    }
}

TEST (Editor, MinimumSizeIsNotRememberedButClosingStoresTheSize)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    {
        TrelvikAudioProcessorEditor editor (processor);
        editor.setSize (1000, 400);
        EXPECT_EQ (processor.record.editor_width, 1000);
        EXPECT_EQ (processor.record.editor_height, 400);

        editor.setSize (720, 300);
        EXPECT_EQ (processor.record.editor_width, 1000);
        editor.setSize (800, 180);
        EXPECT_EQ (processor.record.editor_height, 400);
    }
    EXPECT_EQ (processor.record.editor_width, 800);
    EXPECT_EQ (processor.record.editor_height, 180);
}

TEST (Editor, FullScreenLaysOutWithoutToolbarAndConsole)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    processor.record.preset.view.full_screen = 1;
    TrelvikAudioProcessorEditor editor (processor);

    EXPECT_EQ (editor.scope.getHeight(), 240);
    EXPECT_EQ (editor.toolbar.getHeight(), 0);
    EXPECT_EQ (editor.console.getHeight(), 0);
    EXPECT_FALSE (editor.toolbar.isVisible());
    EXPECT_FALSE (editor.console.isVisible());
}

TEST (Editor, WaveformSpectrumSplitKeepsFiftyPixelsForTheSpectrum)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    auto* store = processor.store;
    store->fft.show_fft = 1;
    store->wave_split = 0.75f;
    editor.setSize (960, 160 + 35 + 16 + 20);   // layers area 160 high (zoom strip 20)

    const int h = editor.scope.layers_area.getHeight();
    ASSERT_EQ (h, 160);
    EXPECT_EQ (store->split_present, 1);
    EXPECT_EQ (editor.scope.wave_layer.getHeight(), (int) std::fmin (h - 50, h * 0.75f));
    EXPECT_EQ (editor.scope.fft_layer.getY(), editor.scope.wave_layer.getBottom());
}

TEST (Editor, LookAndFeelIsTheDefaultOnlyWhileAnEditorIsOpen)
{
    redirectHome();
    TrelvikAudioProcessor first, second;
    auto& look = storeLook (*first.store);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);

    auto a = std::make_unique<TrelvikAudioProcessorEditor> (first);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
    EXPECT_EQ (&a->console.getLookAndFeel(), &look);

    auto b = std::make_unique<TrelvikAudioProcessorEditor> (second);
    a.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);

    b.reset();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
    EXPECT_EQ (look.defaultUsers(), 0);
}

TEST (Editor, PressInTheSecondEditorMakesItLiveAndDisablesTheFirst)
{
    redirectHome();
    TrelvikAudioProcessor first, second;
    auto* store = first.store;
    TrelvikAudioProcessorEditor a (first);
    TrelvikAudioProcessorEditor b (second);

    // The editor opened last is the main instance's.
    EXPECT_EQ (store->main_instance, second.record.instance_index);
    a.updateFrame();
    b.updateFrame();
    EXPECT_EQ (a.active, 0);
    EXPECT_EQ (b.active, 1);

    a.mouseDown (pointerEvent (a, { 300, 100 }));
    EXPECT_EQ (store->main_instance, first.record.instance_index);
    store->redraw_waves = 0;
    a.updateFrame();
    b.updateFrame();

    EXPECT_EQ (a.active, 1);
    EXPECT_TRUE (a.isEnabled());
    EXPECT_TRUE (a.toolbar.isVisible());
    EXPECT_EQ (store->redraw_waves, 1);   // the live editor redraws its waveform whole

    EXPECT_EQ (b.active, 0);
    EXPECT_FALSE (b.isEnabled());
    EXPECT_FALSE (b.scope.isVisible());
    EXPECT_FALSE (b.toolbar.isVisible());
    EXPECT_FALSE (b.console.isVisible());

    // The disabled editor shows its own background and the banner.
    const auto image = renderComponent (b);
    const Rect middle (0, 60, 960, 120);
    EXPECT_GT (countPixels (image, middle, juce::Colour (0xff303030), 0), 960 * 100);
    EXPECT_GT (countPixels (image, middle, juce::Colour (0xff909000), 40), 20);
}

TEST (Editor, InstanceWithoutPositionNeverClaimsMainOrClearsAnotherPosition)
{
    redirectHome();
    TrelvikAudioProcessor owner, positionless;
    auto* store = owner.store;
    const int ownerIndex = owner.record.instance_index;
    const int savedIndex = positionless.record.instance_index;
    positionless.record.instance_index = -1;   // as an instance beyond the 128th

    {
        TrelvikAudioProcessorEditor live (owner);
        // Built is not shown: recording waits for the frame update of a showing editor.
        EXPECT_EQ (store->slots[ownerIndex].editor_shown, 0);
        EXPECT_EQ (store->editor_tracker.any_editor_open.load(), 0);
        live.updateFrame();
        EXPECT_EQ (store->editor_tracker.any_editor_open.load(), 0);
        if (haveDisplay())
        {
            live.addToDesktop (0);
            live.setVisible (true);
            live.updateFrame();   // the first showing frame sizes the editor from its block
            live.updateFrame();
            live.removeFromDesktop();
        }
        else
        {
            store->slots[ownerIndex].editor_shown = 1;   // what that frame update writes
            store->editor_tracker.any_editor_open = 1;
        }
        EXPECT_EQ (store->slots[ownerIndex].editor_shown, 1);
        EXPECT_EQ (store->editor_tracker.any_editor_open.load(), 1);

        store->main_instance = ownerIndex;
        {
            TrelvikAudioProcessorEditor other (positionless);
            EXPECT_EQ (store->main_instance, ownerIndex);

            other.mouseDown (pointerEvent (other, { 200, 50 }));
            other.visibilityChanged();
            other.updateFrame();
            live.updateFrame();
            EXPECT_EQ (store->main_instance, ownerIndex);
            EXPECT_EQ (other.active, 0);
            EXPECT_EQ (live.active, 1);
        }
        EXPECT_EQ (store->slots[ownerIndex].editor_shown, 1);
        EXPECT_EQ (store->editor_tracker.any_editor_open.load(), 1);
    }
    EXPECT_EQ (store->editor_tracker.any_editor_open.load(), 0);
    positionless.record.instance_index = savedIndex;
}

TEST (Editor, FlashRequestedByAnAudioThreadIsAddedByTheFrameTickAndFades)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto& flash = processor.store->flash;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();
    ASSERT_EQ (editor.active, 1);

    std::thread audio ([&flash] { flash.requestFromAudio (0.4f, 384.0f); });
    audio.join();
    EXPECT_EQ (flash.rects.size(), 0);   // nothing touched the list off the message thread

    editor.updateFrame();
    ASSERT_EQ (flash.rects.size(), 1);
    EXPECT_EQ (flash.rects[0], juce::Rectangle<float> (384.0f, 3.0f, 8.0f, 8.0f));
    EXPECT_EQ (flash.counter, 0);

    // Fades over frame_limit paints, then the list empties.
    juce::Image image (juce::Image::RGB, 960, 240, true);
    for (int i = 0; i <= flash.frame_limit; ++i)
    {
        juce::Graphics g (image);
        flash.draw (g, &editor);
    }
    EXPECT_EQ (flash.counter, -1);
    EXPECT_EQ (flash.rects.size(), 0);
}

TEST (Editor, DelayedOpenGLSwitchSurvivesTheEditorClosing)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;

    auto editor = std::make_unique<TrelvikAudioProcessorEditor> (processor);
    store->opengl_change_pending.raise();
    editor->openGLChanged();
    runMessageLoopUntil ([store] { return ! store->opengl_change_pending.pending(); }, 10000);
    EXPECT_FALSE (store->opengl_change_pending.pending());
    EXPECT_FALSE (editor->gl_context.isAttached());

    // The host closes the editor while the switch is still waiting.
    store->opengl_change_pending.raise();
    editor->openGLChanged();
    editor.reset();
    pumpMessages (700);   // past the delay: nothing may take the request now
    EXPECT_TRUE (store->opengl_change_pending.pending());
}

TEST (Editor, PresetConflictBannerIsDismissedByAPressOutsideNeverByPaint)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto& guard = processor.store->preset_guard;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();

    guard.conflict = 1;
    guard.banner = "2 instances received\nthe same preset";
    renderComponent (editor);
    renderComponent (editor);
    EXPECT_EQ (guard.conflict, 1);
    EXPECT_EQ (guard.dialog_shown, 0);
    EXPECT_EQ (editor.conflict_banner, Rect (0, 0, 200, 35));

    editor.mouseDown (pointerEvent (editor, { 500, 120 }));
    EXPECT_EQ (guard.conflict, 0);
}

TEST (Editor, PresetConflictBoxOpensFromAPressOnTheBannerAndGoesWithTheEditor)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();
    TrelvikAudioProcessor processor;
    auto& guard = processor.store->preset_guard;
    auto editor = std::make_unique<TrelvikAudioProcessorEditor> (processor);

    guard.conflict = 1;
    guard.banner = "conflict";
    renderComponent (*editor);
    editor->mouseDown (pointerEvent (*editor, { 20, 10 }));
    EXPECT_EQ (guard.dialog_shown, 1);
    editor->mouseDown (pointerEvent (*editor, { 20, 10 }));   // a second press opens no second box
    pumpMessages (100);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    // The host closes the editor before the user answers the box: the box goes with it, and
    // the conflict (the store's) is cleared all the same.
    editor.reset();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    runMessageLoopUntil ([&guard] { return guard.conflict == 0 && guard.dialog_shown == 0; }, 5000);
    EXPECT_EQ (guard.conflict, 0);
    EXPECT_EQ (guard.dialog_shown, 0);
}

TEST (Editor, SplitDragKeepsTheWaveShareWithinItsRangeAndReportsIt)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();
    store->fft.show_fft = 1;
    editor.layoutLayers();
    ASSERT_EQ (store->split_present, 1);

    const int waveBottom = editor.scope.wave_layer.getBottom();
    editor.mouseDown (pointerEvent (editor, { 300, waveBottom + 2 }));
    ASSERT_EQ (editor.split_drag_active, 1);

    struct Case { int y; float split; const char* text; };
    const Case cases[] = { { 0, 0.25f, "0.25" }, { 2000, 0.75f, "0.75" } };
    for (const auto& c : cases)
    {
        editor.mouseDrag (pointerEvent (editor, { 300, c.y }));
        EXPECT_FLOAT_EQ (store->wave_split, c.split);
        EXPECT_EQ (store->split_dragging, 1);
        EXPECT_EQ (editor.console.text, c.text);
    }

    editor.mouseUp (pointerEvent (editor, { 300, 0 }));
    EXPECT_EQ (store->split_dragging, 0);
    EXPECT_EQ (editor.split_drag_active, 0);
}

TEST (Editor, GripsAreOutlinedOnlyWithThePointerWithinFourPixelsOfTheScopeEdge)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();

    struct Case { int distance; bool outlined; };
    for (const auto& c : { Case { 3, true }, Case { 4, false } })
    {
        editor.mouse_pos = { editor.scope.getRight() - c.distance, 100 };
        const auto image = renderComponent (editor);
        const int pixels = countPixels (image, editor.split_grip, juce::Colour (0xff404040), 0);
        EXPECT_EQ (pixels > 0, c.outlined) << c.distance;
    }
}

TEST (Editor, DragTrackerFollowsTheLastSixteenMoves)
{
    TDRAG_TRACKER tracker;
    tracker.reset (100, 50);
    EXPECT_EQ (tracker.dx, 0);

    struct Step { int x, y, dx, dy; bool horizontal; };
    const Step steps[] = {
        { 110, 52, 10, 2, true },
        { 111, 80, 1, 28, false },   // 11 across, 30 down over the ring
        { 140, 80, 29, 0, true },    // 40 across, 30 down
    };
    for (const auto& s : steps)
    {
        tracker.update (s.x, s.y, 1000, 440);
        EXPECT_EQ (tracker.dx, s.dx);
        EXPECT_EQ (tracker.dy, s.dy);
        EXPECT_FLOAT_EQ (tracker.dx_norm, s.dx / 1000.0f);
        EXPECT_NEAR (tracker.dy_norm, s.dy / 220.0f, 1e-6);
        EXPECT_EQ (tracker.horizontal == 1, s.horizontal);
        EXPECT_EQ (tracker.vertical == 1, ! s.horizontal);
    }

    // After sixteen more vertical moves the early horizontal ones have left the ring.
    for (int i = 0; i < 16; ++i)
        tracker.update (140, 81 + i, 1000, 440);
    EXPECT_EQ (tracker.vertical, 1);

    // A never laid-out editor moves nothing rather than dividing by zero.
    tracker.update (150, 100, 0, 0);
    EXPECT_EQ (tracker.dx_norm, 0.0f);
    EXPECT_EQ (tracker.dy_norm, 0.0f);
}

TEST (Editor, FpsReadoutSmoothsAndPadsToThreeDigits)
{
    EXPECT_DOUBLE_EQ (TrelvikAudioProcessorEditor::smoothFps (0.0, 10.0), 8.0);   // f = 100, 8 % of the way
    EXPECT_DOUBLE_EQ (TrelvikAudioProcessorEditor::smoothFps (50.0, 0.0), 46.0);  // no interval: f = 0
    EXPECT_EQ (TrelvikAudioProcessorEditor::fpsText (45.7), " FPS 045");
    EXPECT_EQ (TrelvikAudioProcessorEditor::fpsText (7.0), " FPS 007");
    EXPECT_EQ (TrelvikAudioProcessorEditor::fpsText (1234.0), " FPS 1234");
}

TEST (Editor, FpsReadoutIsDrawnOnlyWhenShown)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();

    const auto without = renderComponent (editor);
    EXPECT_TRUE (editor.fps_box.isEmpty());

    store->show_fps = 1;
    const auto with = renderComponent (editor);
    const auto box = editor.fps_box;
    ASSERT_FALSE (box.isEmpty());
    EXPECT_GT (box.getX(), 800);   // bottom right, over the console
    EXPECT_GT (box.getY(), 200);

    int changed = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            changed += with.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, box.getWidth() * box.getHeight() / 2);
}

TEST (Editor, MonitorRateIsMeasuredOnceAndStaysWithinItsRange)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);

    // No window yet: the rate stays unknown and the frame divisor at 1.
    EXPECT_FALSE (platform::monitorRefreshHz (editor).has_value());
    renderComponent (editor);
    EXPECT_FALSE (editor.refresh_measure_pending);
    EXPECT_EQ (editor.pacer.monitor_refresh_hz, 30);

    if (! haveDisplay())
        return;
    editor.addToDesktop (0);
    if (auto hz = platform::monitorRefreshHz (editor))
    {
        EXPECT_GE (*hz, 30);
        EXPECT_LE (*hz, 500);
    }
    editor.removeFromDesktop();
}

TEST (ScrollRepaint, RepaintScopeAndTheEndOfASplitDragDrawTheWholeWaveformAtOnce)
{
    // Scroll mode: the frame tick repaints the whole layer every frame without clearing the
    // ring; a full repaint clears it and must render all of it again, not just the head's band.
    redirectHome();
    TFAKE_PLAY_HEAD head;
    head.time_in_samples = 0;
    head.ppq = 0.0;
    TrelvikAudioProcessor processor;
    processor.setPlayHead (&head);
    processor.prepareToPlay (44100.0, 512);
    auto* store = processor.store;
    TrelvikAudioProcessorEditor editor (processor);
    store->slots[processor.record.instance_index].editor_shown = 1;
    store->editor_tracker.countOpen();
    store->view.setMode (0);
    store->scroll = 1;

    // A whole sweep of a sine at half scale.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);
    for (int n = 0; n < (int) store->dur.sweep_samples + 512; n += 512)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.5f * (float) std::sin (0.01 * (n + i)));
        processor.processBlock (block, midi);
        head.advance (512, 44100.0);
    }
    // The editor's first sizing counts as a resize: it ends 250 ms after the last stamp.
    juce::Thread::sleep (300);
    editor.updateFrame();
    editor.invalidateViews();
    ASSERT_EQ (editor.cache->resizing, 0);
    ASSERT_EQ (editor.cache->scroll, 1);

    // Pixels of the waveform layer still black from the cleared image.
    // What the cached image puts on screen (the layer's own snapshot would bypass it).
    auto& waves = editor.scope.wave_layer;
    const auto blackShare = [&waves, &editor]
    {
        juce::Image image (juce::Image::ARGB, waves.getWidth(), waves.getHeight(), true);
        {
            juce::Graphics g (image);
            editor.cache->paint (g);
        }
        const int black = countPixels (image, image.getBounds(), juce::Colours::black, 0);
        return (double) black / (double) (image.getWidth() * image.getHeight());
    };
    ASSERT_NE (store->skin_main.getColour (COLOUR_BACKGROUND).getARGB() & 0xFFFFFFu, 0u);

    // Each check follows a paint that took whatever the frame had asked for.
    blackShare();
    editor.repaintScope (false);
    EXPECT_LT (blackShare(), 0.01) << "after repaintScope";

    store->fft.show_fft = 1;
    editor.layoutLayers();
    ASSERT_EQ (store->split_present, 1);
    blackShare();
    editor.mouseDown (pointerEvent (editor, { 300, waves.getBottom() + 2 }));
    ASSERT_EQ (editor.split_drag_active, 1);
    editor.mouseDrag (pointerEvent (editor, { 300, waves.getBottom() - 20 }));
    editor.mouseUp (pointerEvent (editor, { 300, waves.getBottom() - 20 }));
    ASSERT_EQ (store->split_dragging, 0);
    EXPECT_LT (blackShare(), 0.01) << "after a split drag";

    // The overlay keeps the repaint region's bounds: a full repaint marks its whole area.
    EXPECT_EQ (processor.record.dirty_region.bounds, editor.scope.overlay.getLocalBounds());
    editor.repaintScope (false);
    EXPECT_EQ (processor.record.dirty_region.dirty.getBounds(), editor.scope.overlay.getLocalBounds());
}

namespace
{
// The host's saved block without its identity (every host save draws a new one).
TBYTES savedBlockWithoutIdentity (TrelvikAudioProcessor& processor)
{
    auto image = hostSave (processor);
    if (image.size() >= sizeof (TPRESET))
        std::fill (image.begin() + (std::ptrdiff_t) offsetof (TPRESET, preset_id),
                   image.begin() + (std::ptrdiff_t) (offsetof (TPRESET, preset_id) + sizeof (int64_t)), uint8_t (0));
    return image;
}

// The split and width shares every editor layout pass may write back.
struct TSPLIT_SETUP
{
    int width, height;
    uint8_t show_fft;
    bool meters;
};

void applySplitSetup (TrelvikAudioProcessor& processor, const TSPLIT_SETUP& c)
{
    auto& s = *processor.store;
    s.fft.show_fft = c.show_fft;
    s.fft.fft_only = 0;
    s.view.setMode (0);
    s.wave_split = 0.5f;
    s.scope_width = c.meters ? 0.8f : 1.0f;
    s.meters_panel_open = c.meters ? 1 : 0;
    processor.record.editor_width = c.width;
    processor.record.editor_height = c.height;
}

// An editor shown, laid out as a host and the frame tick lay it out, and closed again.
void showLayOutAndClose (TrelvikAudioProcessor& processor, bool onDisplay)
{
    auto editor = std::make_unique<TrelvikAudioProcessorEditor> (processor);
    if (onDisplay)
        showOffScreen (*editor);
    editor->updateFrame();                  // the first frame: size and shares of the block
    editor->resized();                      // a host's layout pass
    editor->mouse_moving = 1;               // pointer activity that ended long ago
    editor->mouse_moved_ms = frameClockMs() - 1000;
    editor->updateFrame();
    editor->scope.constrainer.on_split_changed();   // what the split bar fires
    editor->layoutLayers();
}
}

TEST (SplitStays, ShowingLayingOutAndHidingTheEditorLeavesTheSavedBlockAsItWas)
{
    redirectHome();
    const bool onDisplay = haveDisplay();
    const TSPLIT_SETUP cases[] = {
        { 960, 240, 1, false }, { 960, 240, 1, true }, { 1001, 333, 1, true }, { 1287, 517, 1, false },
        { 777, 401, 1, true }, { 1111, 777, 0, true }, { 960, 240, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.show_fft ? " spectrum" : "")
                      + (c.meters ? " meters" : ""));
        TrelvikAudioProcessor processor;
        applySplitSetup (processor, c);
        const auto before = savedBlockWithoutIdentity (processor);
        const float waveSplit = processor.store->wave_split;
        const float scopeWidth = processor.store->scope_width;

        for (int round = 0; round < 12; ++round)
            showLayOutAndClose (processor, onDisplay);

        EXPECT_EQ (processor.store->wave_split, waveSplit);
        EXPECT_EQ (processor.store->scope_width, scopeWidth);
        EXPECT_TRUE (savedBlockWithoutIdentity (processor) == before);
    }
}

TEST (SplitStays, ARealDragStillChangesTheShares)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    applySplitSetup (processor, { 1001, 333, 1, true });
    TrelvikAudioProcessorEditor editor (processor);
    editor.updateFrame();
    auto* store = processor.store;
    ASSERT_EQ (store->split_present, 1);

    // The waveform / spectrum split, dragged 40 pixels up.
    const int waveBottom = editor.scope.wave_layer.getBottom();
    editor.mouseDown (pointerEvent (editor, { 300, waveBottom + 2 }));
    ASSERT_EQ (editor.split_drag_active, 1);
    editor.mouseDrag (pointerEvent (editor, { 300, waveBottom - 40 }));
    editor.mouseUp (pointerEvent (editor, { 300, waveBottom - 40 }));
    const float dragged = store->wave_split;
    EXPECT_LT (dragged, 0.45f);
    EXPECT_LT (editor.scope.wave_layer.getBottom(), waveBottom - 30);

    // The scope / meters split bar, dragged 100 pixels to the left.
    const int scopeWidth = editor.scope.getWidth();
    editor.scope.constrainer.resizeStart();
    editor.scope.setBounds (editor.scope.getBounds().withWidth (scopeWidth - 100));
    editor.scope.constrainer.resizeEnd();
    EXPECT_NEAR (store->scope_width, (float) (scopeWidth - 100) / 1001.0f, 1e-6f);

    // The end of the activity lays out from the dragged shares and keeps them.
    editor.mouse_moving = 1;
    editor.mouse_moved_ms = frameClockMs() - 1000;
    editor.updateFrame();
    editor.resized();
    EXPECT_EQ (store->wave_split, dragged);
    EXPECT_NEAR (store->scope_width, (float) (scopeWidth - 100) / 1001.0f, 1e-6f);
    EXPECT_EQ (editor.scope.getWidth(), scopeWidth - 100);
}

namespace
{
// A press on the side split bar at its grip, dragged `dx` pixels across (0: not moved) and
// released, as the pointer drives the bar.
void dragSideBar (TrelvikAudioProcessorEditor& editor, int dx)
{
    juce::Component& bar = editor.scope.resizer;   // its handlers are public as a component's
    const juce::Point<int> grip (bar.getWidth() - 4, bar.getHeight() / 2);
    const auto to = grip.translated (dx, 0);
    bar.mouseDown (pointerEvent (bar, grip));
    if (dx != 0)
        bar.mouseDrag (pointerEvent (bar, to, juce::ModifierKeys::leftButtonModifier, grip));
    bar.mouseUp (pointerEvent (bar, to, juce::ModifierKeys(), grip));
}
}

TEST (SplitRestored, ABlockRestoredAtTheEditorsSizeIsLaidOutAndAPressKeepsItsShares)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    const auto original = hostSave (processor);
    TrelvikAudioProcessorEditor editor (processor);
    showOffScreen (editor);
    editor.updateFrame();   // becomes live
    editor.updateFrame();   // the first block's size and shares

    auto block = blockOf (original);
    block.fft.show_fft = 1;   // the waveform above the spectrum: both splits shown
    block.editor_width = editor.getWidth();
    block.editor_height = editor.getHeight();

    struct Case { float wave_split, scope_width; };
    const Case cases[] = { { 0.3f, 0.7f }, { 0.6f, 0.45f }, { 0.5f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wave_split) + " / " + juce::String (c.scope_width));
        block.view.wave_split = c.wave_split;
        block.view.scope_width = c.scope_width;
        hostRestore (processor, block);
        editor.updateFrame();
        ASSERT_EQ (editor.getWidth(), block.editor_width);   // the same size: setSize alone lays out nothing
        EXPECT_EQ (editor.scope.getWidth(), scopeWidthPixel (editor.getWidth(), c.scope_width));
        EXPECT_EQ (editor.scope.wave_layer.getHeight(), waveSplitPixel (editor.scope.layers_area.getHeight(), c.wave_split));

        dragSideBar (editor, 0);
        EXPECT_EQ (store->wave_split, c.wave_split);
        EXPECT_EQ (store->scope_width, c.scope_width);
    }
}

TEST (SplitRestored, ADraggedSideSplitComesBackAtItsPixel)
{
    // Every scope width the bar and the share's range allow (from 250 pixels or a quarter
    // of the editor to all of it), in editors where width / editor width truncates a pixel
    // short for several of them.
    redirectHome();
    TrelvikAudioProcessor processor;
    for (const int editorWidth : { 720, 1287 })
    {
        processor.record.editor_width = editorWidth;
        processor.record.editor_height = 517;
        TrelvikAudioProcessorEditor editor (processor);
        ASSERT_EQ (editor.getWidth(), editorWidth);
        for (int width = juce::jmax (250, (editorWidth + 3) / 4); width <= editorWidth; ++width)
        {
            dragSideBar (editor, width - editor.scope.getWidth());
            ASSERT_EQ (editor.scope.getWidth(), width);
            editor.resized();
            EXPECT_EQ (editor.scope.getWidth(), width) << editorWidth;
        }
    }
}

TEST (SplitRestored, ADraggedWaveSplitComesBackAtItsPixel)
{
    // Every waveform height the share's range and the spectrum's 50 pixels allow, in
    // editors where height / layers height truncates a pixel short for several of them.
    redirectHome();
    TrelvikAudioProcessor processor;
    auto* store = processor.store;
    store->fft.show_fft = 1;
    store->fft.fft_only = 0;
    store->view.setMode (0);
    for (const int editorHeight : { 240, 333, 517, 1001 })
    {
        processor.record.editor_width = 960;
        processor.record.editor_height = editorHeight;
        TrelvikAudioProcessorEditor editor (processor);
        ASSERT_EQ (editor.getHeight(), editorHeight);
        editor.layoutLayers();
        ASSERT_EQ (store->split_present, 1);
        auto& waves = editor.scope.wave_layer;
        const auto layers = editor.getLocalArea (&editor.scope, editor.scope.layers_area);
        const int h = layers.getHeight();
        for (int height = (h + 3) / 4; height <= juce::jmin (h - 50, h * 3 / 4); ++height)
        {
            const int bottom = editor.getLocalArea (&editor.scope, waves.getBoundsInParent()).getBottom();
            const juce::Point<int> from (300, bottom + 2), to (300, layers.getY() + height);
            editor.mouseDown (pointerEvent (editor, from));
            ASSERT_EQ (editor.split_drag_active, 1);
            editor.mouseDrag (pointerEvent (editor, to, juce::ModifierKeys::leftButtonModifier, from));
            editor.mouseUp (pointerEvent (editor, to, juce::ModifierKeys(), from));
            EXPECT_EQ (waves.getHeight(), height) << editorHeight;
            editor.resized();
            EXPECT_EQ (waves.getHeight(), height) << editorHeight;
        }
    }
}
