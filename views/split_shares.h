// The display's two splits as the shares the store keeps: the scope's share of the editor's
// width (the side split, TSOUND_STORE::scope_width) and the waveform's share of the layers'
// height (TSOUND_STORE::wave_split). Where a share puts its split is decided here alone.
// Pure functions; message thread (the layouts and the split drags).
#pragma once

// The scope's width in an editor `width` pixels wide for a stored share: trunc(width x
// share), the share held to its range.
int scopeWidthPixel (int width, float scopeWidth) noexcept;

// Where the split line lies in layers h pixels high for a waveform share: trunc(h x share),
// leaving the spectrum at least 50 pixels. The waveform layer is that many pixels high.
int waveSplitPixel (int layersHeight, float waveSplit) noexcept;
