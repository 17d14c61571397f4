// The copy rules, the checked swap and the copy of a position (engine/slot_operations.h), on
// tables of slot maps: "A0 a20" is instance A's original at position 0 and a copy of A at 20.
#include "engine/data_manager.h"
#include "engine/slot_operations.h"
#include "engine/sound_store.h"
#include "tests/fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace
{
struct TSLOT_MAP_FIXTURE
{
    TTEST_HOME home = redirectHome (true, false);
    std::array<DATA_MANAGER, 3> records;   // instances A, B, C
    TSOUND_STORE& s = *getSoundStore();

    // Places the instances as the map says; every other position is free.
    void place (const std::string& map)
    {
        for (auto& slot : s.slots)
            slot.reset();
        juce::StringArray tokens;
        tokens.addTokens (juce::String (map), " ", "");
        for (auto& t : tokens)
        {
            const auto letter = t[0];
            const int id = t.substring (1).getIntValue();
            auto& record = records[(size_t) (juce::CharacterFunctions::toLowerCase (letter) - 'a')];
            s.slots[id].in_use = 1;
            s.slots[id].enabled = 1;
            s.slots[id].name = juce::String::charToString (letter) + juce::String (id);
            s.slots[id].data = &record;
            if (juce::CharacterFunctions::isUpperCase (letter))
                record.instance_index = id;
        }
    }

    // The map as it stands, in the same notation, by increasing position.
    std::string describe()
    {
        juce::StringArray parts;
        for (int id = 0; id < POSITION_COUNT; ++id)
        {
            auto* record = s.slots[id].data.load();
            if (record == nullptr)
                continue;
            const char letter = (char) ('a' + (record - records.data()));
            parts.add (juce::String::charToString (record->instance_index == id ? (juce::juce_wchar) (letter - 32) : (juce::juce_wchar) letter)
                       + juce::String (id));
        }
        return parts.joinIntoString (" ").toStdString();
    }
};
}

TEST (ToolbarSlots, SwapFollowsTheCopyRules)
{
    TSLOT_MAP_FIXTURE f;
    struct Case { const char* map; int a, b; bool refused; const char* after; };
    const Case cases[] = {
        { "A0", 0, 1, false, "A1" },                               // onto a free position
        { "A0 B1", 0, 1, false, "B0 A1" },                         // two originals
        { "A0 a20", 0, 17, true, "A0 a20" },                       // 1: A's copy lives in group B
        { "A0 a20", 20, 21, true, "A0 a20" },                      // 2: a copy within its own group
        { "A0 a20", 20, 5, true, "A0 a20" },                       // 2: into the original's group
        { "A0 a20 a33", 20, 40, true, "A0 a20 a33" },              // 2: ... or next to another copy
        { "A0 a20", 20, 36, false, "A0 a36" },                     // a copy into a group of its own
        { "A0 a20", 17, 0, true, "A0 a20" },                       // 3: the same from b's side
        { "A0 a20 B16", 0, 16, true, "A0 B16 a20" },               // 1: A into group B, where its copy is
        { "A0 B16 b33", 17, 33, true, "A0 B16 b33" },              // 4: B's copy into B's group
        { "A0 a20 B1 b33", 20, 33, false, "A0 B1 b20 a33" },       // two copies trade groups
        { "A0 a20", 0, 0, false, "A0 a20" },                       // the same position: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.map) + " : " + std::to_string (c.a) + " <-> " + std::to_string (c.b));
        f.place (c.map);
        const auto refusal = swapRefusal (f.s, c.a, c.b);
        const auto move = swapPositions (f.s, c.a, c.b);
        EXPECT_EQ (move.refusal.isNotEmpty(), c.refused);
        EXPECT_EQ (refusal, move.refusal);
        if (c.refused)
            EXPECT_EQ (move.refusal, SWAP_REFUSAL_TEXT);
        EXPECT_EQ (f.describe(), c.after);
    }
}

