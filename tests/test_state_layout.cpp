// The state block as an image: where packing puts things, what a new block holds, the
// identity of host saves, the copies list and the 664-byte legacy block.
#include "tests/state_fixture.h"
#include "engine/spectrum_settings.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (StateLayout, PackedBlockCarriesVersionEditorSizeCopiesAndSkin)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    a.record.editor_width = 1234;
    a.record.editor_height = 567;

    // A host save returns the whole packed block, so its size pins the full layout.
    const auto image = hostSave (a);
    ASSERT_EQ (image.size(), (size_t) 13152);

    // 1310 as a little-endian int32: 0x051E is 5 * 256 + 30.
    const uint8_t version[4] = { 0x1E, 0x05, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (image.data() + 64, version, 4), 0);
    EXPECT_EQ (readAt<int32_t> (image, 68), 1234);
    EXPECT_EQ (readAt<int32_t> (image, 72), 567);
    // No other position shows this instance, so all eight copies bytes hold the empty marker 0xFF.
    for (size_t i = 2488; i < 2496; ++i)
        EXPECT_EQ (image[i], 0xFF) << "copies byte " << i;
    // The live skin is copied byte for byte at 2496 and ends at 4956, where a zero range begins.
    EXPECT_EQ (std::memcmp (image.data() + 2496, &f.store().skin_main, 2460), 0);
    EXPECT_EQ (image[239], 0) << "the saver's position id";
}

TEST (StateLayout, NewBlockHoldsTheDefaultsAtTheirOffsets)
{
    redirectHome (true, false);
    // These process-wide values are read when a block is built, so they must be set before the
    // block below exists; they show up at offsets 360 and 367.
    fft_window_type = 5;
    fft_bar_count = 200;
    const TPRESET block;
    const auto image = imageOf (block);

    // Size is the field width in bytes.
    struct TCASE { size_t offset; int size; int64_t expected; };
    const TCASE cases[] = {
        { 56, 8, 0 },              // preset_id
        { 64, 4, 1310 },           // version
        { 68, 4, 960 }, { 72, 4, 240 },
        { 132, 1, 0 }, { 136, 1, 1 }, { 137, 1, 0 }, { 138, 1, 1 }, { 139, 1, 3 },
        { 144, 4, 0 }, { 152, 1, 1 }, { 160, 4, 2 }, { 164, 4, 2 }, { 168, 4, 2 },
        { 192, 1, 1 }, { 193, 1, 1 }, { 195, 1, 0xFF }, { 196, 1, 1 },
        { 212, 4, 1310 },          // view_version
        { 234, 1, 1 }, { 235, 1, 1 }, { 236, 1, 4 }, { 243, 1, 1 }, { 244, 1, 1 }, { 245, 1, 1 },
        { 277, 1, 1 }, { 281, 1, 1 }, { 282, 1, 1 }, { 306, 1, 1 }, { 322, 1, 2 }, { 323, 1, 2 },
        { 324, 4, 0x007F7F7F },
        { 330, 1, 1 }, { 334, 1, 1 }, { 338, 1, 1 }, { 339, 1, 1 },
        { 360, 1, 5 }, { 361, 1, 2 }, { 367, 1, 200 },   // from the process-wide values
        { 368, 1, 2 }, { 370, 1, 2 }, { 378, 1, 1 }, { 388, 1, 127 },
        { 684, 4, 192 }, { 692, 4, 1000 }, { 696, 4, 300 }, { 704, 4, -1 },
        { 793, 1, 1 }, { 794, 1, 1 }, { 796, 1, 1 }, { 799, 1, 1 },
    };
    for (const auto& c : cases)
    {
        int64_t value = 0;
        // The low bytes of a zeroed int64 take the field; a 4-byte field is then sign-extended, so
        // 0xFFFFFFFF at 704 reads as -1.
        std::memcpy (&value, image.data() + c.offset, (size_t) c.size);
        if (c.size == 4)
            value = (int32_t) value;
        EXPECT_EQ (value, c.expected) << "offset " << c.offset;
    }

    // Exact comparisons: the stored floating values must match the literals bit for bit.
    EXPECT_EQ (readAt<double> (image, 256), 150.01);
    EXPECT_EQ (readAt<float> (image, 148), 1.0f);
    EXPECT_EQ (readAt<float> (image, 264), -6.02f);
    EXPECT_EQ (readAt<float> (image, 312), 0.9f);
    EXPECT_EQ (readAt<float> (image, 340), -60.0f);
    EXPECT_EQ (readAt<float> (image, 380), 0.45f);
    EXPECT_EQ (readAt<float> (image, 676), 3.0f);
    EXPECT_EQ (readAt<float> (image, 700), 0.01f);
    for (size_t i = 2488; i < 2496; ++i)
        EXPECT_EQ (image[i], 0xFF);

    // No byte is left indeterminate: the reserved ranges and never-packed names are zero.
    const std::pair<size_t, size_t> zeroRanges[] = { { 0, 56 }, { 76, 128 }, { 1976, 2488 }, { 4956, 13152 },
                                                     { 952, 1080 }, { 1464, 1976 } };
    for (const auto& r : zeroRanges)
        for (size_t i = r.first; i < r.second; ++i)
            ASSERT_EQ (image[i], 0) << "byte " << i;
}

