// Moving instances between the 128 positions: the rules that keep an instance at most once
// in each group (one original, at most one copy per other group), the swap of two positions,
// the making and deleting of copies, the packs that close gaps with their one-step undo.
// One home for the toolbar's position drag, the instances manager and the state apply's
// move to a stored position.
//
// Threads: message thread (toolbar, managers) or host thread (state apply). The position
// records, instance indices and colours that other instances' audio threads read change
// inside a THANDOVER_REBUILD on TSOUND_STORE::record_access, so no block is between its
// look at the positions and its writes while they move (docs/threads.md, rule 5).
#pragma once

#include <juce_core/juce_core.h>

struct TSOUND_STORE;
struct DATA_MANAGER;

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

// An instance as a question about one of its positions found it: its record and the serial
// the record had then (DATA_MANAGER::serial). Only compared, never followed, until a
// position shows the record again: by then the record may be gone or serve another instance.
struct TINSTANCE_REF
{
    const DATA_MANAGER* record = nullptr;
    uint64_t serial = 0;
};

// The instance position id shows; empty for a free position and an id outside 0..127.
TINSTANCE_REF instanceAt (const TSOUND_STORE& store, int id);

// Where an answer about position `asked` goes now that it has come: `asked` while it still
// shows the instance, else the instance's original position wherever a restore or a move
// put it; -1 when the instance is gone (its processor destroyed, maybe another built in
// its memory) or there was none.
int findInstance (const TSOUND_STORE& store, const TINSTANCE_REF& instance, int asked);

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

// ---- copies, packs and their undo (the instances manager) ---------------------------------

// Deletes the copy at `id` (TSLOT::reset); an original, a free position or an id outside
// 0..127 changes nothing (false).
bool deleteCopy (TSOUND_STORE& store, int id);

// Deletes every copy, by increasing id; the ids that held one.
juce::Array<int> clearCopies (TSOUND_STORE& store);

// A free position lies below the highest position in use, or no position is in use.
bool hasGaps (const TSOUND_STORE& store);

// One step of a pack: the instance at `from` moved to the free position `to`, or, with `to`
// -1, a second appearance of an instance in one group was removed from `from`. `flash` is
// the position whose cell shows the step.
struct TPACK_MOVE
{
    int from = -1;
    int to = -1;
    int flash = -1;
};

// Takes the undo backup of a pack: every position record, the skin, which positions held
// copies; raises TGROUPS::pack_undo_available.
void backupForPack (TSOUND_STORE& store);

// Closes the gaps inside every group, keeping the order. Each move goes onto a free position
// of the same group, so no copy rule applies (a copy moving inside its group stays where the
// rules put it) and a pack never meets a refusal.
juce::Array<TPACK_MOVE> packGroups (TSOUND_STORE& store);

// Moves every position in use towards position 0 across the group borders, group "A" first;
// an instance that would show twice in a group keeps its first appearance there (a copy
// that arrives is deleted; an original that arrives hands its place to its copy there).
juce::Array<TPACK_MOVE> packAll (TSOUND_STORE& store);

// Puts back the position records, skin and instance indices of the last backup. Refused
// (false, and the backup is dropped) when no backup exists or the instances changed since:
// a record in the backup that no position holds any more (its processor is gone) or a
// record that holds a position but is not in the backup (a new instance). Which positions
// have an editor showing is kept as it is now (a copy never counts), so an editor closed
// after the pack does not keep the instances recording.
bool undoPack (TSOUND_STORE& store);

// The backup no longer matches the instances: creating or destroying a processor drops it,
// and so does a state restore, which may move, place and rename instances.
void dropPackBackup (TSOUND_STORE& store) noexcept;
