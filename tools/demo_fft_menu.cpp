// The FFT page of `make demo` (build/demo-fft-menu.png): the editor in this process, in a
// window on the virtual display, with an audio thread playing a tone and the spectrum shown;
// a real click on the toolbar's "FFT" cell opens the page, and the screen is captured
// while the page is open (the menu is a window of its own, so the whole screen is grabbed
// and cut to the editor and the menu). Escape closes the page again.
#include "editor/menus/settings_menu.h"
#include "editor/plugin_editor.h"
#include "editor/toolbar/toolbar.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tools/host_audio_thread.h"
#include "tools/host_editor_window.h"
#include "tools/host_screenshot.h"
#include "tools/host_x_input.h"

#include <cstdio>

bool demoFftMenu (const juce::File& out)
{
    tolerateDisplayErrors();
    TrelvikAudioProcessor processor;
    auto* editor = new TrelvikAudioProcessorEditor (processor);
    HOST_EDITOR_WINDOW window ("FFT page", editor);
    window.setTopLeftPosition (300, 720);
    window.toFront (true);
    processor.store->fft.show_fft = 1;
    THOST_AUDIO_THREAD audio (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);

    const auto cell = editor->toolbar.localAreaToGlobal (editor->toolbar.cells[CELL_FFT].bounds).getCentre();
    HOST_X_INPUT input;
    juce::Image picture;
    bool finished = false;
    juce::Timer::callAfterDelay (900, [&] {
        // The editor and the page's window above it.
        auto area = editor->getScreenBounds();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &window && c->isShowing())
                area = area.getUnion (c->getScreenBounds());
        picture = input.captureScreenArea (area.expanded (0, 8));
        input.tap (KEYSYM_ESCAPE);
    });
    juce::Timer::callAfterDelay (1600, [&] { finished = true; });
    if (! input.click (cell))
    {
        std::fprintf (stderr, "FFT page scene: no test extension on this display\n");
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! finished && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    if (! picture.isValid() || ! savePng (picture, out))
    {
        std::fprintf (stderr, "FFT page scene: no picture\n");
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    return true;
}
