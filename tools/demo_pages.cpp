// The paint and sync pages of `make demo` (build/demo-paint-menu.png, build/demo-sync-menu.png):
// the editor in this process, in a window on the virtual display, with an audio thread playing
// a 440 Hz tone. The sync scene runs in free-Hz mode with the "FFT" follower on, so the sweep
// shows two cycles of the detected note under its readout. A real click on the toolbar cell
// opens each page, the screen is captured while it is open (the menu is a window of its own,
// so the whole screen is grabbed and cut to the editor and the menu), and Escape closes it.
#include "editor/plugin_editor.h"
#include "editor/toolbar/toolbar.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tools/host_audio_thread.h"
#include "tools/host_editor_window.h"
#include "tools/host_screen_input.h"
#include "tools/host_screenshot.h"

#include <cstdio>

namespace
{
// Clicks the cell, captures editor and menu while the page is open, closes it.
bool capturePage (TrelvikAudioProcessorEditor& editor, HOST_EDITOR_WINDOW& window, int cell, const juce::File& out)
{
    const auto centre = editor.toolbar.localAreaToGlobal (editor.toolbar.cells[cell].bounds).getCentre();
    juce::Image picture;
    bool finished = false;
    juce::Timer::callAfterDelay (900, [&] {
        auto area = editor.getScreenBounds();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window && c->isShowing())
                area = area.getUnion (c->getScreenBounds());
        picture = captureScreenArea (area.expanded (0, 8));
        fakeKey (KEYSYM_ESCAPE);
    });
    juce::Timer::callAfterDelay (1600, [&] { finished = true; });
    if (! fakeClick (centre.x, centre.y))
    {
        std::fprintf (stderr, "pages scene: no test extension on this display\n");
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! finished && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    if (! picture.isValid() || ! savePng (picture, out))
    {
        std::fprintf (stderr, "pages scene: no picture for %s\n", out.getFileName().toRawUTF8());
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    return true;
}
}

bool demoPages (const juce::File& paintOut, const juce::File& syncOut)
{
    tolerateDisplayErrors();
    TrelvikAudioProcessor processor;
    // Wide enough that the follower's readout stands clear of the sync page.
    processor.record.editor_width = processor.record.preset.editor_width = 1280;
    processor.record.editor_height = processor.record.preset.editor_height = 400;
    auto* editor = new TrelvikAudioProcessorEditor (processor);
    HOST_EDITOR_WINDOW window ("Settings pages", editor);
    window.setTopLeftPosition (300, 620);
    window.toFront (true);
    auto& s = *processor.store;
    s.fft.show_fft = 1;
    s.channel_mode = 4;   // the second channel's colour shows beside the first
    THOST_AUDIO_THREAD audio (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);

    const bool paint = capturePage (*editor, window, CELL_SKIN, paintOut);

    s.free_hz_mode = 1;
    s.auto_hz.mode = 1;
    s.auto_hz.octave = 2;
    s.redraw_waves = 1;
    editor->toolbar.refreshCells();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    const bool sync = capturePage (*editor, window, CELL_BEAT, syncOut);
    return paint && sync;
}
