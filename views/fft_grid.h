// The spectrum layer's grid: logarithmic frequency lines with their labels and the dB lines
// (LAYER_FFT::drawGrid in fft_grid.cpp). Pure helpers here; any thread.
#pragma once

#include <juce_core/juce_core.h>

// " Grid: " choices.
enum TFFT_GRID_TYPE : int
{
    FFT_GRID_OFF = 0,
    FFT_GRID_SIMPLE = 1,
    FFT_GRID_SIMPLE_NO_DB = 2,
    FFT_GRID_DETAIL = 3,
    FFT_GRID_DETAIL_NO_DB = 4
};

// Where a frequency lies across the grid, 0..1 from lo_hz to the Nyquist frequency:
// (log10 F - log10 lo) / (log10 nyquist - log10 lo). NaN when the axis has no length.
float gridFraction (float hz, float loHz, float nyquist) noexcept;
// The label of a dB mark: the integer, with "+" in front from 1 up.
juce::String dbMarkLabel (float mark);
// y of a dB mark in a grid of this height: height - (mark - min) / (max - min) height.
float dbMarkY (float mark, float minDb, float maxDb, float height) noexcept;
