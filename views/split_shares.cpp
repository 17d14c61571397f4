// The display's split shares and their pixels.
#include "views/split_shares.h"

#include "engine/setting_ranges.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
// trunc(extent x share) in single precision, as every split is placed.
int sharePixel (int extent, float share) noexcept
{
    return (int) ((float) extent * share);
}

// The smallest share from pixel / extent on whose pixel is `pixel`: the rounded quotient
// alone truncates a pixel short for a few per cent of them, and the split would come back
// a pixel short at the next layout. It lies one float above the quotient at most.
float shareOfPixel (int extent, int pixel) noexcept
{
    float share = (float) pixel / (float) extent;
    if (extent <= 0 || pixel <= 0)
        return share;   // no pixel to keep: the range decides
    for (int step = 0; step < 8 && sharePixel (extent, share) < pixel; ++step)
        share = std::nextafter (share, 2.0f);
    return share;
}
}

int scopeWidthPixel (int width, float scopeWidth) noexcept
{
    return juce::jmax (0, sharePixel (width, clampToRange (scopeWidth, RANGE_SCOPE_WIDTH)));
}

float scopeWidthShare (int width, int pixel) noexcept
{
    return clampToRange (shareOfPixel (width, pixel), RANGE_SCOPE_WIDTH);
}

int waveSplitPixel (int layersHeight, float waveSplit) noexcept
{
    return juce::jmax (0, juce::jmin (layersHeight - 50, sharePixel (layersHeight, clampToRange (waveSplit, RANGE_WAVE_SPLIT))));
}

float waveSplitShare (int layersHeight, int pixel) noexcept
{
    return clampToRange (shareOfPixel (layersHeight, pixel), RANGE_WAVE_SPLIT);
}
