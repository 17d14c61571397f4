// Moving instances between the 128 positions: the rules that keep an instance at most once
// in each group (one original, at most one copy per other group), the swap of two positions
// and the making of a copy. One home for the toolbar's position drag, the instances manager
// and the state apply's move to a stored position.
//
// Threads: message thread (toolbar, managers) or host thread (state apply). The position
// records, instance indices and colours that other instances' audio threads read change
// inside a THANDOVER_REBUILD on TSOUND_STORE::record_access, so no block is between its
// look at the positions and its writes while they move (docs/threads.md, rule 5).
#pragma once

#include <juce_core/juce_core.h>

struct TSOUND_STORE;

// Refusal texts, sent on the help line by the callers (the toolbar at level 1).
extern const char* const SWAP_REFUSAL_TEXT;          // " A copy and original can't be in same group."
extern const char* const COPY_REFUSAL_EMPTY_SOURCE;
extern const char* const COPY_REFUSAL_TARGET_IN_USE;
extern const char* const COPY_REFUSAL_SAME_GROUP;
extern const char* const COPY_REFUSAL_ALREADY_IN_GROUP;

// What a move did: done, or refused with the text to report.
struct TSLOT_MOVE
{
    bool done = false;
    juce::String refusal;
};

// The original position of the instance that position id shows: the position whose record
// is the same and whose id is that record's instance index; -1 when there is none (no
// record, an id outside 0..127).
int findOriginalPosition (const TSOUND_STORE& store, int id);

// The refusal text when swapping positions a and b would put an instance twice into one
// group, else empty. Positions a and b take part in the scans.
juce::String swapRefusal (const TSOUND_STORE& store, int a, int b);

// The checked swap of the toolbar's position drag and of the instances manager: refused
// as swapRefusal says (nothing changes), else the two position records, the instance
// indices of the originals among them, the skin's stroke and fill colours change places;
// the traces and analysers of both positions (mod 16) are cleared. Ids outside 0..127 and
// a = b change nothing (not done, no refusal).
TSLOT_MOVE swapPositions (TSOUND_STORE& store, int a, int b);

// The unchecked exchange behind both swaps: records, instance indices (a position that
// held a copy keeps pointing at its original), trace clears and colours. The caller has
// checked its own rules; valid, distinct ids.
void exchangePositions (TSOUND_STORE& store, int a, int b);

// The instances manager's copy of the instance at `source` onto the free position `target`
// of another group (a copy of a copy copies its original). Refused, changing nothing, with
// the first text that applies; ids outside 0..127 are refused as an empty source.
TSLOT_MOVE copyPosition (TSOUND_STORE& store, int source, int target);

// The unchecked copy behind copyPosition and the state apply's restored copies: position
// `target` takes the flags, latency, name and record of `original` (so it shows the same
// instance, as a copy) and its stroke and fill colours. Valid, distinct ids.
void placeCopy (TSOUND_STORE& store, int original, int target);
