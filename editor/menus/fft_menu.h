// The FFT page: FFT size, analysis rate, window, display range, averaging, smoothing, tilt,
// peaks, paint, collisions, bars and the low end of the frequency axis.
// Message thread only (see editor/menus/settings_menu.h).
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

// Cell 28 "FFT" opens it with the left button.
constexpr int FFT_PAGE_CELL = CELL_FFT;

void buildFftPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; after it closes the "FFT" cell is refreshed and the scope repainted.
void showFftMenu (const TMENU_CONTEXT& context);

// k times the octaves between the lowest shown bin and Nyquist, rounded and held to 4..255:
// the bar count of the "octave" (k = 1) and "1/3 octave" (k = 3) presets. A configuration
// that gives no number (a zero rate, size or lowest bin) counts as 4.
int octaveBands (int k, double sampleRate, int size, double lowestBin);
// The smooth factor of the same presets: (bands - 4) / 251, in 0..1.
float smoothFactorForBands (int bands);

// " Rate: ": frame length for the store's rate factor, spectrogram width for the new columns.
void applyFftRate (TSOUND_STORE& store);
// " Low end min: ": lowest bin, row table and axis for the chosen index.
void applyFftLowEnd (TSOUND_STORE& store, int index);
// "Enhance Bass": axis, row table and the bin-grid flash, after the toggle.
void applyEnhanceBass (TSOUND_STORE& store);

