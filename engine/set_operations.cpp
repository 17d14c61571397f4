// The stored sets and the group names and colours (set_operations.h).
#include "engine/set_operations.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

// The name dialogs filter against this list; allowedName drops every character not in it, and the
// space it holds lets the one-space reset name pass unchanged.
const char* const NAME_CHARACTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+_. ";

namespace
{
// Every entry point checks set ids against this before indexing masks, colours or names.
bool validSet (int set) noexcept
{
    return set >= 0 && set < SET_COUNT;
}

// The views follow a recall or a swap on their next frame.
void raiseRefreshRequests (TSOUND_STORE& s)
{
    // The toolbar flag is raised on every call; the waves are asked to redraw only while the
    // view's layout_changed flag is up, otherwise their flag is left as it is.
    relaxedStore (s.refresh_toolbar, 1);
    if (relaxedLoad (s.view.layout_changed))
        relaxedStore (s.redraw_waves, 1);
    s.fft.redraw = 1;
}
}

juce::String allowedName (const juce::String& typed)
{
    // Filters first, then cuts to NAME_MAX_LENGTH, so dropped characters do not count toward the
    // length: "a/b/c" becomes "abc".
    return typed.retainCharacters (NAME_CHARACTERS).substring (0, NAME_MAX_LENGTH);
}

int32_t currentSetMask (const TSOUND_STORE& s)
{
    // Clamped so that a current_group outside 0..GROUP_COUNT-1 cannot index past the slots.
    const int g = juce::jlimit (0, GROUP_COUNT - 1, s.groups.current_group);
    int32_t mask = 0;
    for (int p = 0; p < GROUP_SIZE; ++p)
    {
        const auto& slot = s.slots[g * GROUP_SIZE + p];
        // A slot that is enabled but not in use leaves its bit at 0.
        if (slot.in_use && slot.enabled)
            mask |= 1 << p;
    }
    // Example: group 2, mode 5, positions 0 and 3 on gives 0x9 | 2<<16 | 5<<19 = 0x2A0009; the
    // mode is clamped to 0..18 before it is shifted.
    mask |= g << SET_MASK_GROUP_SHIFT;
    mask |= (juce::jlimit (0, 18, s.view.mode) & 31) << SET_MASK_MODE_SHIFT;
    return mask;
}

bool setNameIsBlank (const TSETS& sets, int set)
{
    // Ids past the end of names also count as blank, because the list may be shorter than
    // SET_COUNT.
    return ! validSet (set) || set >= sets.names.size() || sets.names[set].trim().isEmpty();
}

TSET_PRESS pressSet (TSOUND_STORE& s, int set, bool rightButton)
{
    TSET_PRESS result;
    if (! validSet (set))
        return result;

    auto& sets = s.sets;
    // Taken before current_set moves, so a second left click on the same set recalls nothing.
    result.was_current = sets.current_set == set;
    sets.current_set = set;

    if (rightButton)
    {
        // A right press only overwrites the mask; the group, the mode and the slots stay as they
        // are.
        sets.masks[set] = currentSetMask (s);
        result.stored = true;
        result.ask_name = setNameIsBlank (sets, set);
        return result;
    }

    if (result.was_current || setNameIsBlank (sets, set))
        return result;

    const int32_t mask = sets.masks[set];
    const int group = setMaskGroup (mask);
    result.previous_mode = s.view.mode;
    result.group_changed = group != s.groups.current_group;
    s.groups.select (group, true);
    // The mode is read back from the view after setMode rather than taken from the mask;
    // group_changed and mode_changed compare against the state before the recall.
    s.view.setMode (setMaskMode (mask));
    result.mode = s.view.mode;
    result.mode_changed = result.mode != result.previous_mode;

    {
        // The braces end the handover as soon as the slots are written; the refresh flags are
        // raised after it.
        THANDOVER_REBUILD switching (s.record_access);
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            auto& slot = s.slots[group * GROUP_SIZE + p];
            // Slots not in use keep their enabled flag, and the mask bit for them is ignored.
            if (! slot.in_use)
                continue;
            const uint8_t enabled = (mask >> p) & 1;
            // Only real flips are counted: old on for 0 and 1, mask on for 1 and 2, gives 0b101.
            if (slot.enabled != enabled)
                result.enabled_changed = (uint16_t) (result.enabled_changed | (1 << p));
            slot.enabled = enabled;
        }
    }

    raiseRefreshRequests (s);
    s.vu_redraw = 1;
    result.recalled = true;
    return result;
}

bool swapSets (TSOUND_STORE& s, int a, int b)
{
    if (! validSet (a) || ! validSet (b) || a == b)
        return false;
    auto& sets = s.sets;
    // Names are padded to SET_COUNT with the one-space reset name, so both indices exist before
    // the swap.
    while (sets.names.size() < SET_COUNT)
        sets.names.add (" ");
    std::swap (sets.masks[a], sets.masks[b]);
    std::swap (sets.colours[a], sets.colours[b]);
    sets.names.getReference (a).swapWith (sets.names.getReference (b));
    // b now holds what a held and becomes current.
    sets.current_set = b;
    raiseRefreshRequests (s);
    return true;
}

void applySetEdit (TSOUND_STORE& s, int set, const juce::String& typed, juce::Colour colour)
{
    if (! validSet (set))
        return;
    auto& sets = s.sets;
    while (sets.names.size() < SET_COUNT)
        sets.names.add (" ");
    sets.names.set (set, allowedName (typed));
    // The colour is forced opaque before it is stored, so 0x40FF0000 is kept as 0xFFFF0000 cast to
    // int32.
    sets.colours[set] = (int32_t) colour.withAlpha ((uint8_t) 0xff).getARGB();
}

void applyGroupEdit (TSOUND_STORE& s, int group, const juce::String& typed, juce::Colour colour)
{
    if (group < 0 || group >= GROUP_COUNT)
        return;
    auto& groups = s.groups;
    // Missing group names are filled by index: with two names present, the next one gets "C".
    while (groups.group_names.size() < GROUP_COUNT)
        groups.group_names.add (juce::String::charToString ((juce::juce_wchar) ('A' + groups.group_names.size())));
    groups.group_names.set (group, allowedName (typed));
    groups.group_colours[group] = (int32_t) colour.withAlpha ((uint8_t) 0xff).getARGB();
    // Only the toolbar flag is raised: no slot or view state changes.
    relaxedStore (s.refresh_toolbar, 1);
}
