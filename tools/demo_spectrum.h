// `make demo`'s picture of the spectrum layer: build/demo-spectrum.png.
// Message thread, with the framework's GUI initialised and an X display.
#pragma once

#include <juce_core/juce_core.h>

// Loads the VST3 bundle, restores a state block with the spectrum and the spectrogram on,
// plays a 1 kHz sine with noise and writes the editor's picture to `out`.
bool writeSpectrumDemo (const juce::File& bundle, const juce::File& out, juce::String& error);
