// Skins: constructor values, the three built-in templates, colour ids, the legacy
// conversion, the range clamps of raw images and the migration of stored skins.
#include "engine/skin.h"
#include "engine/data_manager.h"
#include "engine/default_files.h"
#include "engine/log.h"
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Stamped by both constructors; it is above both upgradeSkin thresholds (1100, 1113), so a
    // skin stamped with it skips both migrations.
    constexpr int32_t SKIN_CONSTRUCTOR_VERSION = 1310;
    constexpr int16_t LEGACY_SKIN_TAG = 9746;

    // The four values are handed unchanged to hslaToArgb.
    struct TTEMPLATE_HSLA { float hue, saturation, lightness, alpha; };

    // One built-in skin: the 20 named colours as ARGB words, the sum pair, and a stroke and fill
    // recipe whose hue is replaced for each entry from hues.
    struct TSKIN_TEMPLATE
    {
        const char* name;
        uint32_t named[20];   // ids 0..19
        TTEMPLATE_HSLA sum_stroke;     // id 48
        TTEMPLATE_HSLA sum_fill;       // id 49
        TTEMPLATE_HSLA stroke;         // per-position stroke, the hue taken from hues[k]
        TTEMPLATE_HSLA fill;           // per-position fill, likewise
        float hues[SKIN_TEMPLATE_ENTRIES];
    };

    // Indexed by type - 1, so loadTemplate(1) and the TSKIN constructor both use the first entry.
    const TSKIN_TEMPLATE skin_templates[SKIN_TEMPLATE_COUNT] =
    {
        { "1_dark",
          { 0xFF262929, 0xFF454545, 0xFF454545, 0xAAFF0000, 0xFFAA8000, 0xAA00FF00, 0xDD202020,
            0xFF707070, 0xFFA0A0A0, 0x80808080, 0x3000FF00, 0x2000FFFF, 0x8000FFFF, 0x80000000,
            0xAA00FF00, 0xAA0080FF, 0xFFAAAA00, 0xFFAAAA00, 0xAA00FF00, 0xAAFF8000 },
          { 200.0f, 0.95f, 0.6f, 1.0f }, { 200.0f, 0.3f, 0.4f, 0.4f },
          { 0.0f, 0.95f, 0.6f, 1.0f },   { 0.0f, 0.3f, 0.4f, 0.4f },
          { 0.0f, 90.0f, 150.0f, 270.0f, 40.0f, 120.0f, 180.0f, 300.0f } },
        { "2_mid",
          { 0xFF404040, 0xFF303030, 0xFF303030, 0xAAFF0000, 0xFF404040, 0xFFBBBB00, 0x80505050,
            0xFF202020, 0xFFBBBBBB, 0xFFBBBB00, 0x20FFFFFF, 0x20FFFFFF, 0x60FFFFFF, 0x30000000,
            0xFFBBBB00, 0xAA0080FF, 0xFFAAAA00, 0xFFAAAA00, 0xFF252525, 0xFF252525 },
          { 200.0f, 0.9f, 0.6f, 1.0f }, { 200.0f, 0.5f, 0.4f, 0.3f },
          { 0.0f, 0.9f, 0.7f, 1.0f },   { 0.0f, 0.4f, 0.5f, 0.25f },
          { 0.0f, 90.0f, 150.0f, 270.0f, 30.0f, 120.0f, 180.0f, 300.0f } },
        { "3_light",
          { 0xFFBBBBBB, 0xFF909090, 0xFF909090, 0xAAFF0000, 0xFF404040, 0xFF252525, 0xDD505050,
            0xFF202020, 0xFFBBBBBB, 0xFFBBBB00, 0x40252525, 0x40252525, 0x80000000, 0x30000000,
            0xFF202020, 0xAA0080FF, 0xFF555555, 0xFFAAAA00, 0x80000000, 0x80000000 },
          { 200.0f, 0.4f, 0.3f, 1.0f }, { 200.0f, 0.3f, 0.4f, 0.4f },
          { 0.0f, 0.4f, 0.2f, 0.6f },   { 0.0f, 0.4f, 0.4f, 0.3f },
          { 0.0f, 90.0f, 150.0f, 270.0f, 30.0f, 120.0f, 180.0f, 300.0f } },
    };

    uint32_t toArgb (const TTEMPLATE_HSLA& c)
    {
        return (uint32_t) hslaToArgb (c.hue, c.saturation, c.lightness, c.alpha);
    }

    // Keeps c's saturation, lightness and alpha but takes the given hue; this is how one recipe
    // yields a different colour for each position.
    uint32_t toArgb (const TTEMPLATE_HSLA& c, float hue)
    {
        return (uint32_t) hslaToArgb (hue, c.saturation, c.lightness, c.alpha);
    }

    // Ids 0..19 and the two sum ids index colours directly; getColor and setColor resolve any
    // other id against the position arrays.
    bool isNamedColourId (int id) noexcept
    {
        return (id >= 0 && id < 20) || id == COLOUR_SUM_STROKE || id == COLOUR_SUM_FILL;
    }

    float clampedOrDefault (float value, float low, float high, float fallback) noexcept
    {
        // jlimit would pass a NaN through unchanged, so non-finite values take the fallback
        // instead.
        return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
    }
}

