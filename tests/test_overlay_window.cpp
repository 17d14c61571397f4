// The overlay in a real window on the virtual display, driven by the real pointer through
// the X server: a CTRL drag measures the span it covers and a plain downward drag zooms in.
// The window sits where no other test puts one, and the pointer leaves for the screen's
// corner afterwards, so parallel window tests see none of it.
#include "tests/editor_fixture.h"
#include "tools/host_x_input.h"

#include <gtest/gtest.h>

TEST (OverlayWindow, RealPointerCtrlDragMeasuresAndPlainDragZooms)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    HOST_X_INPUT pointer;
    if (! pointer.isAvailable())
        GTEST_SKIP() << "no X test extension";
    redirectHome();

    TrelvikAudioProcessor processor;
    auto* editor = new TrelvikAudioProcessorEditor (processor);
    HOST_EDITOR_WINDOW window ("overlay drag", editor);
    window.setTopLeftPosition (60, 330);
    // The first frame lays the shown editor out at its block's size and, the pointer being over
    // it, takes that for the user resizing it, which holds off the overlay's gestures: the mark
    // is cleared once that frame has come.
    runMessageLoopUntil ([&processor] { return ! processor.record.preset_applied.pending(); }, 10000);
    processor.store->mouse_active = 0;

    auto& overlay = editor->scope.overlay;
    const auto origin = overlay.getScreenPosition();
    const auto at = [origin] (int x, int y) { return origin + juce::Point<int> (x, y); };

    // Each step waits until the overlay has had the one before, however slowly this build runs;
    // once one has not come, the rest wait no more (the gesture still ends, releasing the button).
    TPOINTER_SEEN seen (overlay);
    bool lost = false;
    const auto arrived = [&seen, &lost] (juce::Point<int> p, bool held)
    {
        lost = lost || ! runMessageLoopUntil ([&seen, p, held] { return seen.lastWas (p, held); }, 10000);
    };
    pointer.moveTo (at (200, 40));
    arrived ({ 200, 40 }, false);
    pointer.control (true);
    pointer.button (1, true);
    arrived ({ 200, 40 }, true);
    for (int i = 1; i <= 10; ++i)
    {
        pointer.moveTo (at (200 + 20 * i, 40 + 3 * i));
        arrived ({ 200 + 20 * i, 40 + 3 * i }, true);
    }
    EXPECT_EQ (overlay.measuring, 1);
    EXPECT_EQ (overlay.measure_rect, juce::Rectangle<float> (200.0f, 40.0f, 200.0f, 30.0f));
    pointer.button (1, false);
    pointer.control (false);
    arrived ({ 400, 70 }, false);
    EXPECT_EQ (overlay.measuring, 0);
    EXPECT_EQ (editor->scope.zoom.span, 1.0);

    pointer.moveTo (at (480, 20));
    arrived ({ 480, 20 }, false);
    pointer.button (1, true);
    arrived ({ 480, 20 }, true);
    for (int y = 30; y <= 110; y += 10)
    {
        pointer.moveTo (at (480, y));
        arrived ({ 480, y }, true);
    }
    pointer.button (1, false);
    arrived ({ 480, 110 }, false);
    EXPECT_LT (editor->scope.zoom.span, 1.0);
    EXPECT_EQ (overlay.zooming, 0);
    EXPECT_FALSE (lost);   // every step reached the overlay

    pointer.moveTo ({ 1919, 0 });
    runMessageLoopFor (50);
}
