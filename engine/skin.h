// The colour theme: TSKIN3, the 2460-byte image that skin files, default.skin and every
// state block hold, and TSKIN, the legacy 268-byte form (a 204-byte file holds its first
// 204 bytes) that is only read to convert old files and blocks.
//
// Both records ARE their file images: little-endian, every offset pinned below. Every
// field sits at its natural alignment, so no packing pragma is needed (and widgets may
// bind to &text_scale without a misaligned pointer). They stay trivially copyable so the
// store and the state block hold them by value and files are copied over them as bytes.
//
// Threads: construction, templates, import and the clamps run on the host thread
// (processor / record construction, state restore) or the message thread (skin editor,
// menus). getColor is read by every view on the message thread; skins are shared
// without a lock (a torn colour is one wrong frame).
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#if ! JUCE_LITTLE_ENDIAN
 #error "The skin records are little-endian file images"
#endif
static_assert (std::numeric_limits<float>::is_iec559, "skin images store IEEE-754 floats");

// Named colour ids (index into TSKIN3::colours). Ids 20..47 name no colour.
enum TSKIN_COLOUR_ID : int
{
    COLOUR_BACKGROUND       = 0,
    COLOUR_GRID             = 1,
    COLOUR_ZERO_DB_LINES    = 2,
    COLOUR_PEAK_CROSS       = 3,
    COLOUR_PEAK_TEXT        = 4,
    COLOUR_BALL             = 5,
    COLOUR_BUTTONS_AREA     = 6,
    COLOUR_BUTTONS_TEXT_OFF = 7,
    COLOUR_BUTTONS_TEXT_ON  = 8,
    COLOUR_BUTTONS_BORDER   = 9,
    COLOUR_MOUSE_V_LINE     = 10,
    COLOUR_MOUSE_H_LINE     = 11,
    COLOUR_MOUSE_H_DATA     = 12,
    COLOUR_DATA_BG          = 13,
    COLOUR_DATA_TEXT        = 14,
    COLOUR_PLAY_POS         = 15,
    COLOUR_ID_INFO          = 16,
    COLOUR_WARNINGS         = 17,
    COLOUR_REF_LINES        = 18,
    COLOUR_TIME_LINES       = 19,
    COLOUR_SUM_STROKE       = 48,
    COLOUR_SUM_FILL         = 49
};

constexpr int SKIN_NAMED_COLOUR_SLOTS   = 50;          // TSKIN3::colours
constexpr int SKIN_POSITION_COUNT       = 128;         // per-position stroke / fill entries
constexpr int SKIN_TEMPLATE_ENTRIES     = 8;           // templates set entries 0..7, the rest repeat
constexpr int SKIN_FIRST_SOUND_COLOUR_ID = 66;         // default of TSKIN3::first_sound_colour_id
constexpr int SKIN_SUM_COLOUR_ID        = COLOUR_SUM_STROKE;
constexpr uint32_t SKIN_UNKNOWN_COLOUR  = 0xFF808080u; // what getColor answers for an id without a colour
constexpr float SKIN_TEXT_SCALE_DEFAULT = 1.2f;
constexpr float SKIN_TEXT_SCALE_MIN     = 1.0f;
constexpr float SKIN_TEXT_SCALE_MAX     = 2.0f;
constexpr float SKIN_STROKE_WIDTH_DEFAULT = 1.5f;
constexpr float SKIN_STROKE_WIDTH_MIN   = 0.5f;
constexpr float SKIN_STROKE_WIDTH_MAX   = 4.0f;
constexpr int SKIN_TEMPLATE_COUNT       = 3;           // "1_dark", "2_mid", "3_light"
// HSL hue 0.5 (of a turn), saturation 0.5, lightness 0.5, alpha 102: every component of
// the second channel's colour offset is stored as (offset + 1) / 2, so this is "no offset".
constexpr uint32_t SKIN_SECOND_COLOUR_OFFSET_DEFAULT = 0x6640BFBFu;

// Per-position colour id of position p: stroke, and fill one above.
constexpr int soundStrokeColourId (int firstId, int position) noexcept { return firstId + 2 * position; }
constexpr int soundFillColourId (int firstId, int position) noexcept   { return firstId + 2 * position + 1; }

