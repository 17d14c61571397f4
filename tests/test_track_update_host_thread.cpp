// The VST3 build told its track's name and colour by the host, with no editor open, on the
// host's thread: the instance holds them when the call returns, and a host that interleaves
// track updates with state restores on that thread (as a project load does) gets each in
// the order it made them. Through the real .vst3 in the test host.
#include "engine/preset.h"
#include "engine/skin.h"
#include "tests/plugin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
TPRESET blockOf (const juce::MemoryBlock& image)
{
    TPRESET block;
    EXPECT_EQ (image.getSize(), sizeof (TPRESET));
    std::memcpy (&block, image.getData(), juce::jmin (image.getSize(), sizeof (TPRESET)));
    return block;
}

juce::MemoryBlock imageOf (const TPRESET& block)
{
    return juce::MemoryBlock (&block, sizeof (TPRESET));
}

// The name and the stroke colour of its own position that a saved block holds.
struct THELD
{
    juce::String name;
    uint32_t stroke = 0;
};

THELD heldBy (const juce::MemoryBlock& image)
{
    const auto block = blockOf (image);
    const int id = block.view.instance_index;
    return { readPresetText (block.view.sound_name),
             block.skin.getColor (soundStrokeColourId (block.skin.first_sound_colour_id, id)) };
}

// A colour of round n, with an alpha the host may send: the instance shows it opaque.
juce::Colour roundColour (int n)
{
    return juce::Colour ((uint32_t) (0x40102030u + (uint32_t) n * 0x00010307u));
}

class TrackUpdateOnHostThread : public TLOADED_PLUGIN_TEST
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (load (TPLUGIN_FORMAT::vst3));
        ASSERT_TRUE (plugin->prepare (44100.0, 512));
        ASSERT_FALSE (plugin->isEditorOpen());

        // Names and colours from the host shown (the defaults, set here all the same).
        auto block = blockOf (found);
        block.view.use_daw_text = 1;
        block.view.use_daw_colours = 1;
        shown = imageOf (block);
        plugin->setState (shown.getData(), (int) shown.getSize());
        ASSERT_EQ (state().getSize(), sizeof (TPRESET));
    }

    juce::MemoryBlock shown;   // the found block with the host's names and colours shown
};
} // namespace

TEST_F (TrackUpdateOnHostThread, TheInstanceHoldsTheUpdateWhenTheCallReturns)
{
    // Nothing in between runs a message loop: an update posted elsewhere to be run later
    // shows in some round as the previous round's name.
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        const juce::String name = "Track " + juce::String (round);
        const auto colour = roundColour (round);
        ASSERT_TRUE (plugin->setTrackProperties (name, colour));

        const auto held = heldBy (state());
        ASSERT_EQ (held.name, name);
        ASSERT_EQ (held.stroke, colour.getARGB() | 0xFF000000u);
    }
}

TEST_F (TrackUpdateOnHostThread, UpdatesAndRestoresTakeEffectInTheOrderTheHostMadeThem)
{
    // Each round: an update, then a restore of a block with a name and colour of its own.
    auto restored = blockOf (shown);
    const int id = restored.view.instance_index;
    writePresetText (restored.view.sound_name, "Restored", false);
    restored.skin.setColor (soundStrokeColourId (restored.skin.first_sound_colour_id, id), 0xFF3060C0u);
    const auto restoredImage = imageOf (restored);

    for (int round = 0; round < 3000; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (plugin->setTrackProperties ("Track " + juce::String (round), roundColour (round)));
        plugin->setState (restoredImage.getData(), (int) restoredImage.getSize());

        // A few rounds read back: the restore came last, so its name and colour hold.
        if (round % 100 == 0)
        {
            const auto held = heldBy (state());
            ASSERT_EQ (held.name, "Restored");
            ASSERT_EQ (held.stroke, 0xFF3060C0u);
        }
    }

    ASSERT_TRUE (plugin->setTrackProperties ("Last", roundColour (7)));
    const auto held = heldBy (state());
    EXPECT_EQ (held.name, "Last");
    EXPECT_EQ (held.stroke, roundColour (7).getARGB() | 0xFF000000u);

    juce::AudioBuffer<float> audio (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            audio.setSample (ch, i, 0.25f * std::sin (0.01f * (float) (i + 7 * ch)));
    EXPECT_TRUE (passesUntouched (audio, 512));
}
