// The packs and their undo (engine/slot_operations.h) on tables of slot maps: "A0 a20" is
// instance A's original at position 0 and a copy of A at 20.
#include "engine/slot_operations.h"
#include "tests/slot_map_fixture.h"

#include <gtest/gtest.h>

namespace
{
std::string describeMoves (const juce::Array<TPACK_MOVE>& moves)
{
    juce::StringArray parts;
    for (const auto& m : moves)
        parts.add (juce::String (m.from) + ">" + (m.to >= 0 ? juce::String (m.to) : juce::String ("x")) + "@" + juce::String (m.flash));
    return parts.joinIntoString (" ").toStdString();
}
}

TEST (PackOperations, PackGroupsClosesGapsInsideEachGroupAndNeverMeetsARefusal)
{
    TSLOT_MAP_FIXTURE f;
    struct Case { const char* map; const char* after; const char* moves; };
    const Case cases[] = {
        { "A0 B3 C5", "A0 B1 C2", "3>1@1 5>2@2" },
        { "A0 a20", "A0 a16", "20>16@16" },                        // a copy moves inside its group too
        { "A0 a20 B3 b36", "A0 B1 a16 b32", "3>1@1 20>16@16 36>32@32" },
        { "A0 B1", "A0 B1", "" },                                  // nothing to close: nothing moves
        { "A15 a31", "A0 a16", "15>0@0 31>16@16" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.map);
        f.place (c.map);
        const auto moves = packGroups (f.s);
        EXPECT_EQ (f.describe(), c.after);
        EXPECT_EQ (describeMoves (moves), c.moves);
    }
}

TEST (PackOperations, PackAllMovesAcrossGroupsAndKeepsOneAppearancePerGroup)
{
    TSLOT_MAP_FIXTURE f;
    struct Case { const char* map; const char* after; const char* moves; };
    const Case cases[] = {
        { "A0 a16", "A0", "16>x@0" },                              // the copy would land beside its original
        { "A3 a20", "A0", "3>0@0 20>x@0" },
        { "A0 B20", "A0 B1", "20>1@1" },
        { "B0 a5 A20", "B0 A1", "5>1@1 20>x@1" },                  // the original arrives where its copy is: the copy takes over
        { "A0 B16 a17 b33", "A0 B1", "16>1@1 17>x@1 33>x@1" },     // group A ends up with every instance once
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.map);
        f.place (c.map);
        const auto moves = packAll (f.s);
        EXPECT_EQ (f.describe(), c.after);
        EXPECT_EQ (describeMoves (moves), c.moves);
    }
}

TEST (PackOperations, UndoRestoresSlotsSkinAndIndices)
{
    TSLOT_MAP_FIXTURE f;
    auto& s = f.s;
    f.place ("A0 B3 C5 b20");
    s.skin_main.stroke[3] = 0xff00aa00;
    s.skin_main.stroke[5] = 0xff0000aa;
    backupForPack (s);
    EXPECT_EQ (s.groups.pack_undo_available, 1);
    packGroups (s);
    ASSERT_EQ (f.describe(), "A0 B1 C2 b16");
    EXPECT_EQ (s.skin_main.stroke[1], 0xff00aa00u);
    EXPECT_EQ (f.records[1].instance_index, 1);

    ASSERT_TRUE (undoPack (s));
    EXPECT_EQ (f.describe(), "A0 B3 C5 b20");
    EXPECT_EQ (s.slots[3].name, "B3");
    EXPECT_EQ (s.skin_main.stroke[3], 0xff00aa00u);
    EXPECT_EQ (s.skin_main.stroke[5], 0xff0000aau);
    EXPECT_EQ (f.records[1].instance_index, 3);
    EXPECT_EQ (f.records[2].instance_index, 5);
    EXPECT_EQ (s.groups.pack_undo_available, 0);
    EXPECT_FALSE (undoPack (s));   // one step only
}

TEST (PackOperations, UndoIsRefusedOnceTheInstancesChanged)
{
    TSLOT_MAP_FIXTURE f;
    auto& s = f.s;
    struct Case { const char* name; void (*change) (TSLOT_MAP_FIXTURE&); };
    const Case cases[] = {
        { "an instance went", [] (TSLOT_MAP_FIXTURE& x) { x.s.slots[1].reset(); } },            // B's processor withdrew its record
        { "an instance came", [] (TSLOT_MAP_FIXTURE& x) { x.s.slots[9].data = &x.records[2]; x.s.slots[9].in_use = 1; } },
        { "the backup was dropped", [] (TSLOT_MAP_FIXTURE& x) { dropPackBackup (x.s); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        f.place ("A0 B3");
        backupForPack (s);
        packGroups (s);
        c.change (f);
        const auto before = f.describe();
        EXPECT_FALSE (undoPack (s));
        EXPECT_EQ (f.describe(), before);
        EXPECT_EQ (s.groups.pack_undo_available, 0);
    }
}

TEST (PackOperations, UndoAndCopiesNeverCarryAnOpenEditor)
{
    TSLOT_MAP_FIXTURE f;
    auto& s = f.s;
    s.editor_tracker.store = &s;
    f.place ("A0 B3");
    s.slots[0].editor_shown = 1;
    ASSERT_TRUE (copyPosition (s, 0, 16).done);
    EXPECT_EQ (s.slots[16].editor_shown, 0);

    // The pack's backup still says "editor open" for A; A's editor closes after the pack.
    backupForPack (s);
    packGroups (s);
    s.slots[0].editor_shown = 0;
    s.editor_tracker.countOpen();
    ASSERT_TRUE (undoPack (s));
    for (int id = 0; id < POSITION_COUNT; ++id)
        EXPECT_EQ (s.slots[id].editor_shown, 0) << id;
    EXPECT_EQ (s.editor_tracker.any_editor_open.load(), 0);

    // An editor opened after the pack stays counted, on the original's restored position.
    backupForPack (s);
    packGroups (s);
    s.slots[1].editor_shown = 1;   // B, moved from 3 to 1
    ASSERT_TRUE (undoPack (s));
    EXPECT_EQ (s.slots[3].editor_shown, 1);
    EXPECT_EQ (s.editor_tracker.any_editor_open.load(), 1);
}

TEST (PackOperations, ClearCopiesDeleteCopyAndGaps)
{
    TSLOT_MAP_FIXTURE f;
    auto& s = f.s;
    f.place ("A0 a20 B3 b36");
    EXPECT_FALSE (deleteCopy (s, 0));     // an original stays
    EXPECT_FALSE (deleteCopy (s, 7));     // a free position
    EXPECT_FALSE (deleteCopy (s, 300));
    EXPECT_TRUE (deleteCopy (s, 20));
    EXPECT_EQ (f.describe(), "A0 B3 b36");
    f.place ("A0 a20 B3 b36");
    EXPECT_EQ (clearCopies (s), juce::Array<int> ({ 20, 36 }));
    EXPECT_EQ (f.describe(), "A0 B3");

    struct Case { const char* map; bool gaps; };
    const Case cases[] = { { "", true }, { "A0", false }, { "A0 B1", false }, { "A1", true }, { "A0 b16", true }, { "A0 B2", true } };
    for (const auto& c : cases)
    {
        f.place (c.map);
        EXPECT_EQ (hasGaps (s), c.gaps) << c.map;
    }
}
