// The second-channel colour of a pair: a base colour moved by the skin's colour offset.
// Shared by the waveform and spectrum layers. Pure; any thread.
#pragma once

#include <cstdint>

// Each of hue, saturation (HSB), lightness (HSL) and alpha becomes clamp(2 o - 1 + b, 0, 1),
// o the offset colour's component and b the base colour's; the result is built from HSL.
uint32_t blendColours (uint32_t offsetArgb, uint32_t baseArgb) noexcept;
