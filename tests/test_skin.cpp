// Skins: image layout, colour ids, templates, repetition, the legacy conversion and the
// clamps of raw images.
#include "engine/skin.h"
#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/sound_store.h"
#include "tests/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Position k of the dark template and of the legacy pairs takes hue k % 8 from here; entry 4
    // (40) is the only one that differs from the mid-light list below (30).
    const float dark_hues[8] = { 0, 90, 150, 270, 40, 120, 180, 300 };
    const float mid_light_hues[8] = { 0, 90, 150, 270, 30, 120, 180, 300 };

    // Compares the whole object representation, so any field a call touches shows up; the tests
    // use it to prove a call left a skin as it was.
    bool sameBytes (const TSKIN3& a, const TSKIN3& b) { return std::memcmp (&a, &b, sizeof (TSKIN3)) == 0; }

    // Reads a T at a raw byte offset from the start of an object through memcpy, so the offset
    // need not be aligned for T and no pointer of the wrong type is dereferenced.
    template <typename T>
    T readAt (const void* image, size_t offset)
    {
        T value;
        std::memcpy (&value, static_cast<const uint8_t*> (image) + offset, sizeof (T));
        return value;
    }
}

// Layout traced from the offsets: version at 0, the two id bases as bytes at 132 and 133 (66 and
// 48, the values clampRanges restores), text scale and stroke width at 136 and 140, the
// second-colour offset at 144, then colour id n at 148 + 4n.
TEST (Skin, ConstructorWritesTheImageAtItsFixedOffsets)
{
    redirectHome();
    TSKIN3 skin ("test");

    EXPECT_EQ (readAt<int32_t> (&skin, 0), 1310);
    EXPECT_EQ (readAt<uint8_t> (&skin, 132), 66);
    EXPECT_EQ (readAt<uint8_t> (&skin, 133), 48);
    EXPECT_EQ (readAt<uint8_t> (&skin, 134), 0);
    EXPECT_EQ (readAt<uint8_t> (&skin, 135), 38);
    EXPECT_FLOAT_EQ (readAt<float> (&skin, 136), 1.2f);
    EXPECT_FLOAT_EQ (readAt<float> (&skin, 140), 1.5f);
    EXPECT_EQ (readAt<uint32_t> (&skin, 144), 0x6640BFBFu);
    EXPECT_EQ (readAt<uint32_t> (&skin, 148 + 4 * 0), 0xFF262929u);   // background of "1_dark"
    EXPECT_EQ (readAt<uint32_t> (&skin, 148 + 4 * 19), 0xAAFF8000u);  // time lines
    EXPECT_EQ (readAt<uint32_t> (&skin, 148 + 4 * 48), hslaToArgb (200, 0.95f, 0.6f, 1));
    EXPECT_EQ (readAt<uint32_t> (&skin, 148 + 4 * 49), hslaToArgb (200, 0.3f, 0.4f, 0.4f));
    // Strokes start at 412 = 148 + 4 * 66, right after the slot of id 65, and fills at 924 = 412 +
    // 4 * 128.
    EXPECT_EQ (readAt<uint32_t> (&skin, 412), hslaToArgb (0, 0.95f, 0.6f, 1));        // stroke 0
    // Fill 4 uses hue 40, the same as dark_hues[4].
    EXPECT_EQ (readAt<uint32_t> (&skin, 924 + 4 * 4), hslaToArgb (40, 0.3f, 0.4f, 0.4f));  // fill 4

    // Ids 20 to 47 hold no colour; getColor reports them as unknown in the colour-id test below.
    for (int id = 20; id < 48; ++id)
        EXPECT_EQ (skin.colours[id], 0u) << id;
    // Bytes 348 to 411 are the slots of ids 50 to 65 (148 + 4 * 50 = 348), the gap before the
    // per-position strokes.
    for (size_t i = 348; i < 412; ++i)
        EXPECT_EQ (readAt<uint8_t> (&skin, i), 0) << i;
    // The fills end at 1436 = 924 + 4 * 128; from there to 2460, the size copySkinImage takes as a
    // current image, every byte is zero.
    for (size_t i = 1436; i < 2460; ++i)
        EXPECT_EQ (readAt<uint8_t> (&skin, i), 0) << i;

    // The offset's default is HSL (0.5, 0.5, 0.5) of a turn with alpha 102.
    EXPECT_EQ (juce::Colour::fromHSL (0.5f, 0.5f, 0.5f, 1.0f).withAlpha ((uint8_t) 102).getARGB(),
               SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
}

// The legacy record is laid out differently: version at 0, an int16 at 4, stroke width at 8,
// sixteen colours from 12, the sum stroke and fill at 76 and 80, then the pairs.
TEST (Skin, LegacyConstructorWritesTheImageAtItsFixedOffsets)
{
    redirectHome();
    TSKIN legacy;

    EXPECT_EQ (readAt<int32_t> (&legacy, 0), 1310);
    EXPECT_EQ (readAt<int16_t> (&legacy, 4), 9746);
    EXPECT_FLOAT_EQ (readAt<float> (&legacy, 8), 1.5f);
    EXPECT_EQ (readAt<uint32_t> (&legacy, 12), 0xFF262929u);
    // Legacy colour 15 sits at 72; colours 16 to 19 live apart at 212 to 227, so legacy 224 holds
    // the time-line colour that the current layout keeps at id 19.
    EXPECT_EQ (readAt<uint32_t> (&legacy, 12 + 4 * 15), 0xAA0080FFu);
    EXPECT_EQ (readAt<uint32_t> (&legacy, 76), hslaToArgb (200, 0.95f, 0.6f, 1));
    EXPECT_EQ (readAt<uint32_t> (&legacy, 80), hslaToArgb (200, 0.3f, 0.4f, 0.4f));
    for (int k = 0; k < 16; ++k)
    {
        // Pair k is eight bytes at 84 + 8k, stroke first and fill second; the sixteen pairs go
        // round the eight hues twice.
        EXPECT_EQ (readAt<uint32_t> (&legacy, 84 + 8 * (size_t) k), hslaToArgb (dark_hues[k % 8], 0.95f, 0.6f, 1)) << k;
        EXPECT_EQ (readAt<uint32_t> (&legacy, 88 + 8 * (size_t) k), hslaToArgb (dark_hues[k % 8], 0.3f, 0.4f, 0.4f)) << k;
    }
    EXPECT_EQ (readAt<uint32_t> (&legacy, 212), 0xFFAAAA00u);
    EXPECT_EQ (readAt<uint32_t> (&legacy, 216), 0xFFAAAA00u);
    EXPECT_EQ (readAt<uint32_t> (&legacy, 220), 0xAA00FF00u);
    EXPECT_EQ (readAt<uint32_t> (&legacy, 224), 0xAAFF8000u);
    // The offset at 260 and the text scale at 264 end the checked fields at byte 268.
    EXPECT_EQ (readAt<uint32_t> (&legacy, 260), 0x6640BFBFu);
    EXPECT_FLOAT_EQ (readAt<float> (&legacy, 264), 1.2f);
}

// Ids 0 to 19 and 48, 49 name fixed colours; position p has stroke id 66 + 2p and fill id 67 + 2p,
// so 320 and 321 are position 127 and 322 is past the end.
TEST (Skin, ColourIdsAddressNamedAndPerPositionColours)
{
    redirectHome();
    TSKIN3 skin ("test");
    for (int p = 0; p < 128; ++p)
    {
        skin.stroke[p] = 0x10000000u + (uint32_t) p;
        skin.fill[p] = 0x20000000u + (uint32_t) p;
    }

    // Worked case: id 68 is (68 - 66) / 2 = position 1 with an even remainder, so the stroke of
    // position 1, 0x10000001.
    struct { int id; uint32_t expected; } cases[] = {
        { 66,  0x10000000u },        // stroke of position 0
        { 67,  0x20000000u },        // fill of position 0
        { 68,  0x10000001u },
        { 320, 0x1000007Fu },        // stroke of position 127
        { 321, 0x2000007Fu },        // fill of position 127
        { 322, SKIN_UNKNOWN_COLOUR },
        { 30,  SKIN_UNKNOWN_COLOUR },
        { 20,  SKIN_UNKNOWN_COLOUR },
        { 47,  SKIN_UNKNOWN_COLOUR },
        { 50,  SKIN_UNKNOWN_COLOUR },
        { 65,  SKIN_UNKNOWN_COLOUR },
        { -1,  SKIN_UNKNOWN_COLOUR },
        { 100000, SKIN_UNKNOWN_COLOUR },
        { 0,   0xFF262929u },
        { 19,  0xAAFF8000u },
        { 48,  skin.colours[48] },
        { 49,  skin.colours[49] },
    };
    for (const auto& c : cases)
        EXPECT_EQ (skin.getColor (c.id), c.expected) << "id " << c.id;

    // Ids that name no colour are ignored on writing.
    const TSKIN3 before = skin;
    // Each of these ids falls in a gap, below zero or past 321, and every byte must stay as it
    // was.
    for (int id : { 25, 20, 47, 50, 65, 322, -5, 1 << 20 })
    {
        skin.setColor (id, 0x12345678u);
        EXPECT_TRUE (sameBytes (skin, before)) << "id " << id;
    }

    // Writes land in the same slots getColor reads: 321 is fill 127, 66 is stroke 0, 49 is the sum
    // fill.
    skin.setColor (321, 0xCAFEBABEu);
    skin.setColor (66, 0xDEADBEEFu);
    skin.setColor (49, 0x01020304u);
    EXPECT_EQ (skin.fill[127], 0xCAFEBABEu);
    EXPECT_EQ (skin.stroke[0], 0xDEADBEEFu);
    EXPECT_EQ (skin.colours[49], 0x01020304u);
}

TEST (Skin, TemplatesSetTheirColoursAndRepeatEveryEightPositions)
{
    redirectHome();
    TSKIN3 skin ("test");
    // Non-default values are set first so the checks can tell which fields a template resets and
    // which it keeps.
    skin.text_scale = 1.7f;
    skin.version = 1000;
    skin.stroke_width = 3.0f;
    skin.second_colour_offset = 0;

    skin.loadTemplate (2);
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_EQ (skin.fill[k], hslaToArgb (mid_light_hues[k % 8], 0.4f, 0.5f, 0.25f)) << k;
        EXPECT_EQ (skin.stroke[k], hslaToArgb (mid_light_hues[k % 8], 0.9f, 0.7f, 1)) << k;
    }
    EXPECT_EQ (skin.colours[0], 0xFF404040u);
    EXPECT_EQ (skin.colours[18], 0xFF252525u);
    EXPECT_EQ (skin.colours[49], hslaToArgb (200, 0.5f, 0.4f, 0.3f));
    // Template 2 resets the stroke width from 3.0 and the offset from 0, although it keeps the
    // text scale and version.
    EXPECT_FLOAT_EQ (skin.stroke_width, 1.5f);
    EXPECT_EQ (skin.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);

    skin.loadTemplate (3);
    EXPECT_EQ (skin.fill[7], hslaToArgb (300, 0.4f, 0.4f, 0.3f));
    EXPECT_EQ (skin.stroke[3], hslaToArgb (270, 0.4f, 0.2f, 0.6f));
    // Positions repeat with period 8: 8 matches 0 and 127 matches 7 (127 % 8 = 7).
    EXPECT_EQ (skin.fill[8], skin.fill[0]);
    EXPECT_EQ (skin.stroke[127], skin.stroke[7]);
    EXPECT_EQ (skin.colours[16], 0xFF555555u);
    EXPECT_EQ (skin.colours[48], hslaToArgb (200, 0.4f, 0.3f, 1));

    // A template keeps the text scale, the version and the id bases.
    EXPECT_FLOAT_EQ (skin.text_scale, 1.7f);
    EXPECT_EQ (skin.version, 1000);
    EXPECT_EQ (skin.first_sound_colour_id, 66);
    EXPECT_EQ (skin.sum_colour_id, 48);

    // Going back to template 1 brings back the dark hue 40 at position 4 and the named colour at
    // id 5.
    skin.loadTemplate (1);
    EXPECT_EQ (skin.stroke[4], hslaToArgb (40, 0.95f, 0.6f, 1));
    EXPECT_EQ (skin.colours[5], 0xAA00FF00u);
}

