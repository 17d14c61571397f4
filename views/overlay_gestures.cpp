// The overlay's gesture arithmetic.
#include "views/overlay_gestures.h"

#include "engine/setting_ranges.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    // True only for a number that is neither NaN nor infinite; the functions below test their
    // inputs with it first, so a bad delta leaves the range or the roll as it was.
    bool isFiniteValue (double v) noexcept { return std::isfinite (v); }
}

float fractionToX (double fraction, double start, double end, int width)
{
    const double span = end - start;
    // The negated test also fails a NaN span. Example: start 0.2, end 0.6, width 400 and fraction
    // 0.5 give (0.3 / 0.4) x 400 = 300.
    if (! (span > 0.0) || ! isFiniteValue (fraction) || ! isFiniteValue (start))
        return -1.0f;
    // Far outside the view it stays far outside, within what a pixel coordinate can hold.
    return (float) juce::jlimit (-1.0e6, 1.0e6, (fraction - start) / span * (double) width);
}

TZOOM_ENDS panRange (TZOOM_ENDS range, double shift)
{
    // Clamping the shift from both sides keeps start at or above 0 and end at or below 1 while
    // both ends still move by the same amount; start 0.1, end 0.5 and shift -0.3 give a shift of
    // -0.1 and the range 0..0.4.
    shift = juce::jmax (shift, -range.start);
    shift = juce::jmin (shift, 1.0 - range.end);
    range.start += shift;
    range.end += shift;
    return range;
}

std::optional<TZOOM_ENDS> dragZoomRange (TZOOM_ENDS range, double dxNorm, double dyNorm, bool horizontal,
                                         int mouseX, int width, bool atMinimumSpan)
{
    if (! isFiniteValue (dxNorm) || ! isFiniteValue (dyNorm))
        return std::nullopt;
    const double span = range.end - range.start;
    if (horizontal)
        return panRange (range, -dxNorm * span);
    // A positive dyNorm pulls the ends together, so it is the only direction refused at the
    // minimum span; a negative one still zooms out.
    if (atMinimumSpan && dyNorm > 0.0)
        return std::nullopt;
    // Example: mouseX 100 of 400 gives f 0.25; dyNorm 0.1 on a span of 0.4 gives v 0.04, so start
    // rises by 0.025 and end falls by 0.075, and the fraction under the mouse stays at start +
    // 0.1.
    const double f = width > 0 ? (double) mouseX / (double) width : 0.5;
    const double v = dyNorm * span;
    range.start += f * v * 2.5;
    range.end -= (1.0 - f) * v * 2.5;
    return range;
}

std::optional<TZOOM_ENDS> wheelZoomRange (TZOOM_ENDS range, int mouseX, int width, double deltaY, bool fine,
                                          bool atMinimumSpan)
{
    if (! isFiniteValue (deltaY) || (atMinimumSpan && deltaY > 0.0))
        return std::nullopt;
    const double f = width > 0 ? (double) mouseX / (double) width : 0.5;
    // Example: deltaY 0.1 gives c -0.02, and a span of 0.5 gives d 3, so start rises by f x 0.06
    // and end falls by (1 - f) x 0.06; with fine the step is 0.006.
    const double c = -deltaY * 0.2;
    const double d = (range.end - range.start) * 6.0 * (fine ? 0.1 : 1.0);
    range.start -= f * c * d;
    range.end += (1.0 - f) * c * d;
    return range;
}

float scaleAfterDrag (float scale, double dyNorm, bool fine)
{
    // Example: scale 2 and dyNorm -0.1 give 2.125, or 2.0125 with fine, before the clamp to
    // RANGE_VIEW_SCALE.
    const double next = (double) scale - dyNorm * 5.0 * 0.25 * (fine ? 0.1 : 1.0);
    return clampToRange ((float) next, TFLOAT_RANGE { RANGE_VIEW_SCALE.lo, RANGE_VIEW_SCALE.hi, scale });
}

float rollAfterDrag (float roll, double dxNorm, double zoomSpan, float eventX)
{
    // Written negated, so a NaN x also resets the roll.
    if (! (eventX > 0.0f))
        return 0.0f;
    const double next = (double) roll + dxNorm * zoomSpan;
    if (! isFiniteValue (next))
        return roll;
    return (float) (next - std::floor (next));   // floor modulo: -0.25 rolls to 0.75
}

TZOOM_ENDS measuredRange (float x, float w, int width, double zoomStart, double zoomSpan)
{
    // Example: x 100, w 50, width 400, start 0.2 and span 0.4 give 0.2 + 0.1 = 0.3 and 0.2 + 0.15
    // = 0.35.
    const float fx = width > 0 ? x / (float) width : 0.0f;
    const float fw = width > 0 ? (x + w) / (float) width : 0.0f;
    return { (double) (float) (zoomStart + zoomSpan * fx), (double) (float) (zoomStart + zoomSpan * fw) };
}

float markerAtX (float x, int width, double zoomStart, double zoomEnd)
{
    // Example: x 200 of 400 with zoom 0.2..0.6 gives 0.4; a drag past either end pins the marker
    // at 0 or MARKER_DRAG_MAX.
    const double f = width > 0 ? (double) x / (double) width * (zoomEnd - zoomStart) + zoomStart : zoomStart;
    return clampToRange ((float) f, TFLOAT_RANGE { 0.0f, MARKER_DRAG_MAX, 0.0f });
}
