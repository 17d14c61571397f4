// The paint and sync pages of `make demo` (build/demo-paint-menu.png, build/demo-sync-menu.png):
// the editor in this process, in a window on the virtual display, with an audio thread playing
// a 440 Hz tone. The sync scene runs in free-Hz mode with the "FFT" follower on, so the sweep
// follows the detected note under its readout. A real click on the toolbar cell opens each
// page and the screen is captured while it is open.
#include "tools/demo_editor.h"
#include "tools/host_audio_thread.h"
#include "tools/host_message_loop.h"
#include "tools/host_x_input.h"
#include "tools/host_screenshot.h"
#include "engine/sound_store.h"

#include <cstdio>

namespace
{
bool capturePage (TrelvikAudioProcessorEditor& editor, HOST_EDITOR_WINDOW& window, int cell, const juce::File& out)
{
    juce::String error;
    const auto centre = editor.toolbar.localAreaToGlobal (editor.toolbar.cells[cell].bounds).getCentre();
    const auto picture = clickAndCaptureMenu (centre, editor, &window, error);
    if (! picture.isValid() || ! savePng (picture, out))
    {
        std::fprintf (stderr, "pages scene, %s: %s\n", out.getFileName().toRawUTF8(), error.toRawUTF8());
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
    TrelvikAudioProcessorEditor* editor = nullptr;
    juce::String error;
    // Wide enough that the follower's readout stands clear of the sync page.
    auto window = openDemoEditor (processor, 1280, 400, editor, error);
    if (window == nullptr)
    {
        std::fprintf (stderr, "pages scene: %s\n", error.toRawUTF8());
        return false;
    }
    window->setTopLeftPosition (300, 620);
    window->toFront (true);
    auto& s = *processor.store;
    s.fft.show_fft = 1;
    s.channel_mode = 4;   // the second channel's colour beside the first
    THOST_AUDIO_THREAD audio (processor);
    runMessageLoopFor (1200);

    const bool paint = capturePage (*editor, *window, CELL_SKIN, paintOut);

    s.free_hz_mode = 1;
    s.auto_hz.mode = 1;
    s.auto_hz.octave = 2;
    s.redraw_waves = 1;
    editor->toolbar.refreshCells();
    runMessageLoopFor (1500);
    const bool sync = capturePage (*editor, *window, CELL_BEAT, syncOut);
    return paint && sync;
}
