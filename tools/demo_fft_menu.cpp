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
#include "tools/host_message_loop.h"
#include "tools/host_x_input.h"
#include "tools/host_screenshot.h"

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
    runMessageLoopFor (1200);

    const auto cell = editor->toolbar.localAreaToGlobal (editor->toolbar.cells[CELL_FFT].bounds).getCentre();
    juce::String error;
    const auto picture = clickAndCaptureMenu (cell, *editor, &window, error);
    if (! picture.isValid() || ! savePng (picture, out))
    {
        std::fprintf (stderr, "FFT page scene: %s\n", error.toRawUTF8());
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    return true;
}