struct TSKIN;

// The live skin image, 2460 bytes.
struct TSKIN3
{
    int32_t  version;                     // writer's version number
    uint8_t  reserved_4[128];             // carried unchanged
    uint8_t  first_sound_colour_id;       // 66
    uint8_t  sum_colour_id;               // 48
    uint8_t  reserved_134;                // 0
    uint8_t  reserved_135;                // 38
    float    text_scale;                  // 1..2
    float    stroke_width;                // 0.5..4
    uint32_t second_colour_offset;        // each component stored as (offset + 1) / 2
    uint32_t colours[SKIN_NAMED_COLOUR_SLOTS];
    uint8_t  reserved_348[64];
    uint32_t stroke[SKIN_POSITION_COUNT]; // indexed by position id
    uint32_t fill[SKIN_POSITION_COUNT];
    uint8_t  reserved_1436[1024];

    // Sets the constructor values, logs "Init TSKIN3 - " + name, then loads template 1.
    // The name is only logged; it is not part of the image.
    explicit TSKIN3 (const juce::String& name);

    // Types 1..3 overwrite the colours and stroke width with a built-in template; every
    // type from 1 up resets the second-colour offset; below 1 nothing. Keeps text scale,
    // version, the id bases and the reserved bytes.
    void loadTemplate (int type);

    // Entries 8..127 of both per-position tables := entry (i mod 8).
    void repeatSoundColours();

    // 0xAARRGGBB of colour id; SKIN_UNKNOWN_COLOUR for an id that names no colour.
    uint32_t getColor (int id) const noexcept;
    juce::Colour getColour (int id) const noexcept { return juce::Colour (getColor (id)); }

    // Stores a colour; ignored for an id that names no colour.
    void setColor (int id, uint32_t colour) noexcept;

    // Converts a legacy record into this skin (entries 16..127 and the version stay).
    void importLegacy (const TSKIN& legacy) noexcept;

    // Brings a raw image (copied from a file or a block) into range: text scale 1..2,
    // stroke width 0.5..4, non-finite values to their defaults, id bases to 66 / 48.
    void clampRanges() noexcept;
};

struct TSKIN_PAIR
{
    uint32_t stroke;
    uint32_t fill;
};

// The legacy skin image, 268 bytes.
struct TSKIN
{
    int32_t    version;                   // 1310
    int16_t    tag;                       // 9746, checked by nobody
    uint8_t    reserved_6[2];
    float      legacy_width;              // 1.5, never read
    uint32_t   colours[16];               // ids 0..15
    uint32_t   sum_stroke;
    uint32_t   sum_fill;
    TSKIN_PAIR pairs[16];                 // per-position colours 0..15
    uint32_t   colours_16_19[4];          // ids 16..19
    uint8_t    reserved_228[32];
    uint32_t   second_colour_offset;
    float      text_scale;

    // Sets the constructor values and logs "Init TSKIN".
    TSKIN();
};

constexpr size_t SKIN_IMAGE_SIZE = 2460;
constexpr size_t LEGACY_SKIN_IMAGE_SIZE = 268;
constexpr size_t LEGACY_SKIN_SHORT_IMAGE_SIZE = 204;

static_assert (std::is_trivially_copyable<TSKIN3>::value, "TSKIN3 is copied as bytes");
static_assert (std::is_standard_layout<TSKIN3>::value, "TSKIN3 offsets must be meaningful");
static_assert (sizeof (TSKIN3) == SKIN_IMAGE_SIZE, "TSKIN3 image size");
static_assert (offsetof (TSKIN3, version) == 0, "");
static_assert (offsetof (TSKIN3, reserved_4) == 4, "");
static_assert (offsetof (TSKIN3, first_sound_colour_id) == 132, "");
static_assert (offsetof (TSKIN3, sum_colour_id) == 133, "");
static_assert (offsetof (TSKIN3, reserved_134) == 134, "");
static_assert (offsetof (TSKIN3, reserved_135) == 135, "");
static_assert (offsetof (TSKIN3, text_scale) == 136, "");
static_assert (offsetof (TSKIN3, stroke_width) == 140, "");
static_assert (offsetof (TSKIN3, second_colour_offset) == 144, "");
static_assert (offsetof (TSKIN3, colours) == 148, "");
static_assert (offsetof (TSKIN3, reserved_348) == 348, "");
static_assert (offsetof (TSKIN3, stroke) == 412, "");
static_assert (offsetof (TSKIN3, fill) == 924, "");
static_assert (offsetof (TSKIN3, reserved_1436) == 1436, "");

