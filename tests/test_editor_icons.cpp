// The editor's extra icons: the full-screen icon hides and shows the bars (the scope takes
// the room), and their hover ends with the pointer leaving the editor.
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

TEST (IconsLeave, LeavingTheEditorFromAnIconClearsTheHover)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    auto& s = *processor.store;
    s.show_extra_icons = 1;
    for (const auto icon : { editor.fullscreen_icon, editor.snapshot_icon })
    {
        editor.mouseMove (pointerEvent (editor, icon.getCentre(), {}));
        ASSERT_EQ (s.icons_hovered, 1);
        // Out through the top edge: the pointer is over nothing of the editor any more.
        editor.mouseExit (pointerEvent (editor, { icon.getCentreX(), -1 }, {}));
        EXPECT_EQ (s.icons_hovered, 0);
        EXPECT_EQ (editor.fullscreen_icon_hovered, 0);
        EXPECT_EQ (editor.snapshot_icon_hovered, 0);
    }
}