//==============================================================================
TSKIN3::TSKIN3 (const juce::String& name)
{
    // Every named field, the reserved ones included, is set before the template loads, so a skin
    // saved by writeSkinFile carries no stray values in them.
    version = SKIN_CONSTRUCTOR_VERSION;
    std::fill (std::begin (reserved_4), std::end (reserved_4), uint8_t (0));
    first_sound_colour_id = (uint8_t) SKIN_FIRST_SOUND_COLOUR_ID;
    sum_colour_id = (uint8_t) SKIN_SUM_COLOUR_ID;
    reserved_134 = 0;
    reserved_135 = 38;
    text_scale = SKIN_TEXT_SCALE_DEFAULT;
    stroke_width = SKIN_STROKE_WIDTH_DEFAULT;
    second_colour_offset = SKIN_SECOND_COLOUR_OFFSET_DEFAULT;
    std::fill (std::begin (colours), std::end (colours), 0u);
    std::fill (std::begin (reserved_348), std::end (reserved_348), uint8_t (0));
    std::fill (std::begin (stroke), std::end (stroke), 0u);
    std::fill (std::begin (fill), std::end (fill), 0u);
    std::fill (std::begin (reserved_1436), std::end (reserved_1436), uint8_t (0));

    writeLog ("Init TSKIN3 - " + name);
    // The first template fills the colours, strokes and fills.
    loadTemplate (1);
}

void TSKIN3::loadTemplate (int type)
{
    // Types below 1 change nothing; types above SKIN_TEMPLATE_COUNT load no colours but still
    // reset second_colour_offset.
    if (type < 1)
        return;

    if (type <= SKIN_TEMPLATE_COUNT)
    {
        const auto& t = skin_templates[type - 1];
        std::copy (std::begin (t.named), std::end (t.named), colours);
        // A template resets the stroke width but not the text scale.
        stroke_width = SKIN_STROKE_WIDTH_DEFAULT;
        colours[COLOUR_SUM_STROKE] = toArgb (t.sum_stroke);
        colours[COLOUR_SUM_FILL] = toArgb (t.sum_fill);

        // Only the first SKIN_TEMPLATE_ENTRIES positions are built from hues; repeatSoundColours
        // copies them across the rest.
        for (int k = 0; k < SKIN_TEMPLATE_ENTRIES; ++k)
        {
            stroke[k] = toArgb (t.stroke, t.hues[k]);
            fill[k] = toArgb (t.fill, t.hues[k]);
        }
        repeatSoundColours();
    }

    second_colour_offset = SKIN_SECOND_COLOUR_OFFSET_DEFAULT;
}

void TSKIN3::repeatSoundColours()
{
    for (int i = SKIN_TEMPLATE_ENTRIES; i < SKIN_POSITION_COUNT; ++i)
    {
        // Position i takes entry i mod SKIN_TEMPLATE_ENTRIES: with 8 entries, position 13 copies
        // entry 5.
        stroke[i] = stroke[i % SKIN_TEMPLATE_ENTRIES];
        fill[i] = fill[i % SKIN_TEMPLATE_ENTRIES];
    }
}