static_assert (sizeof (TSKIN_PAIR) == 8, "");
static_assert (std::is_trivially_copyable<TSKIN>::value, "TSKIN is copied as bytes");
static_assert (std::is_standard_layout<TSKIN>::value, "TSKIN offsets must be meaningful");
static_assert (sizeof (TSKIN) == LEGACY_SKIN_IMAGE_SIZE, "TSKIN image size");
static_assert (offsetof (TSKIN, version) == 0, "");
static_assert (offsetof (TSKIN, tag) == 4, "");
static_assert (offsetof (TSKIN, reserved_6) == 6, "");
static_assert (offsetof (TSKIN, legacy_width) == 8, "");
static_assert (offsetof (TSKIN, colours) == 12, "");
static_assert (offsetof (TSKIN, sum_stroke) == 76, "");
static_assert (offsetof (TSKIN, sum_fill) == 80, "");
static_assert (offsetof (TSKIN, pairs) == 84, "");
static_assert (offsetof (TSKIN, colours_16_19) == 212, "");
static_assert (offsetof (TSKIN, reserved_228) == 228, "");
static_assert (offsetof (TSKIN, second_colour_offset) == 260, "");
static_assert (offsetof (TSKIN, text_scale) == 264, "");

// What a skin image of a given size is: 2460 bytes the current layout, 268 or 204 the
// legacy one (204 = its first 204 bytes); anything else is no skin.
enum class TSKIN_IMAGE_KIND { none, current, legacy };
TSKIN_IMAGE_KIND skinImageKind (size_t size) noexcept;

// Copies a skin file image by its size: a current image over skin (clamped with
// clampRanges before it goes live); a legacy image over the start of legacy, then
// imported into skin. Any other size copies nothing. The caller runs
// DATA_MANAGER::upgradeSkin where its rules ask for it. Host or message thread.
TSKIN_IMAGE_KIND copySkinImage (const void* data, size_t size, TSKIN3& skin, TSKIN& legacy);

// What a skin file load or save did, for the console: ok, and otherwise the line to show.
struct TSKIN_FILE_RESULT
{
    bool ok = false;
    bool read = false;   // a load learnt the file's size: the live skin went through the migration
    TSKIN_IMAGE_KIND kind = TSKIN_IMAGE_KIND::none;
    juce::String text;   // empty when ok
};

struct DATA_MANAGER;

// Loads a skin file the user chose into the live skin. The size is checked before anything
// is read: 2460 bytes go over skin_main through copySkinImage (clamped), 268 / 204 bytes
// over skin_legacy and are imported, then migrated from the legacy version. For every file
// whose size could be learnt, skin_main is then migrated from its own version (which also
// clamps the text scale and stamps 1310) and record.skin_loaded is raised, so the editor's
// next frame re-applies the fonts. A file of another size is not read (not ok, changes no
// colour); a missing or unreadable one changes nothing. Message thread: the copy into the
// live skin happens between two paints.
TSKIN_FILE_RESULT readSkinFile (DATA_MANAGER& record, const juce::File& file);

// Stamps VERSION_NUMBER into skin and writes its 2460 bytes whole or not at all
// (writeWholeFile): a failed save leaves the previous file as it was. Message thread.
TSKIN_FILE_RESULT writeSkinFile (TSKIN3& skin, const juce::File& file);

// The skin editor's 54 swatches: 0..21 the named colours, then stroke and fill of the
// 16 positions of the current group (" 0 | stroke", " 0 | fill", ...).
constexpr int SKIN_SWATCH_COUNT = 54;
const juce::String& skinSwatchName (int swatch);               // empty outside 0..53
int skinSwatchColourId (const TSKIN3& skin, int swatch, int group);  // -1 outside 0..53

// The built-in template names, "1_dark", "2_mid", "3_light" (type 1..3).
const char* skinTemplateName (int type);  // nullptr outside 1..3
