// The spectrogram part of the spectrum layer: where an image's corners go for each of the
// four orientations, which pixels a run of columns covers (the repaint band), and the
// drawing itself (LAYER_FFT::drawSpectrogram in spectro_draw.cpp). Pure helpers; any thread.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct TSOUND_STORE;

// Orientation 0 "Horizontal": time left to right, high frequencies at the top;
// 1 "H inverted": time right to left; 2 "Vertical": time top to bottom, high frequencies
// at the right; 3 "V inverted": time bottom to top, high frequencies at the right.
// The image's top-left, bottom-left and bottom-right corners go to destination corners.
juce::AffineTransform spectroTransform (int imageWidth, int imageHeight, juce::Rectangle<float> destination, int orientation);

// The part of the destination that image columns first..last (inclusive) of `frames` cover
// under the orientation: a vertical strip for 0 and 1, a horizontal one for 2 and 3.
juce::Rectangle<float> spectroColumnSpan (juce::Rectangle<float> destination, int frames, int first, int last, int orientation);

// More than a sweep of the store's transport passed from a draw at drawnMs to nowMs
// (millisecond counter): every column was written again since, however few columns the
// write position moved. Both the kept copy and the repaint band redraw whole then.
bool sweepPassedSince (const TSOUND_STORE& store, double drawnMs, double nowMs);

// A spectrogram as the layer last drew it (black at the opacity, then the image at the
// opacity, over transparent pixels), kept at the area's size. Only the columns written
// since the last paint are drawn again; the frame's paint composites the whole of it.
// Redrawn whole when the image, its size, the area, the placement or the opacity change,
// when a clear or resize rewrote the images (their generation moved), when more than a
// sweep passed since it was drawn (every column is new then), and on a redraw request.
// Message thread (the layer's paint).
struct TSPECTRO_CACHE
{
    juce::Image image;
    const void* source = nullptr;
    const void* over = nullptr;     // a second image drawn over the first, or none
    juce::Point<int> source_size;
    juce::Rectangle<int> area;
    juce::Rectangle<float> destination;
    int32_t orientation = -1;
    float alpha = -1.0f;
    int32_t column = -1;   // the analyser's column at the last paint
    uint8_t behind = 0;    // a paint drew the image without it: redrawn whole at its next use
    uint32_t generation = 0;   // TFFT_CONTAINER::imageGeneration at the last paint
    double drawn_ms = 0.0;     // millisecond counter at the last paint
};
