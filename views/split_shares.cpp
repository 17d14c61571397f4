// The display's split shares and their pixels.
#include "views/split_shares.h"

#include "engine/setting_ranges.h"

#include <juce_core/juce_core.h>

int scopeWidthPixel (int width, float scopeWidth) noexcept
{
    return juce::jmax (0, (int) ((float) width * clampToRange (scopeWidth, RANGE_SCOPE_WIDTH)));
}

int waveSplitPixel (int layersHeight, float waveSplit) noexcept
{
    return juce::jmax (0, (int) juce::jmin ((float) (layersHeight - 50), (float) layersHeight * waveSplit));
}