uint32_t TSKIN3::getColor (int id) const noexcept
{
    if (isNamedColourId (id))
        return colours[id];

    const int first = first_sound_colour_id;
    if (id >= first && id < first + 2 * SKIN_POSITION_COUNT)
    {
        // Sound ids come in pairs from first_sound_colour_id: if it were 50, id 53 would give
        // position (53 - 50) / 2 = 1 and, being odd, its fill.
        const int position = (id - first) / 2;
        return (id % 2 == 0) ? stroke[position] : fill[position];
    }
    // An id outside both ranges yields this colour rather than failing.
    return SKIN_UNKNOWN_COLOUR;
}

void TSKIN3::setColor (int id, uint32_t colour) noexcept
{
    if (isNamedColourId (id))
    {
        colours[id] = colour;
        return;
    }

    const int first = first_sound_colour_id;
    // An id outside both ranges changes nothing.
    if (id >= first && id < first + 2 * SKIN_POSITION_COUNT)
    {
        const int position = (id - first) / 2;
        relaxedStore (((id % 2 == 0) ? stroke : fill)[position], colour);   // audio blocks read the stroke (tint)
    }
}

void TSKIN3::importLegacy (const TSKIN& legacy) noexcept
{
    text_scale = legacy.text_scale;
    stroke_width = legacy.text_scale;  // the old width field was never used; its readers took the scale
    second_colour_offset = legacy.second_colour_offset;

    std::copy (std::begin (legacy.colours), std::end (legacy.colours), colours);
    std::copy (std::begin (legacy.colours_16_19), std::end (legacy.colours_16_19), colours + 16);
    colours[COLOUR_SUM_STROKE] = legacy.sum_stroke;
    colours[COLOUR_SUM_FILL] = legacy.sum_fill;

    // Only the first 16 positions come from the legacy pairs; no repeat runs here, so positions
    // from 16 on keep what they held.
    for (int k = 0; k < 16; ++k)
    {
        stroke[k] = legacy.pairs[k].stroke;
        fill[k] = legacy.pairs[k].fill;
    }
}

void TSKIN3::clampRanges() noexcept
{
    text_scale = clampedOrDefault (text_scale, SKIN_TEXT_SCALE_MIN, SKIN_TEXT_SCALE_MAX, SKIN_TEXT_SCALE_DEFAULT);
    stroke_width = clampedOrDefault (stroke_width, SKIN_STROKE_WIDTH_MIN, SKIN_STROKE_WIDTH_MAX, SKIN_STROKE_WIDTH_DEFAULT);
    // The two id fields are reset to their constants whatever the image held, so getColor's id
    // arithmetic never starts from a stored byte.
    first_sound_colour_id = (uint8_t) SKIN_FIRST_SOUND_COLOUR_ID;
    sum_colour_id = (uint8_t) SKIN_SUM_COLOUR_ID;
}

//==============================================================================
TSKIN::TSKIN()
{
    // The legacy record takes the first template split as it stores it: 16 named colours, the sum
    // pair, 16 hue pairs, and ids 16..19 in their own array, which is the split importLegacy reads
    // back.
    const auto& dark = skin_templates[0];

    version = SKIN_CONSTRUCTOR_VERSION;
    tag = LEGACY_SKIN_TAG;
    reserved_6[0] = reserved_6[1] = 0;
    legacy_width = SKIN_STROKE_WIDTH_DEFAULT;
    std::copy (dark.named, dark.named + 16, colours);
    sum_stroke = toArgb (dark.sum_stroke);
    sum_fill = toArgb (dark.sum_fill);

    for (int k = 0; k < 16; ++k)
    {
        // The modulo keeps the hue index in range for all 16 positions.
        const float hue = dark.hues[k % SKIN_TEMPLATE_ENTRIES];
        pairs[k] = { toArgb (dark.stroke, hue), toArgb (dark.fill, hue) };
    }

    std::copy (dark.named + 16, dark.named + 20, colours_16_19);
    std::fill (std::begin (reserved_228), std::end (reserved_228), uint8_t (0));
    second_colour_offset = SKIN_SECOND_COLOUR_OFFSET_DEFAULT;
    text_scale = SKIN_TEXT_SCALE_DEFAULT;

    writeLog ("Init TSKIN");
}

