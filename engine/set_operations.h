// The stored sets (which positions of a group are enabled, with the group and the view mode)
// and the group names and colours: what the sets manager's clicks and drags and the set and
// group dialogs do to the store, as functions a test calls without a window.
//
// Threads: message thread. Recalling a set switches positions on and off, which other
// instances' audio threads read per block; that rewrite passes a THANDOVER_REBUILD on
// TSOUND_STORE::record_access like every position rewrite (docs/threads.md, rule 5).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct TSOUND_STORE;
struct TSETS;

// Set mask: bits 0..15 enabled positions of the group, 16..18 the group, 19..23 the view mode.
constexpr int32_t SET_MASK_POSITIONS = 0xFFFF;
constexpr int SET_MASK_GROUP_SHIFT = 16;
constexpr int SET_MASK_MODE_SHIFT = 19;
inline int setMaskGroup (int32_t mask) noexcept { return (mask >> SET_MASK_GROUP_SHIFT) & 7; }
inline int setMaskMode (int32_t mask) noexcept  { return (mask >> SET_MASK_MODE_SHIFT) & 31; }

// The mask of the current state: the positions of the current group in use and enabled,
// the group and the view mode.
int32_t currentSetMask (const TSOUND_STORE& store);

// A set without a name: empty after trimming (the reset name is one space). Such a set is
// only selected by a click, and a store into it asks for a name.
bool setNameIsBlank (const TSETS& sets, int set);

// What a press on a set did.
struct TSET_PRESS
{
    bool stored = false;           // right button: the current state went into the set
    bool ask_name = false;         // ... and the set has no name yet: open the dialog
    bool was_current = false;      // the set was the current one already
    bool recalled = false;         // left button on another named set
    bool group_changed = false;
    int previous_mode = 0;
    int mode = 0;
    bool mode_changed = false;
    uint16_t enabled_changed = 0;  // bit p: position p of the recalled group switched
};

// A press on set `set` (0..31; others change nothing): it becomes the current set; the right
// button stores the current state into it; the left button on another set with a name
// recalls it (group with clearing, view mode, enabled positions in use) and raises the
// toolbar, wave, spectrum and meter refresh requests. The set that was current already
// recalls nothing.
TSET_PRESS pressSet (TSOUND_STORE& store, int set, bool rightButton);

// A drag from set a onto set b: masks, colours and names change places, b becomes current
// and the refresh requests are raised. False (nothing changes) for a = b or ids outside 0..31.
bool swapSets (TSOUND_STORE& store, int a, int b);

// The set dialog's "Apply": the name as typed (within the name rules) and the colour, opaque.
void applySetEdit (TSOUND_STORE& store, int set, const juce::String& typed, juce::Colour colour);

// The group dialog's "Apply": the group's name as typed (within the name rules) and its
// colour, opaque; the toolbar relabels on the next frame.
void applyGroupEdit (TSOUND_STORE& store, int group, const juce::String& typed, juce::Colour colour);

// The characters a position, group or set name may hold, and how many (the name dialogs'
// input filter), and a name brought within those rules.
extern const char* const NAME_CHARACTERS;
constexpr int NAME_MAX_LENGTH = 16;
juce::String allowedName (const juce::String& typed);
