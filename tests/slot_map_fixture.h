// Shared by the slot-operation tests: the store with three instances' records (A, B, C)
// placed by a map in a short notation, "A0 a20" being instance A's original at position 0
// and a copy of A at 20, and the map read back in the same notation.
#pragma once

#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "tests/fixture.h"

#include <array>
#include <string>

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
