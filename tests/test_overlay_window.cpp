// The overlay in a real window on the virtual display, driven by the real pointer through
// the X server: a CTRL drag measures the span it covers and a plain downward drag zooms in.
// The window sits where no other test puts one, and the pointer leaves for the screen's
// corner afterwards, so parallel window tests see none of it.
#include "tests/editor_fixture.h"
#include "tools/host_x_input.h"

#include <gtest/gtest.h>

namespace
{
void pumpMessages (int ms)
{
    runMessageLoopFor (ms);
}
}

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
    pumpMessages (400);
    processor.store->mouse_active = 0;

    auto& overlay = editor->scope.overlay;
    const auto origin = overlay.getScreenPosition();
    const auto at = [origin] (int x, int y) { return origin + juce::Point<int> (x, y); };

    pointer.moveTo (at (200, 40));
    pumpMessages (100);
    pointer.control (true);
    pointer.button (1, true);
    pumpMessages (50);
    for (int i = 1; i <= 10; ++i)
    {
        pointer.moveTo (at (200 + 20 * i, 40 + 3 * i));
        pumpMessages (20);
    }
    pumpMessages (100);
    EXPECT_EQ (overlay.measuring, 1);
    EXPECT_EQ (overlay.measure_rect, juce::Rectangle<float> (200.0f, 40.0f, 200.0f, 30.0f));
    pointer.button (1, false);
    pointer.control (false);
    pumpMessages (100);
    EXPECT_EQ (overlay.measuring, 0);
    EXPECT_EQ (editor->scope.zoom.span, 1.0);

    pointer.moveTo (at (480, 20));
    pumpMessages (50);
    pointer.button (1, true);
    pumpMessages (50);
    for (int y = 30; y <= 110; y += 10)
    {
        pointer.moveTo (at (480, y));
        pumpMessages (20);
    }
    pointer.button (1, false);
    pumpMessages (100);
    EXPECT_LT (editor->scope.zoom.span, 1.0);
    EXPECT_EQ (overlay.zooming, 0);

    pointer.moveTo ({ 1919, 0 });
    pumpMessages (50);
}
