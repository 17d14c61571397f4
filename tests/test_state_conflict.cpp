// Identity and position: the conflict test and banner, the move to the stored position,
// and the copies that a restore brings back.
#include "tests/state_fixture.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String banner = " ! Preset conflict detected !\r\n click here to learn more... ";

    void markTrace (TSOUND_STORE& s, int position, float value)
    {
        for (int c = 0; c < 4; ++c)
            s.traces[1 + position][c][10] = value;
    }
}

TEST (StateConflict, SameChunkInTwoInstancesRaisesTheBannerAndSkipsTheSwap)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& s = f.store();
    auto& guard = s.preset_guard;

    const auto chunk = hostSave (a);   // saved by position 0
    hostRestore (b, chunk);
    EXPECT_EQ (guard.conflict, 1);
    EXPECT_EQ (guard.banner, banner);
    EXPECT_EQ (b.record.instance_index, 1) << "no move under a conflict";
    EXPECT_EQ (a.record.instance_index, 0);
    EXPECT_EQ (s.slots[0].data.load(), &a.record);
    EXPECT_EQ (s.slots[1].data.load(), &b.record);

    // While the conflict stands, no restore moves anybody.
    auto moving = blockOf (chunk);
    moving.view.instance_index = 5;
    hostRestore (b, moving);
    EXPECT_EQ (guard.conflict, 1);
    EXPECT_EQ (b.record.instance_index, 1);

    // The saver's own restore clears it.
    hostRestore (a, chunk);
    EXPECT_EQ (guard.conflict, 0);
    EXPECT_TRUE (guard.banner.isEmpty());
    EXPECT_EQ (guard.dialog_shown, 0);
}

TEST (StateConflict, ADefaultFileNeverTestsOrClearsTheConflict)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& guard = f.store().preset_guard;

    hostRestore (b, hostSave (a));
    ASSERT_EQ (guard.conflict, 1);
    defaultFileRestore (a, craftedBlock (0));
    EXPECT_EQ (guard.conflict, 1);
    EXPECT_EQ (guard.banner, banner);

    guard.clearConflict();
    defaultFileRestore (b, blockOf (hostSave (a)));
    EXPECT_EQ (guard.conflict, 0);
}

TEST (StateConflict, StoredPositionMovesBothInstancesAndClearsTheirTraces)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& s = f.store();
    auto& skin = s.skin_main;
    const int first = skin.first_sound_colour_id;
    s.slots[1].name = "b's";
    skin.setColor (soundStrokeColourId (first, 0), 0xFF0000AAu);
    skin.setColor (soundStrokeColourId (first, 1), 0xFF0000BBu);
    markTrace (s, 0, 0.5f);
    markTrace (s, 1, 0.5f);

    // A block of version 1243 keeps the live skin's per-position colours, so the swap shows.
    auto block = craftedBlock (1);
    block.version = 1243;
    block.legacy_skin.pairs[0] = { 0xFF0000AAu, 0 };
    block.legacy_skin.pairs[1] = { 0xFF0000BBu, 0 };
    hostRestore (a, block);

    EXPECT_EQ (a.record.instance_index, 1);
    EXPECT_EQ (b.record.instance_index, 0);
    EXPECT_EQ (s.slots[1].data.load(), &a.record);
    EXPECT_EQ (s.slots[0].data.load(), &b.record);
    EXPECT_EQ (s.slots[0].name, "b's");
    EXPECT_EQ (s.slots[1].name, "kick");
    EXPECT_EQ (s.traces[1][0][10], 0.0f);
    EXPECT_EQ (s.traces[2][3][10], 0.0f);

    // The swap of the skin colours, seen directly.
    a.record.swapSlots (1, 0);
    EXPECT_EQ (a.record.instance_index, 0);
    EXPECT_EQ (skin.getColor (soundStrokeColourId (first, 0)), 0xFF0000BBu);
    EXPECT_EQ (skin.getColor (soundStrokeColourId (first, 1)), 0xFF0000AAu);
}

TEST (StateConflict, StoredPositionMovesOnlyFromVersion1064AndWithinTheRegistry)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();

    struct TCASE { int32_t version; uint8_t stored; int expected; };
    const TCASE cases[] = { { 1063, 9, 0 }, { 1064, 9, 9 }, { 1310, 0, 0 }, { 1310, 127, 127 }, { 1310, 128, 0 }, { 1310, 255, 0 } };
    for (const auto& c : cases)
    {
        auto block = craftedBlock (c.stored);
        block.version = c.version;
        hostRestore (a, block);
        EXPECT_EQ (a.record.instance_index, c.expected) << c.version << " / " << (int) c.stored;
        a.record.swapSlots (a.record.instance_index, 0);
        ASSERT_EQ (a.record.instance_index, 0);
    }
}

