// The host's track colour reaches the screen the same way whether the track update shows it
// at once ("Use Daw colors" on) or the paint page's toggle shows it later: both through the
// host's byte order, both opaque.
#include "editor/menus/paint_menu.h"
#include "engine/track_colour.h"
#include "tests/menu_fixture.h"
#include "tests/plugin_fixture.h"

#include <gtest/gtest.h>

namespace
{
using HOST = juce::PluginHostType;

struct TCOLOURS
{
    uint32_t stroke, fill;
};

// A fill whose saturation, brightness and alpha a shown colour must keep.
constexpr uint32_t SKIN_STROKE = 0xFF101010u, SKIN_FILL = 0x80C06030u;

void paintSkin (TSOUND_STORE& s, int id)
{
    s.skin_main.stroke[id] = SKIN_STROKE;
    s.skin_main.fill[id] = SKIN_FILL;
}

TCOLOURS shownAt (const TSOUND_STORE& s, int id)
{
    return { s.skin_main.stroke[id], s.skin_main.fill[id] };
}

// "Use Daw colors" on: the track update shows the colour itself.
TCOLOURS byTrackUpdate (TrelvikAudioProcessor& processor, uint32_t delivered)
{
    auto& s = *processor.store;
    const int id = processor.claimed_position;
    paintSkin (s, id);
    s.use_daw_colours = 1;
    processor.updateTrackProperties ({ {}, juce::Colour (delivered) });
    return shownAt (s, id);
}

// "Use Daw colors" off while the host delivers, then turned on from the paint page.
TCOLOURS byPaintPage (TrelvikAudioProcessor& processor, uint32_t delivered)
{
    auto& s = *processor.store;
    const int id = processor.claimed_position;
    paintSkin (s, id);
    s.slots[id].track_colour = 0;
    s.use_daw_colours = 0;
    processor.updateTrackProperties ({ {}, juce::Colour (delivered) });
    EXPECT_EQ (shownAt (s, id).stroke, SKIN_STROKE) << "the option is off: the skin stays";

    TMENU_CONTEXT context;
    context.store = &s;
    context.record = &processor.record;
    TMENU_PAGE page;
    buildPaintPage (page, context);
    auto* toggle = page.findAs<kiv_bool> ("Use Daw colors");
    if (toggle == nullptr)
    {
        ADD_FAILURE() << "no \"Use Daw colors\" row";
        return {};
    }
    layoutRow (*toggle);
    pressAt (*toggle, { 20, 10 });
    EXPECT_EQ (s.use_daw_colours, 1);
    return shownAt (s, id);
}
} // namespace

TEST (TrackColourConversion, TheTrackUpdateAndThePaintPageShowTheSameColour)
{
    struct TCASE
    {
        HOST::HostType host;
        uint32_t delivered;   // as juce::Colour::getARGB() hands it over
        uint32_t shown;       // the stroke both paths give
    };
    const TCASE cases[] = {
        { HOST::BitwigStudio,      0x20408000u, 0xFF204080u },   // RGBA: alpha byte at the bottom, here 0
        { HOST::BitwigStudio,      0x112233FFu, 0xFF112233u },
        { HOST::FruityLoops,       0x00804020u, 0xFF204080u },   // ABGR with alpha 0
        { HOST::FruityLoops,       0xFF0000FFu, 0xFFFF0000u },
        { HOST::UnknownHost,       0x00204080u, 0xFF204080u },   // alpha 0 would hide the stroke
        { HOST::Reaper,            0x7F204080u, 0xFF204080u },
        { HOST::SteinbergCubase10, 0xFF204080u, 0xFF204080u },
    };

    const auto home = redirectHome (false, false);
    auto processor = makePreparedProcessor();
    getSoundStore()->is_vst3 = 1;
    const juce::Colour skinFill (SKIN_FILL);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "host " << (int) c.host << ", delivered " << std::hex << c.delivered);
        processor->host_type = c.host;

        const auto update = byTrackUpdate (*processor, c.delivered);
        const auto page = byPaintPage (*processor, c.delivered);

        EXPECT_EQ (update.stroke, c.shown);
        EXPECT_EQ (page.stroke, update.stroke);
        EXPECT_EQ (page.fill, update.fill);

        const juce::Colour fill (update.fill);
        EXPECT_NEAR (fill.getHue(), juce::Colour (c.shown).getHue(), 0.01f);
        EXPECT_NEAR (fill.getSaturation(), skinFill.getSaturation(), 0.01f);
        EXPECT_NEAR (fill.getBrightness(), skinFill.getBrightness(), 0.01f);
        EXPECT_EQ (fill.getAlpha(), skinFill.getAlpha());
    }
}
