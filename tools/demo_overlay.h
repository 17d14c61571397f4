// `make demo`'s overlay scene: build/demo-overlay.png.
#pragma once

#include <juce_core/juce_core.h>

// Loads the VST3 build, switches the reference dB line, the time markers and the loudness
// block on through a state block, plays a live signal and takes the picture while a CTRL
// drag measures a span with the real pointer. False, with the reason, on failure.
bool writeOverlayDemo (const juce::File& bundle, const juce::File& out, juce::String& error);
