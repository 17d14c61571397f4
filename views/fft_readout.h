// The spectrum layer's read-out box: frequency, note and level under the mouse, also
// handed to the overlay through DATA_MANAGER::fft_hover_hz / fft_hover_db
// (LAYER_FFT::drawReadout in fft_readout.cpp). Pure helpers here; any thread.
#pragma once

#include "views/fft_tables.h"

#include <juce_core/juce_core.h>

// " " + the frequency (2 decimals below 999, else its integer part) + " Hz", CR LF, " " and
// the note name, so that 440 Hz reads " 440.00 Hz\r\n A_3".
juce::String readoutFrequencyText (float hz);
// The level line under curves: " " + dB with 2 decimals + " dB ".
juce::String readoutLevelText (float db);
// The level line of a spectrogram: " " + dB with 2 decimals + " dB(s) ", or " -inf" at -100 and below.
juce::String readoutSpectroText (float db);

// Frequency at a fraction u (0..1) of the layer's width; with a zoom range (start < end)
// u is first re-mapped into it.
float readoutHz (const TFFT_AXIS& axis, float u, bool zoomed, double start, double end);
// Spectrogram level from the hover lightness: l 100 - 100, -infinity at -100 and below.
float spectroHoverDb (float lightness);
