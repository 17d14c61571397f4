// The spectrum layer's process-wide drawing settings: bars and smoothing. The FFT page
// edits them, the state block persists them, the spectrum layer reads them when it
// draws. Plain variables with the store's sharing rules (docs/threads.md); message and
// host threads write them, nothing on an audio thread reads them.
#pragma once

#include <cstdint>

extern uint8_t fft_use_bars;        // "Use Bars"
extern int32_t fft_bar_count;       // "Nb bars", 4..255
extern uint8_t fft_colour_per_bar;  // "Color per bar"
extern float fft_colour_mix;        // "Color mix", 0..1
extern uint8_t fft_use_smooth;      // "Use Smooth"
extern float fft_smooth_factor;     // "Smooth factor", 0.01..1
