// A picture of the plug-in at work: the host opens the editor in its window, plays a sine
// with a running transport in real time for a while, then grabs the window as the X
// server shows it (the plug-in draws into its own child window, so only the server has
// the whole picture). Used by the editor's window test and by `make demo`.
// Threads: message thread; the audio is processed on it between message-loop runs.
#pragma once

#include "tools/host_plugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TSCREENSHOT_RUN
{
    double seconds = 1.0;
    double sample_rate = 48000.0;
    int block_size = 480;         // 10 ms blocks, processed in real time
    double sine_hz = 100.0;
    float amplitude = 0.5f;
    double tempo = 120.0;
    // The lower right of a 1920 x 1080 test display: clear of the windows tests open at the
    // top left and of dialogs centred on the screen, which a parallel run shows meanwhile.
    juce::Point<int> window_position { 900, 820 };
    // When set, fills each block's two channels instead of the sine (called once per block).
    std::function<void (float* left, float* right, int numSamples)> source;
    std::function<void (double played_ms)> on_block;       // after every block (a scene's gestures)
};

// Opens the editor, plays, and returns the host window's picture (invalid on failure,
// with the reason in error). The editor stays open; the caller closes or drops the plug-in.
juce::Image playAndCaptureEditor (HOST_PLUGIN& plugin, const TSCREENSHOT_RUN& run, juce::String& error);

// The picture of the host window that holds the editor, as the X server shows it.
juce::Image captureHostWindow();

bool savePng (const juce::Image& image, const juce::File& file);
