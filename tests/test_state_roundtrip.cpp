// Pack -> apply -> pack: every field a restore writes comes back from the next save, and
// the stored names keep their padding, length and characters.
#include "tests/state_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    std::string fieldBytes (const char (&field)[PRESET_TEXT_SIZE])
    {
        return std::string (field, field + PRESET_TEXT_SIZE);
    }

    // Byte offsets that differ between two images, outside the ranges given.
    std::vector<size_t> differences (const TBYTES& a, const TBYTES& b, std::initializer_list<std::pair<size_t, size_t>> ignored)
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < a.size(); ++i)
        {
            bool skip = false;
            for (const auto& r : ignored)
                skip = skip || (i >= r.first && i < r.second);
            if (! skip && a[i] != b[i])
                out.push_back (i);
        }
        return out;
    }
}

TEST (StateRoundTrip, NamesArePaddedCutAtCharactersAndTrimmed)
{
    redirectHome (true, false);
    const std::string nul (1, '\0');
    const juce::String euro = juce::String::fromUTF8 ("\xE2\x82\xAC");      // 3 bytes
    const juce::String eAcute = juce::String::fromUTF8 ("\xC3\xA9");        // 2 bytes

    struct TCASE { juce::String text; bool terminated; std::string stored; };
    const TCASE cases[] = {
        { "abc", false, "abc" + std::string (13, ' ') },
        { "A", true, "A" + std::string (14, ' ') + nul },
        { "", false, std::string (16, ' ') },
        { "", true, std::string (15, ' ') + nul },
        { "abcdefghijklmnopqrst", false, "abcdefghijklmnop" },
        { "abcdefghijklmnopqrst", true, "abcdefghijklmnop" },
        { "abcdefghijklmno", true, "abcdefghijklmno" + nul },
        // Never cut inside a character: the character that would cross byte 16 is left out.
        { "abcdefghijklmn" + euro, false, "abcdefghijklmn  " },
        { "abcdefghijklm" + euro, false, "abcdefghijklm" + euro.toStdString() },
        { "abcdefghijklmno" + euro, false, "abcdefghijklmno " },
        { "a" + eAcute + eAcute + eAcute + eAcute + eAcute + eAcute + eAcute + eAcute, false,
          "a" + (eAcute + eAcute + eAcute + eAcute + eAcute + eAcute + eAcute).toStdString() + " " },
    };
    for (const auto& c : cases)
    {
        char field[PRESET_TEXT_SIZE];
        writePresetText (field, c.text, c.terminated);
        EXPECT_EQ (fieldBytes (field), c.stored) << c.text;
    }

    struct TREAD { std::string stored; juce::String text; };
    const TREAD reads[] = {
        { "abc" + std::string (13, ' '), "abc" },
        { "A" + std::string (14, ' ') + nul, "A" },
        { "abcdefghijklmnop", "abcdefghijklmnop" },
        { "ab" + nul + "cdefghijklmnop", "ab" },
        { std::string (16, ' '), "" },
        { std::string (16, '\0'), "" },
        // Bytes that are no whole UTF-8 character are dropped, never read past.
        { "abcdefghijklmn\xE2\x82", "abcdefghijklmn" },
        { "\xFF\xFE" "ab" + std::string (12, ' '), "ab" },
        { "a\x80" "b\xC0\xAF" "c" + std::string (10, ' '), "abc" },
        { "x" + euro.toStdString() + std::string (12, ' '), "x" + euro },
    };
    for (const auto& r : reads)
    {
        char field[PRESET_TEXT_SIZE];
        std::memcpy (field, r.stored.data(), PRESET_TEXT_SIZE);
        EXPECT_EQ (readPresetText (field), r.text) << r.stored;
    }
}

TEST (StateRoundTrip, EveryAppliedFieldComesBackFromTheNextSave)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& b = f.add();
    auto& s = f.store();

    // The crafted block through a host restore and a save on the instance it names.
    const auto crafted = imageOf (craftedBlock (a.record.instance_index));
    hostRestore (a, crafted);
    const auto saved = hostSave (a);

    // Identity only: the new preset_id.
    EXPECT_EQ (differences (crafted, saved, { { 56, 64 } }), std::vector<size_t>());

    // A default block in between, so that B's values can only come from A's save.
    TPRESET defaults;
    defaultFileRestore (b, defaults);
    b.record.packPreset (true);
    EXPECT_GT (differences (saved, imageOf (b.record.preset), { { 56, 64 }, { 239, 240 } }).size(), (size_t) 200);

    // B receives A's chunk: the identity is A's, so B stays where it is (see StateConflict)
    // and takes every setting and its own position's data.
    hostRestore (b, saved);
    EXPECT_EQ (b.record.instance_index, 1);
    const auto again = hostSave (b);
    EXPECT_EQ (differences (saved, again, { { 56, 64 }, { 239, 240 } }), std::vector<size_t>());
    EXPECT_EQ (again[239], 1);
    EXPECT_EQ (s.slots[1].name, "kick");
    EXPECT_EQ (s.slots[1].latency, 4321);
}

TEST (StateRoundTrip, StoredNamesOfPositionsGroupsAndSets)
{
    TSTATE_FIXTURE f;
    auto& a = f.add();
    auto& s = f.store();
    s.slots[0].name = "abc";
    s.groups.group_names.set (0, "A");
    s.groups.group_names.set (1, "abcdefghijklmnopqrst");
    s.sets.names.set (2, "");

    const auto block = blockOf (hostSave (a));
    EXPECT_EQ (fieldBytes (block.view.sound_name), "abc" + std::string (13, ' '));
    EXPECT_EQ (fieldBytes (block.group_names[0]), "A" + std::string (14, ' ') + std::string (1, '\0'));
    EXPECT_EQ (fieldBytes (block.group_names[1]), "abcdefghijklmnop");
    EXPECT_EQ (fieldBytes (block.set_names[2]), std::string (15, ' ') + std::string (1, '\0'));

    s.slots[0].name = "zzz";
    s.groups.group_names.set (0, "Q");
    hostRestore (a, imageOf (block));
    EXPECT_EQ (s.slots[0].name, "abc");
    EXPECT_EQ (s.groups.group_names[0], "A");
    EXPECT_EQ (s.groups.group_names[1], "abcdefghijklmnop");
    EXPECT_EQ (s.sets.names[2], "");
}
