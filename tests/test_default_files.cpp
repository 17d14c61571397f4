// default.skin and default.preset: paths, loaders by size, savers and their texts, writes
// that keep the old file on failure, and what new instances pick up.
#include "engine/default_files.h"
#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "tests/plugin_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Compares raw bytes with memcmp, so struct padding is compared too.
    bool sameBytes (const void* a, const void* b, size_t size) { return std::memcmp (a, b, size) == 0; }

    // Copies a struct's raw bytes into a block, used below as the exact content of a skin file.
    juce::MemoryBlock bytesOf (const void* data, size_t size) { return juce::MemoryBlock (data, size); }

    juce::String savedText (const char* lead, const juce::File& file)
    {
        // Lines are joined with CRLF: the lead, the full path, then the fixed closing sentence.
        return juce::String (lead) + "\r\n" + file.getFullPathName() + "\r\nNew instances will automatically load that file.";
    }

    // Checks a successful save's box and returns what landed in the file.
    juce::MemoryBlock expectSaved (const TSAVE_RESULT& result, const char* lead, const juce::File& file)
    {
        // Uses EXPECT rather than ASSERT, so the file is still read and returned when the box is
        // wrong. If reading fails, the returned block is empty and the callers' size checks catch
        // it.
        EXPECT_TRUE (result.ok);
        EXPECT_EQ (result.title, "Success");
        EXPECT_EQ (result.text, savedText (lead, file));
        juce::MemoryBlock written;
        EXPECT_TRUE (file.loadFileAsData (written));
        return written;
    }

    juce::String errorText (const juce::File& file)
    {
        // For the unknown-folder case this is built from juce::File(), so the middle line is an
        // empty path.
        return "could not write to:\r\n" + file.getFullPathName() + "\r\ncheck write permissions";
    }

    // Position 0 for a bare record, as a processor's claim would give it.
    void claimFirstPosition (DATA_MANAGER& record)
    {
        // Stands in for a processor's claim: index 0, slot 0 pointing back at this record and
        // marked in use. Preset saves need this position.
        record.instance_index = 0;
        record.store->slots[0].data = &record;
        record.store->slots[0].in_use = 1;
    }

    bool builtInSkinColours (const TSKIN3& skin)
    {
        // A freshly constructed TSKIN3 serves as the built-in colours. Only colours, stroke and
        // fill are compared, not the other fields.
        const TSKIN3 reference ("reference");
        return sameBytes (skin.colours, reference.colours, sizeof (skin.colours))
            && sameBytes (skin.stroke, reference.stroke, sizeof (skin.stroke))
            && sameBytes (skin.fill, reference.fill, sizeof (skin.fill));
    }
}

TEST (DefaultFiles, PathsLieInDocumentsTrelvik)
{
    const auto home = redirectHome (false, false);
    EXPECT_EQ (getDefaultSkinFile(), home.trelvik.getChildFile ("default.skin"));
    EXPECT_EQ (getDefaultPresetFile(), home.trelvik.getChildFile ("default.preset"));
}

TEST (DefaultFiles, UnknownDocumentsFolderMeansNothingToReadAndAFailedSave)
{
    ::setenv ("HOME", "", 1);
    EXPECT_EQ (getDefaultSkinFile(), juce::File());
    EXPECT_EQ (getDefaultPresetFile(), juce::File());

    DATA_MANAGER record;
    const TSKIN3 before = record.store->skin_main;
    record.loadDefaultSkin();
    // With no path to read, the skin stays byte for byte as it was and no skin_loaded signal is
    // raised.
    EXPECT_TRUE (sameBytes (&record.store->skin_main, &before, sizeof (TSKIN3)));
    EXPECT_FALSE (record.skin_loaded.pending());

    const auto skin = storeDefaultSkin (record);
    EXPECT_FALSE (skin.ok);
    EXPECT_EQ (skin.title, "error");
    EXPECT_EQ (skin.text, errorText (juce::File()));

    // A position is claimed first, so the preset failure comes from the empty path and not from a
    // missing position.
    claimFirstPosition (record);
    const auto preset = storeDefaultPreset (record);
    EXPECT_FALSE (preset.ok);
    EXPECT_EQ (preset.title, "error");
}