TEST (StateConflict, SwapNeverMovesOntoACopyOrTwiceIntoOneGroup)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& s = f.store();

    // Position 20 shows B as a copy.
    s.slots[20].in_use = 1;
    s.slots[20].data = &b.record;

    const int a0 = a.record.instance_index;
    ASSERT_EQ (a0, 0);

    a.record.swapSlots (0, 20);          // a copy of B
    EXPECT_EQ (a.record.instance_index, 0);
    hostRestore (a, craftedBlock (20));  // a block that names the copy's position
    EXPECT_EQ (a.record.instance_index, 0);
    EXPECT_EQ (s.slots[20].data.load(), &b.record);

    a.record.swapSlots (0, 40);          // a free position of another group
    EXPECT_EQ (a.record.instance_index, 40);
    a.record.swapSlots (40, 21);
    ASSERT_EQ (a.record.instance_index, 21);

    a.record.swapSlots (21, 1);          // would move B into group 1 beside its copy at 20
    EXPECT_EQ (a.record.instance_index, 21);
    EXPECT_EQ (b.record.instance_index, 1);
    EXPECT_EQ (s.slots[20].data.load(), &b.record);
    EXPECT_EQ (s.slots[1].data.load(), &b.record);

    // Nor may B's original move next to its copy.
    b.record.swapSlots (1, 22);
    EXPECT_EQ (b.record.instance_index, 1);
    EXPECT_EQ (s.slots[22].data.load(), nullptr);
}

TEST (StateConflict, CopiesComeBackOnlyOnFreePositionsInGroupsWithoutTheInstance)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& s = f.store();
    auto& skin = s.skin_main;
    const int first = skin.first_sound_colour_id;

    auto block = craftedBlock (0);
    const uint8_t copies[8] = { 17, 1, 33, 34, 5, 0, 0x80, 0xFF };
    std::memcpy (block.copies, copies, 8);
    block.skin.setColor (soundStrokeColourId (first, 0), 0xFFABCDEFu);
    hostRestore (a, block);

    struct TCASE { int id; const DATA_MANAGER* data; };
    const TCASE cases[] = {
        { 17, &a.record },   // free, group 1
        { 1, &b.record },    // B's own position: never taken over
        { 33, &a.record },   // free, group 2
        { 34, nullptr },     // group 2 already shows A at 33
        { 5, nullptr },      // group 0 holds A's original
    };
    for (const auto& c : cases)
        EXPECT_EQ (s.slots[c.id].data.load(), c.data) << "position " << c.id;

    EXPECT_EQ (s.slots[17].name, "kick");
    EXPECT_EQ (s.slots[17].latency, 4321);
    EXPECT_EQ (s.slots[17].in_use, 1);
    EXPECT_EQ (skin.getColor (soundStrokeColourId (first, 17)), 0xFFABCDEFu);
    EXPECT_TRUE (s.isCopy (17));
    EXPECT_EQ (a.record.instance_index, 0);

    // A save lists them again.
    const auto saved = blockOf (hostSave (a));
    EXPECT_EQ (saved.copies[0], 17);
    EXPECT_EQ (saved.copies[1], 33);
    EXPECT_EQ (saved.copies[2], 0xFF);
}

TEST (StateConflict, CopiesAreSkippedUnderAConflictAndFromTheDefaultFile)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& s = f.store();
    s.slots[17].in_use = 1;
    s.slots[17].data = &a.record;

    const auto chunk = hostSave (a);   // lists 17 as A's copy
    ASSERT_EQ (chunk[2488], 17);

    // B receives A's chunk: a conflict, so B takes no copies (position 50 is what a
    // hand-edited list would ask for).
    auto forB = blockOf (chunk);
    forB.copies[1] = 50;
    hostRestore (b, forB);
    ASSERT_EQ (s.preset_guard.conflict, 1);
    EXPECT_EQ (s.slots[50].data.load(), nullptr);
    EXPECT_EQ (s.slots[17].data.load(), &a.record);

    // The default file never makes copies.
    auto fromFile = craftedBlock (1);
    fromFile.copies[0] = 60;
    defaultFileRestore (b, fromFile);
    EXPECT_EQ (s.slots[60].data.load(), nullptr);
}

TEST (StateConflict, DefaultFileLeavesEnabledStatesAlone)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();

    auto block = craftedBlock (0);   // enabled byte 0
    defaultFileRestore (a, block);
    EXPECT_EQ (s.slots[0].enabled, 1);

    block.version = 1200;            // the legacy hidden bytes
    for (auto& h : block.view.legacy_hidden)
        h = 1;
    defaultFileRestore (a, block);
    EXPECT_EQ (s.slots[0].enabled, 1);

    hostRestore (a, block);
    EXPECT_EQ (s.slots[0].enabled, 0);
}