//==============================================================================
TSKIN_IMAGE_KIND skinImageKind (size_t size) noexcept
{
    // The exact byte size alone picks the layout, so a file one byte longer or shorter is refused.
    if (size == SKIN_IMAGE_SIZE)
        return TSKIN_IMAGE_KIND::current;
    if (size == LEGACY_SKIN_IMAGE_SIZE || size == LEGACY_SKIN_SHORT_IMAGE_SIZE)
        return TSKIN_IMAGE_KIND::legacy;
    return TSKIN_IMAGE_KIND::none;
}

TSKIN_IMAGE_KIND copySkinImage (const void* data, size_t size, TSKIN3& skin, TSKIN& legacy)
{
    // A null pointer counts as no image, whatever the size.
    const auto kind = data != nullptr ? skinImageKind (size) : TSKIN_IMAGE_KIND::none;

    if (kind == TSKIN_IMAGE_KIND::current)
    {
        // Built aside and clamped before it goes live, so no view sees an unclamped value.
        TSKIN3 incoming = skin;
        // Copies size bytes over a copy of the live skin.
        std::memcpy (&incoming, data, size);
        incoming.clampRanges();
        skin = incoming;
    }
    else if (kind == TSKIN_IMAGE_KIND::legacy)
    {
        // A 204-byte image leaves the rest of the legacy record as it was.
        TSKIN incoming = legacy;
        std::memcpy (&incoming, data, size);
        legacy = incoming;
        // The legacy record is then converted into the current skin, overwriting its named colours
        // and the first 16 position pairs.
        skin.importLegacy (legacy);
    }
    return kind;
}

//==============================================================================
TSKIN_FILE_RESULT readSkinFile (DATA_MANAGER& record, const juce::File& file)
{
    TSKIN_FILE_RESULT result;
    // With no store there is nothing to load into, so the default result is returned with no
    // message.
    if (record.store == nullptr)
        return result;

    // A default File or a path that is not a regular file only gives a message; read stays unset.
    if (file == juce::File() || ! file.existsAsFile())
    {
        result.text = "could not read: " + file.getFullPathName();
        return result;
    }

    // The size decides the layout; a file of any other size is never loaded into memory.
    auto& store = *record.store;
    const auto size = file.getSize();
    juce::MemoryBlock data;
    // A file of an unknown size leaves data empty: the block below copies nothing but still
    // migrates and clamps, and the result reports that it is not a skin file.
    if (skinImageKind ((size_t) size) != TSKIN_IMAGE_KIND::none)
    {
        // The file may change between the size check and the read: judge what was read.
        if (! file.loadFileAsData (data) || (juce::int64) data.getSize() != size)
        {
            result.text = "could not read: " + file.getFullPathName();
            return result;
        }
    }

    {
        // Audio blocks read the stroke colours (the spectrogram tint): they skip while it
        // changes, the migration's repeat of the position colours included.
        THANDOVER_REBUILD loading (store.record_access);
        if (data.getSize() > 0)
        {
            result.kind = copySkinImage (data.getData(), data.getSize(), store.skin_main, store.skin_legacy);
            // upgradeSkin stamps skin_main.version with VERSION_NUMBER, so the unconditional call
            // below then receives that version.
            if (result.kind == TSKIN_IMAGE_KIND::legacy)
                record.upgradeSkin (store.skin_legacy.version);
        }

        // A current-layout file of an older version is migrated here; every load clamps.
        record.upgradeSkin (store.skin_main.version);
    }
    // Raised after the handover ends, even when nothing was loaded.
    record.skin_loaded.raise();
    result.read = true;

    // read set with ok unset means the file existed but was not a skin; its size goes into the
    // message.
    result.ok = result.kind != TSKIN_IMAGE_KIND::none;
    if (! result.ok)
        result.text = "not a skin file (" + juce::String (size) + " bytes): " + file.getFullPathName();
    return result;
}

