/*
 * Derives a second colour from a base colour by shifting its hue, saturation, lightness and alpha
 * by an offset colour.
 */
#include "views/colour_blend.h"

#include <juce_graphics/juce_graphics.h>

uint32_t blendColours (uint32_t offsetArgb, uint32_t baseArgb) noexcept
{
    const juce::Colour o (offsetArgb), b (baseArgb);
    // An offset component of 0.5 leaves the base as it is (2 × 0.5 − 1 + 0.3 = 0.3); 1 adds one
    // and 0 takes one away, before clamping.
    const auto mix = [] (float offset, float base) { return juce::jlimit (0.0f, 1.0f, 2.0f * offset - 1.0f + base); };
    return juce::Colour::fromHSL (mix (o.getHue(), b.getHue()),
                                  mix (o.getSaturation(), b.getSaturation()),
                                  mix (o.getLightness(), b.getLightness()),
                                  mix (o.getFloatAlpha(), b.getFloatAlpha())).getARGB();
}
