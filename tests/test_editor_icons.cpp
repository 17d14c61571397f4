// The editor's full-screen icon: the bars go and come back, the scope takes the room.
#include "tests/editor_fixture.h"

#include <gtest/gtest.h>

TEST (Editor, FullScreenIconHidesAndShowsTheBars)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    const auto icon = editor.fullscreen_icon.getCentre();

    editor.mouseDown (pointerEvent (editor, icon));
    EXPECT_EQ (processor.record.preset.view.full_screen, 1);
    EXPECT_FALSE (editor.toolbar.isVisible());
    EXPECT_FALSE (editor.console.isVisible());
    EXPECT_EQ (editor.scope.getHeight(), editor.getHeight());
    EXPECT_EQ (editor.scope.zoom.getHeight(), 0);

    editor.mouseDown (pointerEvent (editor, icon));
    EXPECT_EQ (processor.record.preset.view.full_screen, 0);
    EXPECT_TRUE (editor.toolbar.isVisible());
    EXPECT_TRUE (editor.console.isVisible());
    EXPECT_EQ (editor.scope.getHeight(), editor.getHeight() - 35 - 16);
    EXPECT_EQ (editor.getHeight(), 240);   // the window keeps its size
}
