// The arithmetic of the overlay's mouse gestures as pure functions: zoom and pan by drag
// (the zoom bar pans through the same panRange), zoom by wheel, vertical scale, roll, the
// time markers, and the pixel of a sweep fraction through the zoom range.
// Any thread.
#pragma once

#include <cstdint>
#include <optional>

struct TZOOM_ENDS
{
    double start = 0.0, end = 1.0;
};

// x in pixels of a sweep fraction shown through the zoom range start..end over `width`.
// A range of no length (end <= start) shows nothing: -1, left of every pixel. Held to
// +-1e6, so a tiny range never overflows the pixel it is truncated to.
float fractionToX (double fraction, double start, double end, int width);

// A pan: both ends moved by `shift`, which is held so that the range stays inside 0..1;
// the span never changes (panning against an edge stops there instead of zooming in).
TZOOM_ENDS panRange (TZOOM_ENDS range, double shift);

// A zoom drag. A mainly horizontal gesture pans by -dxNorm x span (panRange); a mainly vertical one
// zooms around the mouse (f = mouseX / width): start += f x dyNorm x span x 2.5 and
// end -= (1 - f) x dyNorm x span x 2.5. Nothing (no value) when the bar is at its minimum
// span and the gesture would shrink it further.
std::optional<TZOOM_ENDS> dragZoomRange (TZOOM_ENDS range, double dxNorm, double dyNorm, bool horizontal,
                                         int mouseX, int width, bool atMinimumSpan);

// A wheel step: c = -deltaY x 0.2, d = span x 6 (x 0.1 with CTRL), f = x / width;
// start -= f c d, end += (1 - f) c d. Scrolling up zooms in around the mouse. Nothing at
// the minimum span when scrolling up.
std::optional<TZOOM_ENDS> wheelZoomRange (TZOOM_ENDS range, int mouseX, int width, double deltaY, bool fine,
                                          bool atMinimumSpan);

// The vertical scale after a middle-button drag of dyNorm (dragging up enlarges):
// scale - dyNorm x 5 x 0.25 (x 0.1 with CTRL), held to 0.2..6.
float scaleAfterDrag (float scale, double dyNorm, bool fine);

// The roll after a SHIFT drag: roll + dxNorm x span, wrapped into 0..1 (a negative roll
// wraps from the top); an event at or left of x = 0 resets it to 0.
float rollAfterDrag (float roll, double dxNorm, double zoomSpan, float eventX);

// The sweep fractions a measurement from pixel x to x + w covers through the zoom range
// shown (start, span): start + span x (x / width) and start + span x ((x + w) / width),
// each rounded to float as the measurement keeps them. A width of 0 stands for the start.
TZOOM_ENDS measuredRange (float x, float w, int width, double zoomStart, double zoomSpan);

// A marker dragged to pixel x: the sweep fraction there, held to 0..0.99.
float markerAtX (float x, int width, double zoomStart, double zoomEnd);
