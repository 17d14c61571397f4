// Placement of the overlay's read-outs.
#include "views/overlay_readouts.h"

#include "engine/numeric_helpers.h"

#include <cmath>

double samplePositionAt (int x, int width, double zoomStart, double zoomSpan, double sweepSamples)
{
    // Example: x 100 of 400, start 0.2 and span 0.4 give the fraction 0.3, and a sweep of 48000
    // samples gives 14400.
    const float fraction = width > 0 ? (float) x / (float) width * (float) zoomSpan + (float) zoomStart
                                     : (float) zoomStart;
    return (double) fraction * sweepSamples;
}

THOVER_BOXES placeHoverBoxes (THOVER_BOXES b, juce::Point<int> m, juce::Rectangle<int> waveArea,
                              int width, int height, float ts, bool valueBoxFollowsMouse)
{
    // mid is half of the wave area's bottom edge (its y plus its height); a mouse below it counts
    // as in the lower half.
    const float mid = (float) (waveArea.getY() + waveArea.getHeight()) * 0.5f;
    const bool lower = (float) m.y > mid;

    // The dB text sits 60 ts from the right edge. It is level with the mouse in the lower half and
    // 12 pixels above it otherwise.
    b.db_text_box.setPosition ((int) ((float) width - 60.0f * ts), lower ? m.y : m.y - 12);

    const int k = lower ? 20 : 5;
    // Example: ts 1 with the mouse at (100, 50) in the upper half gives x 100 - 20 - 30 = 50 and y
    // 50 - 20 + 5 = 35, then y is held between 10 and height - 30.
    const int labelX = juce::jmax (0, m.x - (int) (20.0f * ts) + (int) (-30.0f * ts));
    const int labelY = juce::jmin (height - (int) (30.0f * ts),
                                   juce::jmax ((int) (10.0f * ts), m.y - (int) (20.0f * ts) + (int) ((float) k * ts)));
    b.label_box.setPosition (labelX, labelY);

    // A box that follows the mouse stays at least 80 ts from the right edge, and its bottom stays
    // inside the wave area; otherwise it is pinned near the top right.
    if (valueBoxFollowsMouse)
        b.value_box.setPosition (juce::jmin (m.x + (int) (20.0f * ts), width - (int) (80.0f * ts)),
                                 juce::jmin (juce::jmax (0, m.y + (int) (20.0f * ts)), waveArea.getBottom() - b.value_box.getHeight()));
    else
        b.value_box.setPosition ((int) ((float) width - 77.0f * ts), (int) (20.0f * ts));
    return b;
}

juce::Rectangle<int> peakBoxFor (int width, float ts, bool clearIcons)
{
    const int w = (int) (300.0f * ts);
    // Example: width 800, ts 1 and clearIcons give x 800 - 20 - 300 - 8 = 472.
    return { width - 20 * (clearIcons ? 1 : 0) - w - 8, 0, w, (int) (13.0f * ts) };
}

int valueBoxHeightFor (int fullHeight, int lines, float ts)
{
    // Example: 4 lines keep the full height; 2 lines at ts 1.5 take 30 pixels from it.
    return juce::jmax (0, (int) ((float) fullHeight - (float) (4 - lines) * 10.0f * ts));
}

int valueBoxLines (const uint8_t (&valuesShow)[4], bool levelTextEmpty)
{
    int lines = 0;
    for (int entry = 0; entry < 4; ++entry)
        lines += valuesShow[entry] != 0 && ! (entry == 0 && levelTextEmpty) ? 1 : 0;
    return lines;
}

juce::Rectangle<float> loudnessBoxFor (int width, int height, int textWidth, int lines, float fontHeight,
                                       int placement, float metersSplit)
{
    // Example: 3 lines at font height 14 give 44.8; placement 0 with height 300 puts the top at
    // trunc(300 - 44.8 - 10) = 245.
    const float h = ((float) lines + 0.2f) * fontHeight;
    const float x = (float) (width - 10 - textWidth);
    float y = 0.0f;
    if (placement == 0)
        y = (float) (int) ((float) height - h - 10.0f);
    else if (placement == 1)
        y = std::isfinite (metersSplit) ? (float) (int) ((float) height * metersSplit) : 0.0f;
    return { x, y, (float) textWidth, h };
}

std::optional<int32_t> peakCrossXStatic (float index, double sweepSamples, double zoomStart, double zoomSpan, int width)
{
    const float s = (float) (sweepSamples * zoomStart);
    // The shown span is float end minus float start. Example: sweep 48000, start 0.25 and span 0.5
    // give s 12000 and shown 24000, so index 24000 on width 800 maps to 400.
    const float shown = (float) (sweepSamples * zoomSpan + s) - s;
    if (! (shown != 0.0f) || ! std::isfinite (shown))
        return std::nullopt;
    const float x = (index - s) * (float) width / shown;
    // A value beyond 1e9 is not cast to int32; the function gives no position.
    if (! std::isfinite (x) || std::abs (x) > 1.0e9f)
        return std::nullopt;
    return (int32_t) x;
}

std::optional<int32_t> peakCrossXScroll (float index, double sweepSamples, int32_t scrollOffset,
                                         double barStart, double barEnd, int width)
{
    if (width <= 0 || ! (sweepSamples > 0.0) || ! (barEnd > barStart) || ! std::isfinite (sweepSamples))
        return std::nullopt;
    // column is the index's pixel across the full sweep. Example: width 800, sweep 48000 and index
    // 12000 give 200; with offset 0 and bar 0..0.5 the cross lands at 0.25 / 0.5 x 800 = 400.
    const double column = std::trunc ((double) index * width / sweepSamples);
    if (! std::isfinite (column) || std::abs (column) > 1.0e9)
        return std::nullopt;
    const int32_t u = positiveModulo ((int32_t) column + positiveModulo (scrollOffset, width), width);
    return (int32_t) (((float) u / (float) width - (float) barStart) / (float) (barEnd - barStart) * (float) width);
}
