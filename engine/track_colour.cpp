/*
 * Maps a host's delivered track colour to opaque display ARGB and puts it on a position: the
 * stroke takes it whole, the fill only its hue.
 */
#include "engine/track_colour.h"
#include "engine/relaxed.h"

uint32_t displayTrackColour (uint32_t c, juce::PluginHostType::HostType host)
{
    if (host == juce::PluginHostType::BitwigStudio)
        return 0xFF000000u | (c >> 8);
    // For FL Studio the outer bytes swap, e.g. 0x00332211 becomes 0xFF112233.
    if (host == juce::PluginHostType::FruityLoops)
        return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    return c | 0xFF000000u;
}

void showTrackColour (TSKIN3& skin, int id, uint32_t display)
{
    relaxedStore (skin.stroke[id], display);
    const juce::Colour fill (skin.fill[id]);
    skin.fill[id] = juce::Colour::fromHSV (juce::Colour (display).getHue(), fill.getSaturation(), fill.getBrightness(),
                                           fill.getFloatAlpha())
                        .getARGB();
}