TEST (DefaultFiles, SkinFileIsTakenByItsSize)
{
    const auto home = redirectHome();
    DATA_MANAGER record;
    auto& store = *record.store;
    const auto file = getDefaultSkinFile();
    // Constructing the record has already tried to load, and found nothing yet.
    EXPECT_TRUE (home.logHas ("no dft skin file"));

    // A 2460-byte image of an old version with out-of-range values.
    TSKIN3 current ("file");
    // Values checked after loading: text_scale 3.5 comes back as 2.0, stroke_width 9 as 4.0 and
    // first_sound_colour_id 3 as 66. Version 1000 stays, since a 2460-byte file is not migrated.
    current.version = 1000;
    current.text_scale = 3.5f;
    current.stroke_width = 9.0f;
    current.first_sound_colour_id = 3;
    current.colours[0] = 0x11223344u;
    current.stroke[100] = 0x55667788u;

    // A 268-byte legacy image of version 1050: ids 16..19 still live in entries 8 and 9.
    TSKIN legacy;
    legacy.version = 1050;
    legacy.text_scale = 1.6f;
    legacy.second_colour_offset = 0x01020304u;
    // Pair k holds stroke 0xB0000000+k and fill 0xC0000000+k, so every value shows which pair it
    // came from after migration.
    for (int k = 0; k < 16; ++k)
        legacy.pairs[k] = { 0xB0000000u + (uint32_t) k, 0xC0000000u + (uint32_t) k };

    // A 204-byte image of the current version: the rest of skin_legacy stays as it was.
    TSKIN short_legacy;
    short_legacy.version = 1310;
    for (int k = 0; k < 16; ++k)
        short_legacy.pairs[k] = { 0xD0000000u + (uint32_t) k, 0xE0000000u + (uint32_t) k };
    short_legacy.colours_16_19[0] = 0x99999999u;   // beyond 204 bytes: never read

    struct TCASE
    {
        const char* what;
        juce::MemoryBlock content;
        bool as_folder;
        const char* log_line;
        bool loaded;
    };
    // Only 2460, 268 and 204 bytes are accepted. The neighbour 2461 and the sizes 0 and 100 are
    // rejected with a log line naming the size.
    const TCASE cases[] = {
        { "missing",   {},                                    false, "no dft skin file", false },
        { "folder",    {},                                    true,  "no dft skin file", false },
        { "empty",     juce::MemoryBlock(),                   false, "dft skin file ignored: 0 bytes is no skin size", false },
        { "100 bytes", juce::MemoryBlock (100, true),         false, "dft skin file ignored: 100 bytes is no skin size", false },
        { "2461",      juce::MemoryBlock (2461, true),        false, "dft skin file ignored: 2461 bytes is no skin size", false },
        { "2460",      bytesOf (&current, sizeof (current)),  false, "loaded dft skin file ok", true },
        { "268",       bytesOf (&legacy, sizeof (legacy)),    false, "loaded dft skin file ok", true },
        { "204",       bytesOf (&short_legacy, 204),          false, "loaded dft skin file ok", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Recursive, so the folder left by the "folder" case is removed as well as a plain file.
        file.deleteRecursively();
        // "missing" creates nothing. The folder case makes a directory. Every other case creates a
        // file and appends its bytes, so "empty" leaves a 0-byte file.
        if (c.as_folder)
            ASSERT_TRUE (file.createDirectory().wasOk());
        else if (juce::String (c.what) != "missing")
            ASSERT_TRUE (file.create().wasOk() && file.appendData (c.content.getData(), c.content.getSize()));

        // Resets to a known skin and scale before each case, so the rejected cases can check that
        // nothing changed. take() clears the pending flag from the previous case, so pending()
        // reflects only this load.
        store.skin_main.loadTemplate (1);
        store.skin_main.text_scale = 1.2f;
        const TSKIN3 before = store.skin_main;
        const TSKIN legacy_before = store.skin_legacy;
        record.skin_loaded.take();

        record.loadDefaultSkin();
        // The last log line carries the verdict for this load.
        EXPECT_EQ (home.logLines().strings.getLast(), juce::String (c.log_line));
        EXPECT_EQ (record.skin_loaded.pending(), c.loaded);

        const auto& skin = store.skin_main;
        if (! c.loaded)
        {
            EXPECT_TRUE (sameBytes (&skin, &before, sizeof (TSKIN3)));
            EXPECT_TRUE (sameBytes (&store.skin_legacy, &legacy_before, sizeof (TSKIN)));
        }
        else if (c.content.getSize() == 2460)
        {
            // Taken as it is, without migration, but brought into range.
            EXPECT_EQ (skin.version, 1000);
            EXPECT_FLOAT_EQ (skin.text_scale, 2.0f);
            EXPECT_FLOAT_EQ (skin.stroke_width, 4.0f);
            EXPECT_EQ (skin.first_sound_colour_id, 66);
            EXPECT_EQ (skin.colours[0], 0x11223344u);
            EXPECT_EQ (skin.stroke[100], 0x55667788u);
        }
        else if (c.content.getSize() == 268)
        {
            // Pair 8 is {0xB0000008, 0xC0000008} and fills colours 16 and 17. Pair 9 fills 18 and
            // 19.
            EXPECT_EQ (skin.colours[16], 0xB0000008u);
            EXPECT_EQ (skin.colours[17], 0xC0000008u);
            EXPECT_EQ (skin.colours[18], 0xB0000009u);
            EXPECT_EQ (skin.colours[19], 0xC0000009u);
            for (int p = 8; p < 128; ++p)
            {
                // Entries 8..127 repeat pairs 0..7. For example p = 100 gives 100 % 8 = 4, so
                // stroke 0xB0000004 and fill 0xC0000004.
                EXPECT_EQ (skin.stroke[p], 0xB0000000u + (uint32_t) (p % 8)) << p;
                EXPECT_EQ (skin.fill[p], 0xC0000000u + (uint32_t) (p % 8)) << p;
            }
            EXPECT_EQ (skin.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
            EXPECT_FLOAT_EQ (skin.text_scale, 1.6f);
            EXPECT_EQ (skin.version, 1310);
        }
        else
        {
            // 204 bytes end with pair 14 (pairs start at 84, 8 bytes each): pair 15, ids
            // 16..19, the offset and the text scale come from skin_legacy as it was.
            EXPECT_EQ (skin.stroke[14], 0xD000000Eu);
            // Pair 14 starts at 84 + 14 × 8 = 196 and ends at byte 203, so the file stops exactly
            // after it.
            EXPECT_EQ (skin.fill[14], 0xE000000Eu);
            EXPECT_EQ (skin.stroke[15], legacy_before.pairs[15].stroke);
            EXPECT_EQ (skin.fill[15], legacy_before.pairs[15].fill);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (skin.colours[16 + i], legacy_before.colours_16_19[i]);
            EXPECT_EQ (skin.second_colour_offset, legacy_before.second_colour_offset);
            EXPECT_FLOAT_EQ (skin.text_scale, legacy_before.text_scale);
        }
    }
}

TEST (DefaultFiles, SkinUpgradeMigratesOldVersionsAndClampsTheTextScale)
{
    redirectHome();
    DATA_MANAGER record;
    auto& skin = record.store->skin_main;

    skin.stroke[8] = 1; skin.fill[8] = 2; skin.stroke[9] = 3; skin.fill[9] = 4;
    skin.second_colour_offset = 5;
    skin.text_scale = 3.5f;
    // From 1050: stroke/fill 8 go to colours 16/17 and stroke/fill 9 to 18/19. Entry 8 then takes
    // entry 0's value, the offset is reset, 3.5 is clamped to 2.0 and the version becomes 1310.
    record.upgradeSkin (1050);
    EXPECT_EQ (skin.colours[16], 1u);
    EXPECT_EQ (skin.colours[17], 2u);
    EXPECT_EQ (skin.colours[18], 3u);
    EXPECT_EQ (skin.colours[19], 4u);
    EXPECT_EQ (skin.stroke[8], skin.stroke[0]);
    EXPECT_EQ (skin.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
    EXPECT_FLOAT_EQ (skin.text_scale, 2.0f);
    EXPECT_EQ (skin.version, 1310);

    // 1100..1112 only resets the offset; from 1113 on only the clamps and the version.
    skin.second_colour_offset = 5;
    skin.colours[16] = 77;
    skin.version = 1100;
    record.upgradeSkin (1100);
    EXPECT_EQ (skin.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
    // 77 surviving shows that from 1100 on, entries 8 and 9 are no longer moved into colours
    // 16..19.
    EXPECT_EQ (skin.colours[16], 77u);

    skin.second_colour_offset = 5;
    skin.text_scale = 0.5f;
    record.upgradeSkin (1113);
    EXPECT_EQ (skin.second_colour_offset, 5u);
    // 0.5 is raised to 1.0, the lower end of the text-scale range.
    EXPECT_FLOAT_EQ (skin.text_scale, 1.0f);
    EXPECT_EQ (skin.version, 1310);
}

TEST (DefaultFiles, SaveSkinCreatesTheFolderAndReportsSuccess)
{
    const auto home = redirectHome (false, false);
    DATA_MANAGER record;
    auto& skin = record.store->skin_main;
    skin.version = 1000;
    skin.colours[3] = 0x12345678u;

    const auto written = expectSaved (storeDefaultSkin (record), "Default skin file saved to: ",
                                      home.trelvik.getChildFile ("default.skin"));
    // 2460 bytes, the size the loader takes whole. The saved skin carries version 1310 both in
    // memory and in the file.
    ASSERT_EQ (written.getSize(), 2460u);
    EXPECT_EQ (skin.version, 1310);
    EXPECT_TRUE (sameBytes (written.getData(), &skin, 2460));
}

TEST (DefaultFiles, SavePresetWritesTheWholeBlock)
{
    const auto home = redirectHome (false, false);
    DATA_MANAGER record;
    claimFirstPosition (record);
    record.store->groups.group_names.set (2, "drums");

    const auto written = expectSaved (storeDefaultPreset (record), "Default preset file saved to: ",
                                      home.trelvik.getChildFile ("default.preset"));
    // The whole 13152-byte block is written. Group name 2 is packed into the block's group_names
    // before saving.
    ASSERT_EQ (written.getSize(), 13152u);
    EXPECT_TRUE (sameBytes (written.getData(), &record.preset, 13152));
    EXPECT_EQ (juce::String (record.preset.group_names[2], 5), "drums");
}

TEST (DefaultFiles, SavePresetWhileTheStoreIsFull)
{
    const auto home = redirectHome (false, false);
    DATA_MANAGER with_position;
    DATA_MANAGER without_position;
    claimFirstPosition (with_position);
    with_position.store->max_instances_reached = 1;
    with_position.store->groups.group_names.set (0, "kick");

    // An instance beyond the 128th has nothing of its own to store.
    const auto refused = storeDefaultPreset (without_position);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.title, "error");
    EXPECT_FALSE (getDefaultPresetFile().exists());

    // One that holds a position packs and saves anyway.
    const auto written = expectSaved (storeDefaultPreset (with_position), "Default preset file saved to: ",
                                      getDefaultPresetFile());
    ASSERT_EQ (written.getSize(), 13152u);
    // Group name 0 lies at byte 952 of the written block, so "kick" shows that the block was
    // packed even with max_instances_reached set.
    EXPECT_EQ (juce::String (static_cast<const char*> (written.getData()) + 952, 4), "kick");
}

TEST (DefaultFiles, FailedWritesKeepTheOldFile)
{
    const auto home = redirectHome (true, false);
    DATA_MANAGER record;
    claimFirstPosition (record);
    const auto skin_file = getDefaultSkinFile();
    const auto preset_file = getDefaultPresetFile();
    ASSERT_TRUE (skin_file.replaceWithText ("OLD SKIN"));
    ASSERT_TRUE (preset_file.replaceWithText ("OLD PRESET"));

    // A folder that cannot be written: as root, drop to an ordinary user for the attempt.
    ASSERT_EQ (::chmod (home.trelvik.getFullPathName().toRawUTF8(), 0555), 0);
    // Root ignores the mode bits, so the save is tried as user 65534 instead.
    const bool was_root = ::geteuid() == 0;
    if (was_root)
        ASSERT_EQ (::seteuid (65534), 0);

    const auto skin = storeDefaultSkin (record);
    const auto preset = storeDefaultPreset (record);

    // Effective user 0 and mode 0755 come back before the checks, so the folder can still be
    // removed afterwards.
    if (was_root)
        ASSERT_EQ (::seteuid (0), 0);
    ::chmod (home.trelvik.getFullPathName().toRawUTF8(), 0755);

    EXPECT_FALSE (skin.ok);
    EXPECT_EQ (skin.title, "error");
    EXPECT_EQ (skin.text, errorText (skin_file));
    EXPECT_FALSE (preset.ok);
    EXPECT_EQ (preset.text, errorText (preset_file));
    // A failed save leaves the old contents in place, not an empty or partial file.
    EXPECT_EQ (skin_file.loadFileAsString(), "OLD SKIN");
    EXPECT_EQ (preset_file.loadFileAsString(), "OLD PRESET");
}

TEST (DefaultFiles, FolderInPlaceOfTheFile)
{
    const auto home = redirectHome (true, true);
    ASSERT_TRUE (getDefaultSkinFile().createDirectory());
    ASSERT_TRUE (getDefaultPresetFile().createDirectory());

    DATA_MANAGER record;
    claimFirstPosition (record);
    EXPECT_TRUE (home.logHas ("no dft skin file"));
    const auto group_before = record.store->groups.group_names;
    // A directory where the preset file should be reads as no file. Nothing is applied and the
    // group names stay.
    record.loadDefaultPreset();
    EXPECT_EQ (home.logLines().strings.getLast(), "no dft preset file");
    EXPECT_EQ (record.store->groups.group_names, group_before);

    EXPECT_FALSE (storeDefaultSkin (record).ok);
    EXPECT_FALSE (storeDefaultPreset (record).ok);
    // The failed saves leave both directories where they were.
    EXPECT_TRUE (getDefaultSkinFile().isDirectory());
    EXPECT_TRUE (getDefaultPresetFile().isDirectory());
}

TEST (DefaultFiles, PresetFilesOfOtherSizesAreIgnored)
{
    const auto home = redirectHome();
    DATA_MANAGER record;
    claimFirstPosition (record);
    const auto file = getDefaultPresetFile();

    // These sizes sit next to the accepted 664 and 13152 bytes and are all rejected. Size 0 stays
    // an empty created file, since nothing is written to it.
    for (size_t size : { size_t (0), size_t (100), size_t (663), size_t (665), size_t (13151), size_t (13153) })
    {
        SCOPED_TRACE ((int) size);
        juce::MemoryBlock content (size, true);
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        if (size > 0)
            ASSERT_TRUE (file.replaceWithData (content.getData(), size));

        const TPRESET before = record.preset;
        // Clears the flag, so a stale signal from earlier cannot pass the check below.
        record.preset_applied.take();
        record.loadDefaultPreset();
        EXPECT_EQ (home.logLines().strings.getLast(),
                   "dft preset file ignored: " + juce::String ((int) size) + " bytes is no preset size");
        EXPECT_TRUE (sameBytes (&record.preset, &before, sizeof (TPRESET)));
        EXPECT_FALSE (record.preset_applied.pending());
    }
}

TEST (DefaultFiles, FirstInstanceKeepsBuiltInsSecondPicksUpTheDefaultSkin)
{
    redirectHome();
    TSKIN3 file_skin ("file");
    file_skin.loadTemplate (3);
    file_skin.colours[0] = 0xFF010203u;
    ASSERT_TRUE (getDefaultSkinFile().replaceWithData (&file_skin, sizeof (file_skin)));

    // Both processors share this store. The first keeps the built-in colours even though a default
    // skin file exists.
    auto first = makeProcessor();
    auto& store = *first->store;
    EXPECT_TRUE (builtInSkinColours (store.skin_main));

    auto second = makeProcessor();
    EXPECT_TRUE (second->record.skin_loaded.pending());
    // The second instance's load lands in the shared store, so the first instance's view changes
    // too.
    EXPECT_EQ (store.skin_main.colours[0], 0xFF010203u);
    EXPECT_TRUE (sameBytes (store.skin_main.fill, file_skin.fill, sizeof (file_skin.fill)));
}

TEST (DefaultFiles, FirstInstanceKeepsBuiltInsSecondPicksUpTheDefaultPreset)
{
    redirectHome();
    {
        // An instance of an earlier session stores its settings as the default.
        auto earlier = makeProcessor();
        auto& store = *earlier->store;
        store.groups.group_names.set (1, "bass");
        store.skin_main.loadTemplate (2);
        store.channel_mode = 0;
        ASSERT_TRUE (storeDefaultPreset (earlier->record).ok);
    }

    // Back to the built-ins in the store, as in a fresh process.
    auto* store = getSoundStore();
    store->groups.resetNames();
    store->skin_main.loadTemplate (1);
    store->channel_mode = 2;

    // The first instance leaves the built-ins in place: group 1 keeps its built-in name "B".
    auto first = makeProcessor();
    EXPECT_EQ (store->groups.group_names[1], "B");
    EXPECT_TRUE (builtInSkinColours (store->skin_main));

    auto second = makeProcessor();
    EXPECT_EQ (store->groups.group_names[1], "bass");
    EXPECT_EQ (store->channel_mode, 0);
    // The preset carries a skin. Template 2, saved by the earlier instance, comes back through the
    // preset.
    EXPECT_EQ (store->skin_main.colours[0], 0xFF404040u);   // "2_mid"

    // The stored position (0) is never used: the second instance stays where it claimed.
    EXPECT_EQ (second->record.instance_index, 1);
    EXPECT_EQ (store->slots[1].data.load(), &second->record);
    EXPECT_EQ (store->slots[0].data.load(), &first->record);
}

TEST (DefaultFiles, PresetOf664BytesCoversOnlyTheStartOfTheBlock)
{
    redirectHome();
    auto* store = getSoundStore();
    {
        auto earlier = makeProcessor();
        store->channel_mode = 0;
        store->meters_split = 0.8f;
        ASSERT_TRUE (storeDefaultPreset (earlier->record).ok);
    }

    // Keep only the first 664 bytes: meters_split (at 664) is not in the file.
    juce::MemoryBlock whole;
    ASSERT_TRUE (getDefaultPresetFile().loadFileAsData (whole));
    ASSERT_TRUE (getDefaultPresetFile().replaceWithData (whole.getData(), 664));
    store->channel_mode = 2;
    store->meters_split = 0.3f;

    auto instance = makeProcessor();
    EXPECT_EQ (store->channel_mode, 0);
    // channel_mode, within the 664 bytes, is applied, while meters_split does not take the earlier
    // 0.8.
    EXPECT_NE (store->meters_split, 0.8f);
    EXPECT_NE (instance->record.preset.meters_split, 0.8f);

    // Once the instance holds a block, a 664-byte file leaves bytes 664.. as they are.
    store->meters_split = 0.6f;
    store->channel_mode = 2;
    // Packing fills the instance's block from the store, meters_split 0.6 included. The short load
    // then overwrites only bytes 0..663.
    instance->record.packPreset (false);
    instance->record.loadDefaultPreset();
    EXPECT_EQ (store->channel_mode, 0);
    EXPECT_FLOAT_EQ (store->meters_split, 0.6f);
    EXPECT_FLOAT_EQ (instance->record.preset.meters_split, 0.6f);
}

TEST (ShortDefaultPreset, SecondInstanceKeepsTheSkinNamesAndSetsBeyondThe664Bytes)
{
    redirectHome();
    auto* store = getSoundStore();
    auto first = makeProcessor();
    store->channel_mode = 0;
    store->groups.group_names.set (2, "keys");
    store->sets.names.set (5, "mix");
    store->sets.masks[5] = 0x0008000A;
    ASSERT_TRUE (storeDefaultPreset (first->record).ok);

    // The first 664 bytes of a current block (version 1310): channel mode in, skin,
    // names and set masks out.
    juce::MemoryBlock whole;
    ASSERT_TRUE (getDefaultPresetFile().loadFileAsData (whole));
    ASSERT_TRUE (getDefaultPresetFile().replaceWithData (whole.getData(), 664));
    store->channel_mode = 2;
    const TSKIN3 skinBefore = store->skin_main;

    auto second = makeProcessor();
    EXPECT_EQ (store->channel_mode, 0);
    // The skin's colours and strokes stay as they were before the short preset was applied.
    EXPECT_TRUE (sameBytes (&store->skin_main.colours, &skinBefore.colours, sizeof (skinBefore.colours)));
    EXPECT_TRUE (sameBytes (&store->skin_main.stroke, &skinBefore.stroke, sizeof (skinBefore.stroke)));
    // The top byte of the colour, its alpha, is nonzero.
    EXPECT_NE (store->skin_main.getColor (COLOUR_BACKGROUND) >> 24, 0u) << "an opaque background";
    EXPECT_EQ (store->groups.group_names[0], "A");
    // Names and set masks set before the save remain in the store after the second instance
    // applies the short file.
    EXPECT_EQ (store->groups.group_names[2], "keys");
    EXPECT_EQ (store->sets.names[5], "mix");
    EXPECT_EQ (store->sets.masks[5], 0x0008000A);
    EXPECT_EQ (store->sets.masks[0], 0x0008000F);
}