TEST (Skin, TemplateTypesOutsideOneToThree)
{
    redirectHome();
    TSKIN3 skin ("test");
    skin.setColor (66, 0x11111111u);
    skin.second_colour_offset = 7;
    const TSKIN3 before = skin;

    // Type 0 and negative types change nothing at all.
    skin.loadTemplate (0);
    skin.loadTemplate (-3);
    EXPECT_TRUE (sameBytes (skin, before));

    // Above 3 only the second-colour offset is reset.
    skin.loadTemplate (4);
    EXPECT_EQ (skin.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
    // Putting the offset back to 7 lets the byte comparison show that type 4 touched nothing else.
    skin.second_colour_offset = 7;
    EXPECT_TRUE (sameBytes (skin, before));
}

TEST (Skin, RepeatCopiesTheFirstEightEntries)
{
    redirectHome();
    TSKIN3 skin ("test");
    for (int p = 0; p < 128; ++p)
        skin.stroke[p] = skin.fill[p] = (uint32_t) (1000 + p);

    // Every position p takes entry p % 8 for both stroke and fill, e.g. position 13 gets 1005.
    skin.repeatSoundColours();
    for (int p = 0; p < 128; ++p)
    {
        EXPECT_EQ (skin.stroke[p], (uint32_t) (1000 + p % 8)) << p;
        EXPECT_EQ (skin.fill[p], (uint32_t) (1000 + p % 8)) << p;
    }
}

TEST (Skin, ImportLegacyTakesColoursScaleAndOffset)
{
    redirectHome();
    TSKIN legacy;
    for (int i = 0; i < 16; ++i)
    {
        legacy.colours[i] = 0xA0000000u + (uint32_t) i;
        legacy.pairs[i] = { 0xB0000000u + (uint32_t) i, 0xC0000000u + (uint32_t) i };
    }
    for (int i = 0; i < 4; ++i)
        legacy.colours_16_19[i] = 0xD0000000u + (uint32_t) i;
    legacy.sum_stroke = 0xE0000001u;
    legacy.sum_fill = 0xE0000002u;
    legacy.second_colour_offset = 0x01010101u;
    legacy.text_scale = 1.8f;
    legacy.legacy_width = 3.0f;
    legacy.version = 1050;

    TSKIN3 skin ("test");
    const TSKIN3 before = skin;
    // Legacy colours 0 to 15 become ids 0 to 15, colours_16_19 ids 16 to 19, the pairs strokes and
    // fills 0 to 15, and the sum pair ids 48 and 49.
    skin.importLegacy (legacy);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (skin.getColor (i), 0xA0000000u + (uint32_t) i);
        EXPECT_EQ (skin.stroke[i], 0xB0000000u + (uint32_t) i);
        EXPECT_EQ (skin.fill[i], 0xC0000000u + (uint32_t) i);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (skin.getColor (16 + i), 0xD0000000u + (uint32_t) i);
    EXPECT_EQ (skin.getColor (48), 0xE0000001u);
    EXPECT_EQ (skin.getColor (49), 0xE0000002u);
    EXPECT_EQ (skin.second_colour_offset, 0x01010101u);
    EXPECT_FLOAT_EQ (skin.text_scale, 1.8f);
    EXPECT_FLOAT_EQ (skin.stroke_width, 1.8f);  // the old width field is never read
    // The version becomes 1310 whatever the legacy record held (1050 here).
    EXPECT_EQ (skin.version, 1310);
    // Positions 16 to 127 have no legacy source and keep their old colours.
    for (int p = 16; p < 128; ++p)
    {
        EXPECT_EQ (skin.stroke[p], before.stroke[p]) << p;
        EXPECT_EQ (skin.fill[p], before.fill[p]) << p;
    }
}

TEST (Skin, ClampRangesBringsARawImageIntoRange)
{
    redirectHome();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Text scale is held to 1 to 2 and stroke width to 0.5 to 4; NaN and both infinities give the
    // defaults 1.2 and 1.5 rather than a bound, and -0 goes to the lower bound 1.0.
    struct { float text_in, stroke_in, text_out, stroke_out; } cases[] = {
        { 3.5f, 1.0f, 2.0f, 1.0f },
        { 0.2f, 0.1f, 1.0f, 0.5f },
        { 1.4f, 10.f, 1.4f, 4.0f },
        { nan,  nan,  1.2f, 1.5f },
        { inf, -inf,  1.2f, 1.5f },
        { -0.f, 4.0f, 1.0f, 4.0f },
    };
    for (const auto& c : cases)
    {
        TSKIN3 skin ("test");
        skin.text_scale = c.text_in;
        skin.stroke_width = c.stroke_in;
        skin.first_sound_colour_id = 3;
        skin.sum_colour_id = 200;
        skin.clampRanges();
        EXPECT_FLOAT_EQ (skin.text_scale, c.text_out) << c.text_in;
        EXPECT_FLOAT_EQ (skin.stroke_width, c.stroke_out) << c.stroke_in;
        // Whatever they held, the id bases come back as 66 and 48.
        EXPECT_EQ (skin.first_sound_colour_id, 66);
        EXPECT_EQ (skin.sum_colour_id, 48);
    }
}

TEST (Skin, CopySkinImageBySize)
{
    redirectHome();
    TSKIN3 skin ("test");
    TSKIN legacy;

    // 2460 bytes: taken whole, clamped, version kept.
    TSKIN3 file ("file");
    file.version = 1000;
    file.text_scale = 3.5f;
    file.stroke[5] = 0x55555555u;
    // A current image is copied whole and then clamped: text scale 3.5 becomes 2.0 while version
    // 1000 and stroke 5 stay.
    EXPECT_EQ (copySkinImage (&file, sizeof (file), skin, legacy), TSKIN_IMAGE_KIND::current);
    EXPECT_EQ (skin.version, 1000);
    EXPECT_FLOAT_EQ (skin.text_scale, 2.0f);
    EXPECT_EQ (skin.stroke[5], 0x55555555u);

    // 204 bytes: over the start of the legacy record; its tail keeps what it held.
    TSKIN old;
    for (int k = 0; k < 16; ++k)
        old.pairs[k] = { 0x70000000u + (uint32_t) k, 0x80000000u + (uint32_t) k };
    old.text_scale = 1.9f;
    const uint32_t stroke15_before = legacy.pairs[15].stroke;
    const uint32_t fill15_before = legacy.pairs[15].fill;
    // 204 = 84 + 8 * 15, so the copy covers pairs 0 to 14; the text scale at 264 lies past it and
    // keeps its default 1.2, and the copied pairs are also imported into the skin.
    EXPECT_EQ (copySkinImage (&old, 204, skin, legacy), TSKIN_IMAGE_KIND::legacy);
    // Pairs start at 84, 8 bytes each: 204 bytes end with pair 14.
    EXPECT_EQ (legacy.pairs[14].fill, 0x8000000Eu);
    EXPECT_EQ (legacy.pairs[15].stroke, stroke15_before);
    EXPECT_EQ (legacy.pairs[15].fill, fill15_before);
    EXPECT_FLOAT_EQ (legacy.text_scale, 1.2f);
    EXPECT_EQ (skin.stroke[14], 0x7000000Eu);

    // Any other size copies nothing.
    const TSKIN3 before = skin;
    const juce::MemoryBlock big (4096, true);
    // Sizes one byte either side of the accepted ones (203, 2459, 2461) and 267 are all rejected
    // over a zeroed 4096-byte block.
    for (size_t size : { size_t (0), size_t (100), size_t (203), size_t (267), size_t (2459), size_t (2461) })
    {
        EXPECT_EQ (copySkinImage (big.getData(), size, skin, legacy), TSKIN_IMAGE_KIND::none);
        EXPECT_TRUE (sameBytes (skin, before)) << size;
    }
    // A null image is rejected even with the current size.
    EXPECT_EQ (copySkinImage (nullptr, 2460, skin, legacy), TSKIN_IMAGE_KIND::none);
}

TEST (Skin, SwatchNamesAndIds)
{
    redirectHome();
    TSKIN3 skin ("test");

    // Swatches 0 to 19 map to ids 0 to 19 and 20, 21 to the sum pair; from 22 on, swatch 22 + 2k
    // is stroke k and 23 + 2k fill k, e.g. 53 is fill 15, id 66 + 31 = 97.
    struct { int swatch; const char* name; int id_group0; int id_group2; } cases[] = {
        { 0,  " Background",  0, 0 },
        { 19, " Time Lines", 19, 19 },
        { 20, " Sum stroke", 48, 48 },
        { 21, " Sum fill",   49, 49 },
        { 22, " 0 | stroke", 66, 130 },
        { 23, " 0 | fill",   67, 131 },
        { 53, " 15 | fill",  97, 161 },
        { 54, "",            -1, -1 },
        { -1, "",            -1, -1 },
    };
    // Past 53 or below 0 a swatch has an empty name and id -1; names start with a space.
    for (const auto& c : cases)
    {
        EXPECT_EQ (skinSwatchName (c.swatch), juce::String (c.name)) << c.swatch;
        EXPECT_EQ (skinSwatchColourId (skin, c.swatch, 0), c.id_group0) << c.swatch;
        // Group 2 shifts position swatches by 64 ids (16 positions per group, 2 ids each), so 130
        // for swatch 22; named and sum swatches ignore the group.
        EXPECT_EQ (skinSwatchColourId (skin, c.swatch, 2), c.id_group2) << c.swatch;
    }
    EXPECT_STREQ (skinTemplateName (1), "1_dark");
    EXPECT_STREQ (skinTemplateName (3), "3_light");
    EXPECT_EQ (skinTemplateName (0), nullptr);
}

TEST (Skin, LiveSkinsLogTheirNames)
{
    // The store's skins log as the store is made: read from a whole process's log.
    const auto home = redirectHome();
    // The skins' log lines are written while the store is built, so a separate host process is
    // started to get a log that covers that.
    ASSERT_TRUE (runLogHost());
    const auto lines = home.logLines();
    for (const char* line : { "Init TSKIN3 - backup", "Init TSKIN3 - main", "Init TSKIN3 - undo",
                              "Init TSKIN", "Init TSKIN3 - preset" })
        EXPECT_TRUE (lines.contains (line)) << line;

    auto* store = getSoundStore();
    DATA_MANAGER record;
    // Building a DATA_MANAGER here writes the preset skin's line to this process's log, which
    // logHas then finds.
    EXPECT_TRUE (home.logHas ("Init TSKIN3 - preset"));

    // Every live skin starts as the built-in "1_dark".
    for (const TSKIN3* skin : { &store->skin_main, &store->skin_undo, &store->skin_backup, &record.preset.skin })
    {
        // Each live skin must hold the "1_dark" background, and fill 127 must equal fill 7, so its
        // positions repeat every eight.
        EXPECT_EQ (skin->colours[0], 0xFF262929u);
        EXPECT_EQ (skin->fill[127], skin->fill[7]);
    }
}