TEST (ToolbarSlots, SwapMovesNamesColoursAndClearsBothPositions)
{
    TSLOT_MAP_FIXTURE f;
    auto& s = f.s;
    auto& skin = s.skin_main;
    f.place ("A0 B1");
    s.dur.sweep_samples = 100;
    s.traces[1][0][5] = 1.0f;
    s.traces[2][3][5] = 1.0f;
    s.traces[3][0][5] = 1.0f;
    skin.stroke[0] = 0xff0000aa;
    skin.fill[0] = 0xff0000ab;
    skin.stroke[1] = 0xff0000bb;
    skin.fill[1] = 0xff0000bc;

    ASSERT_TRUE (swapPositions (s, 0, 1).done);
    EXPECT_EQ (s.slots[0].name, "B1");
    EXPECT_EQ (s.slots[1].name, "A0");
    EXPECT_EQ (f.records[0].instance_index, 1);
    EXPECT_EQ (f.records[1].instance_index, 0);
    EXPECT_EQ (skin.stroke[0], 0xff0000bbu);
    EXPECT_EQ (skin.fill[0], 0xff0000bcu);
    EXPECT_EQ (skin.stroke[1], 0xff0000aau);
    EXPECT_EQ (skin.fill[1], 0xff0000abu);
    EXPECT_EQ (s.traces[1][0][5], 0.0f);
    EXPECT_EQ (s.traces[2][3][5], 0.0f);
    EXPECT_EQ (s.traces[3][0][5], 1.0f);   // position 2 is untouched

    // A copy keeps pointing at its original: the record's index stays.
    f.place ("A0 a20");
    ASSERT_TRUE (swapPositions (s, 20, 36).done);
    EXPECT_EQ (f.records[0].instance_index, 0);
    EXPECT_EQ (findOriginalPosition (s, 36), 0);

    // Ids outside the registry change nothing.
    EXPECT_FALSE (swapPositions (s, -1, 3).done);
    EXPECT_FALSE (swapPositions (s, 3, 128).done);
    EXPECT_EQ (findOriginalPosition (s, 200), -1);
}

TEST (ToolbarSlots, CopyRulesAndTheirTexts)
{
    TSLOT_MAP_FIXTURE f;
    struct Case { const char* map; int source, target; const char* refusal; const char* after; };
    const Case cases[] = {
        { "A0", 0, 16, nullptr, "A0 a16" },
        { "A0 a20", 20, 33, nullptr, "A0 a20 a33" },                                   // a copy of a copy copies A
        { "A0", 5, 16, COPY_REFUSAL_EMPTY_SOURCE, "A0" },
        { "A0 B16", 0, 16, COPY_REFUSAL_TARGET_IN_USE, "A0 B16" },
        { "A0", 0, 9, COPY_REFUSAL_SAME_GROUP, "A0" },
        { "A0 a20", 0, 21, COPY_REFUSAL_ALREADY_IN_GROUP, "A0 a20" },
        { "A0 a20", 20, 3, COPY_REFUSAL_ALREADY_IN_GROUP, "A0 a20" },                  // back beside the original
        { "A0", -1, 16, COPY_REFUSAL_EMPTY_SOURCE, "A0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.map) + " : " + std::to_string (c.source) + " -> " + std::to_string (c.target));
        f.place (c.map);
        const auto move = copyPosition (f.s, c.source, c.target);
        EXPECT_EQ (move.done, c.refusal == nullptr);
        EXPECT_EQ (move.refusal, juce::String (c.refusal != nullptr ? c.refusal : ""));
        EXPECT_EQ (f.describe(), c.after);
    }

    // The copy takes the original's settings and colours.
    f.place ("A0");
    f.s.slots[0].latency = 77;
    f.s.skin_main.stroke[0] = 0xff123456;
    ASSERT_TRUE (copyPosition (f.s, 0, 50).done);
    EXPECT_EQ (f.s.slots[50].latency, 77);
    EXPECT_EQ (f.s.slots[50].name, "A0");
    EXPECT_EQ (f.s.skin_main.stroke[50], 0xff123456u);
}
