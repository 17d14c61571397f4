// The spectrum layer's process-wide drawing settings, with their defaults.
#include "engine/spectrum_settings.h"

uint8_t fft_use_bars = 0;
int32_t fft_bar_count = 64;
uint8_t fft_colour_per_bar = 0;
float fft_colour_mix = 0.5f;
uint8_t fft_use_smooth = 0;
float fft_smooth_factor = 0.5f;