TSKIN_FILE_RESULT writeSkinFile (TSKIN3& skin, const juce::File& file)
{
    TSKIN_FILE_RESULT result;
    // The version is stamped on the live skin itself, so it stays changed even if the write fails.
    skin.version = VERSION_NUMBER;
    result.ok = writeWholeFile (file, &skin, sizeof (skin));
    // The kind is set even when the write failed; callers check ok.
    result.kind = TSKIN_IMAGE_KIND::current;
    if (! result.ok)
        result.text = "could not write to: " + file.getFullPathName() + " - check write permissions";
    return result;
}

//==============================================================================
const juce::String& skinSwatchName (int swatch)
{
    // Built on the first call: 22 named swatches, then a stroke and a fill for each of 16
    // positions, 54 entries in all.
    static const juce::StringArray names = []
    {
        juce::StringArray n { " Background", " Grid", " 0 dB lines", " Peak cross", " Peak txt", " Ball",
                              " Buttons area", " Buttons txt off", " Buttons txt on", " Bts border over",
                              " Mouse V line", " Mouse H line", " Mouse H datas", " Datas bg", " Datas txt",
                              " Play pos", " ID info", " Warnings", " Ref Lines", " Time Lines",
                              " Sum stroke", " Sum fill" };
        for (int p = 0; p < 16; ++p)
        {
            n.add (" " + juce::String (p) + " | stroke");
            n.add (" " + juce::String (p) + " | fill");
        }
        return n;
    }();

    static const juce::String none;
    // Out-of-range swatches get a static empty string, so the returned reference stays valid.
    return juce::isPositiveAndBelow (swatch, names.size()) ? names.getReference (swatch) : none;
}

int skinSwatchColourId (const TSKIN3& skin, int swatch, int group)
{
    if (swatch < 0 || swatch >= SKIN_SWATCH_COUNT)
        return -1;
    // Swatches 0..19 are their own ids and 20 and 21 the sum pair; from 22 on, each pair maps to
    // one position, shifted by 2 * GROUP_SIZE ids per group.
    if (swatch < 20)
        return swatch;
    if (swatch < 22)
        return swatch == 20 ? COLOUR_SUM_STROKE : COLOUR_SUM_FILL;

    const int n = (swatch - 22) / 2;
    const int id = soundStrokeColourId (skin.first_sound_colour_id, n) + 2 * GROUP_SIZE * group;
    // Example: swatch 25 is position 1's fill; in group 2 its id is position 1's stroke id plus 4
    // * GROUP_SIZE plus 1.
    return (swatch - 22) % 2 == 0 ? id : id + 1;
}

const char* skinTemplateName (int type)
{
    // Null for types outside 1..SKIN_TEMPLATE_COUNT; callers check before using it as a string.
    return (type >= 1 && type <= SKIN_TEMPLATE_COUNT) ? skin_templates[type - 1].name : nullptr;
}

//==============================================================================
void DATA_MANAGER::upgradeSkin (int storedVersion)
{
    auto& skin = store->skin_main;

    if (storedVersion < 1100)
    {
        // Before ids 16..19 existed these colours sat in per-position entries 8 and 9.
        skin.colours[16] = skin.stroke[8];
        skin.colours[17] = skin.fill[8];
        skin.colours[18] = skin.stroke[9];
        skin.colours[19] = skin.fill[9];
        // The four reads must come first: this repeat rewrites every entry from
        // SKIN_TEMPLATE_ENTRIES on.
        skin.repeatSoundColours();
    }

    // Skins older than 1113 take the default second colour offset, whatever they stored.
    if (storedVersion < 1113)
        skin.second_colour_offset = SKIN_SECOND_COLOUR_OFFSET_DEFAULT;

    // Every call clamps the skin and hands its text scale to the fonts, whatever the stored
    // version was.
    skin.clampRanges();
    store->fonts.setScale (skin.text_scale);
    skin.version = VERSION_NUMBER;
}