TEST (StateLayout, HostSaveStampsAFreshIdentityAndTheDefaultFileKeepsIt)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& guard = f.store().preset_guard;
    // The ring position is taken before saving; two saves fill both entries and bring it back to
    // the same value.
    const int ring = guard.ring_index;

    // The 8-byte identity at offset 56 is stamped anew on each host save and is never zero.
    const auto first = readAt<int64_t> (hostSave (a), 56);
    const auto second = readAt<int64_t> (hostSave (a), 56);
    EXPECT_NE (first, 0);
    EXPECT_NE (second, 0);
    EXPECT_NE (first, second);

    // Both saves sit in the two-entry ring with their owner, filled alternately.
    EXPECT_EQ (guard.ids[ring], first);
    EXPECT_EQ (guard.ids[1 - ring], second);
    EXPECT_EQ (guard.owners[ring], a.record.instance_index);
    EXPECT_EQ (guard.owners[1 - ring], a.record.instance_index);
    EXPECT_EQ (guard.ring_index, ring);

    // A default-file pack reuses the last identity and leaves the ring as it was.
    a.record.packPreset (true);
    EXPECT_EQ (a.record.preset.preset_id, second);
    EXPECT_EQ (guard.ring_index, ring);
    EXPECT_EQ (guard.ids[1 - ring], second);
}

TEST (StateLayout, CopiesListThePositionsShowingThisInstanceOnHostSavesOnly)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();
    // The positions go in out of order; the save lists them ascending, 17 then 40, padded with
    // 0xFF.
    for (int id : { 40, 17 })
    {
        s.slots[id].in_use = 1;
        s.slots[id].data = &a.record;
    }

    const auto image = hostSave (a);
    const uint8_t expected[8] = { 17, 40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ (std::memcmp (image.data() + 2488, expected, 8), 0);

    // A default-file pack writes no copies, so every byte stays 0xFF.
    a.record.packPreset (true);
    for (uint8_t b : a.record.preset.copies)
        EXPECT_EQ (b, 0xFF);
}

TEST (StateLayout, LegacyBlockIsLaidOverAZeroFilledBlockUntilOneIsHeld)
{
    redirectHome (true, false);
    // A filler byte that makes visible exactly which bytes the legacy block wrote.
    TBYTES legacy (664, 0x5A);

    TPRESET fresh;
    // With false, the 664 bytes are laid over a zero-filled block, so bytes 664 to 13151 are all
    // zero.
    ASSERT_TRUE (receivePresetImage (fresh, legacy.data(), legacy.size(), false));
    const auto freshImage = imageOf (fresh);
    for (size_t i = 0; i < 664; ++i)
        ASSERT_EQ (freshImage[i], 0x5A);
    for (size_t i = 664; i < 13152; ++i)
        ASSERT_EQ (freshImage[i], 0) << "byte " << i;

    TPRESET held;
    const auto before = imageOf (held);
    // With true, the block already held keeps everything past byte 664.
    ASSERT_TRUE (receivePresetImage (held, legacy.data(), legacy.size(), true));
    const auto heldImage = imageOf (held);
    EXPECT_TRUE (std::equal (before.begin() + 664, before.end(), heldImage.begin() + 664));

    // Other sizes (and no data) leave the block alone.
    for (size_t size : { (size_t) 0, (size_t) 663, (size_t) 665, (size_t) 13151, (size_t) 13153 })
        EXPECT_FALSE (receivePresetImage (held, legacy.data(), size, true)) << size;
    EXPECT_FALSE (receivePresetImage (held, nullptr, 13152, true));
    EXPECT_EQ (imageOf (held), heldImage);
}

TEST (StateLayout, HostRestoreOf664BytesKeepsTheRestOfAHeldBlock)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();

    // Nothing held yet: the tail is the live settings, packed before the 664 bytes land.
    TPRESET old;
    // The stored position matches a's own, so applying this version-1200 block moves no instance.
    old.version = 1200;
    old.view.instance_index = (uint8_t) a.record.instance_index;
    const auto oldImage = imageOf (old);
    auto& store = *a.record.store;
    // Set before the restore, so the tail can be traced back to the live settings packed just
    // before the 664 bytes land.
    store.meters_split = 0.7f;
    const TSKIN3 liveSkin = store.skin_main;
    hostRestore (a, TBYTES (oldImage.begin(), oldImage.begin() + 664));
    auto image = imageOf (a.record.preset);
    EXPECT_FLOAT_EQ (a.record.preset.meters_split, 0.7f);
    EXPECT_EQ (std::memcmp (&a.record.preset.skin, &liveSkin, sizeof (TSKIN3)), 0);
    EXPECT_TRUE (std::equal (oldImage.begin(), oldImage.begin() + 664, image.begin()));

    // Once a block was packed, a 664-byte restore keeps bytes 664.. as packed.
    const auto packed = hostSave (a);
    hostRestore (a, TBYTES (oldImage.begin(), oldImage.begin() + 664));
    image = imageOf (a.record.preset);
    EXPECT_TRUE (std::equal (packed.begin() + 664, packed.end(), image.begin() + 664));
}

TEST (StateLayout, AnInstanceWithoutAPositionNeitherPacksNorApplies)
{
    TSTATE_FIXTURE f;
    f.add();
    auto& s = f.store();
    // A default-constructed instance has claimed no position in the store.
    DATA_MANAGER unplaced;   // never claimed a position
    ASSERT_FALSE (unplaced.hasPosition());

    const auto before = imageOf (unplaced.preset);
    // Neither pack mode writes anything without a position.
    unplaced.packPreset (false);
    unplaced.packPreset (true);
    EXPECT_EQ (imageOf (unplaced.preset), before);

    const int ring = s.preset_guard.ring_index;
    // Applying a block from an unplaced instance leaves the store's interpolation at 3 and its
    // channel mode at 2, does not touch the ring, and leaves no apply pending.
    unplaced.preset = craftedBlock (0);
    unplaced.applyPreset (false);
    EXPECT_EQ (s.interpolation, 3);
    EXPECT_EQ (s.channel_mode, 2);
    EXPECT_EQ (s.preset_guard.ring_index, ring);
    EXPECT_FALSE (unplaced.preset_applied.pending());
}
