// The display's two splits as the shares the store keeps: the scope's share of the editor's
// width (the side split, TSOUND_STORE::scope_width) and the waveform's share of the layers'
// height (TSOUND_STORE::wave_split). Where a share puts its split, and the share that puts
// it where a drag left it, are decided here alone: a split the layout took back as a share
// comes back at the same pixel.
// Pure functions; message thread (the layouts and the split drags).
#pragma once

// The scope's width in an editor `width` pixels wide for a stored share: trunc(width x
// share), the share held to its range.
int scopeWidthPixel (int width, float scopeWidth) noexcept;
// The share, held to its range, whose scope width is `pixel` in an editor `width` wide.
float scopeWidthShare (int width, int pixel) noexcept;

// Where the split line lies in layers h pixels high for a waveform share: trunc(h x share),
// the share held to its range, leaving the spectrum at least 50 pixels. The waveform layer
// is that many pixels high.
int waveSplitPixel (int layersHeight, float waveSplit) noexcept;
// The share, held to its range, whose split line lies at `pixel` in layers that high.
float waveSplitShare (int layersHeight, int pixel) noexcept;
