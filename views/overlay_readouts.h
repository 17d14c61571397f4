// Where the overlay's read-outs go: the hover boxes beside the mouse, the peak text and
// cross, the loudness block, and the sample under a pixel. Pure functions; any thread.
// ts is the overlay's text scale; trunc truncates toward zero.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>

// The sample position (within the sweep) under pixel x: the fraction in float, the
// product in double. A width of 0 stands for the zoom range's start.
double samplePositionAt (int x, int width, double zoomStart, double zoomSpan, double sweepSamples);

// The boxes of the hover read-out placed for the mouse at m (their sizes already set).
struct THOVER_BOXES
{
    juce::Rectangle<int> db_text_box, label_box, value_box;
};
THOVER_BOXES placeHoverBoxes (THOVER_BOXES boxes, juce::Point<int> m, juce::Rectangle<int> waveArea,
                              int width, int height, float ts, bool valueBoxFollowsMouse);

// The peak text's box in the top right corner; it clears the editor's icons when
// clearIcons (k = 1): (width - 20 k - trunc(300 ts) - 8, 0, trunc(300 ts), trunc(13 ts)).
juce::Rectangle<int> peakBoxFor (int width, float ts, bool clearIcons);

// The value box's height for n lines (n of 4 entries): height - (4 - n) x 10 ts, not below 0.
int valueBoxHeightFor (int fullHeight, int lines, float ts);
// The lines the value box shows: the entries of values_show that are on ("ball db", "ms",
// "beats", "smp"), without the level line when its text is empty.
int valueBoxLines (const uint8_t (&valuesShow)[4], bool levelTextEmpty);

// The loudness block: W wide (the text "123456789101" in the block's font), (lines + 0.2) x fh
// high, 10 pixels from the right edge; placement 0 ("Bottom") 10 pixels above the bottom,
// 1 ("Align to vu splitter") at height x metersSplit, any other value at the top.
juce::Rectangle<float> loudnessBoxFor (int width, int height, int textWidth, int lines, float fontHeight,
                                       int placement, float metersSplit);

// The peak cross's x in a still display: the peak's index mapped through the zoom range.
// Nothing when the shown sweep has no length (sweep x span = 0).
std::optional<int32_t> peakCrossXStatic (float index, double sweepSamples, double zoomStart, double zoomSpan, int width);

// The peak cross's x in scroll mode: the index placed on the scrolling image (shifted by
// its offset), then mapped through the zoom bar's a..b. Nothing for a width or sweep of 0
// or an empty bar range.
std::optional<int32_t> peakCrossXScroll (float index, double sweepSamples, int32_t scrollOffset,
                                         double barStart, double barEnd, int width);

// The y of a sample value v between the full-scale lines.
inline float sampleY (float v, float fullScaleLowY, float fullScaleHighY) noexcept
{
    return (fullScaleHighY - fullScaleLowY) * (v + 1.0f) * 0.5f + fullScaleLowY;
}
