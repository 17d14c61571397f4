// The copy rules, the checked swap, copies, packs and their undo (slot_operations.h).
#include "engine/slot_operations.h"
#include "engine/data_manager.h"
#include "engine/sound_store.h"

// Each text is returned in TSLOT_MOVE::refusal as a juce::String; the callers decide where it is
// shown.
const char* const SWAP_REFUSAL_TEXT = " A copy and original can't be in same group.";
const char* const COPY_REFUSAL_EMPTY_SOURCE = " ! Source is empty, please select valid original for a copy. ! ";
const char* const COPY_REFUSAL_TARGET_IN_USE = " ! Taget is an existing real instance, please select empty target for a copy. ! ";
const char* const COPY_REFUSAL_SAME_GROUP = " ! Copy can only be in a different target group ! ";
const char* const COPY_REFUSAL_ALREADY_IN_GROUP = " ! There is already a copy of this instance in group ! ";

namespace
{
bool validId (int id) noexcept
{
    return id >= 0 && id < POSITION_COUNT;
}

// Integer division: if GROUP_SIZE is 16, id 37 is in group 2 and shares it with ids 32..47.
int groupOf (int id) noexcept
{
    return id / GROUP_SIZE;
}

bool holdsCopy (const TSOUND_STORE& s, int id)
{
    return s.slots[id].isCopy (id);
}

// An original is a position with a record that is not a copy at its own id; a free position is
// neither an original nor a copy.
bool holdsOriginal (const TSOUND_STORE& s, int id)
{
    return s.slots[id].data.load() != nullptr && ! holdsCopy (s, id);
}

// Some position of `group` holds a copy whose original is `original`.
bool groupHoldsCopyOf (const TSOUND_STORE& s, int group, int original)
{
    // Covers exactly the GROUP_SIZE positions of the group, from group * GROUP_SIZE up to the next
    // group's first id.
    for (int x = group * GROUP_SIZE; x < (group + 1) * GROUP_SIZE; ++x)
        if (holdsCopy (s, x) && findOriginalPosition (s, x) == original)
            return true;
    return false;
}

// Some position of `group` is `original`, or holds a copy whose original it is.
bool groupShowsInstance (const TSOUND_STORE& s, int group, int original)
{
    // A negative original, a copy whose original was lost, never matches, so such a copy can go
    // anywhere.
    if (original >= 0 && groupOf (original) == group)
        return true;
    return original >= 0 && groupHoldsCopyOf (s, group, original);
}

// The rules for one side of a swap: x moves into the group of y.
bool sideRefused (const TSOUND_STORE& s, int x, int y)
{
    // The scans run on the positions before the swap, so the partner counts. With an original at 3
    // in group 0 and its copy at 20 in group 1, swapping 3 and 20 is refused, because group 1
    // already holds a copy of 3.
    const int target = groupOf (y);
    if (holdsOriginal (s, x))
        return groupHoldsCopyOf (s, target, x);
    if (holdsCopy (s, x))
        return groupShowsInstance (s, target, findOriginalPosition (s, x));
    // A free position can move into any group.
    return false;
}

void exchangeColours (TSOUND_STORE& s, int a, int b)
{
    auto& skin = s.skin_main;
    const int first = skin.first_sound_colour_id;
    for (int fill = 0; fill < 2; ++fill)
    {
        // Pass 0 swaps the stroke ids and pass 1 the fill ids, one above. With first id 66 and a =
        // 2, these are ids 70 and 71.
        const int idA = soundStrokeColourId (first, a) + fill;
        const int idB = soundStrokeColourId (first, b) + fill;
        const uint32_t colourA = skin.getColor (idA);
        skin.setColor (idA, skin.getColor (idB));
        skin.setColor (idB, colourA);
    }
}

// The exchange with the analysers of both positions cleared: every move of a position.
void moveAndClear (TSOUND_STORE& s, int a, int b)
{
    exchangePositions (s, a, b);
    // The analysers are indexed by position within the group, so positions 3 and 19 share analyser
    // 3.
    s.fft.analysers[a % GROUP_SIZE].clear();
    s.fft.analysers[b % GROUP_SIZE].clear();
}
}

int findOriginalPosition (const TSOUND_STORE& s, int id)
{
    if (! validId (id))
        return -1;
    auto* record = s.slots[id].data.load();
    if (record == nullptr)
        return -1;
    // The original is the position whose id matches the record's instance_index. If that position
    // no longer shows the record, every copy of it answers -1.
    for (int i = 0; i < POSITION_COUNT; ++i)
        if (s.slots[i].data.load() == record && record->instance_index == i)
            return i;
    return -1;
}

TINSTANCE_REF instanceAt (const TSOUND_STORE& s, int id)
{
    if (! validId (id))
        return {};
    const auto* record = s.slots[id].data.load();
    return record != nullptr ? TINSTANCE_REF { record, record->serial } : TINSTANCE_REF {};
}

int findInstance (const TSOUND_STORE& s, const TINSTANCE_REF& instance, int asked)
{
    if (instance.record == nullptr)
        return -1;
    auto shows = [&s, &instance] (int id) { return s.slots[id].data.load() == instance.record; };

    // A record is alive while a position shows it; only then is its serial read.
    int original = -1;
    bool shown = false;
    for (int i = 0; i < POSITION_COUNT; ++i)
    {
        if (! shows (i))
            continue;
        shown = true;
        if (instance.record->instance_index == i)
            original = i;
    }
    if (! shown || instance.record->serial != instance.serial)
        return -1;
    // The asked position wins while it still shows the record. Otherwise the answer is the
    // original, or -1 when only copies remain.
    if (validId (asked) && shows (asked))
        return asked;
    return original;
}

juce::String swapRefusal (const TSOUND_STORE& s, int a, int b)
{
    if (! validId (a) || ! validId (b))
        return {};
    // Both directions are checked, since each side moves into the other's group.
    if (sideRefused (s, a, b) || sideRefused (s, b, a))
        return SWAP_REFUSAL_TEXT;
    return {};
}

void exchangePositions (TSOUND_STORE& s, int a, int b)
{
    {
        // Other instances' blocks find their positions through these records.
        THANDOVER_REBUILD moving (s.record_access);
        // These flags are taken before the swap because holdsCopy depends on the position id.
        // After the swap, the moved copies would no longer read as copies.
        const bool aHeldCopy = holdsCopy (s, a);
        const bool bHeldCopy = holdsCopy (s, b);

        s.slots[a].swapWith (s.slots[b]);

        // Copies keep pointing at their original.
        if (auto* atB = s.slots[b].data.load(); atB != nullptr && ! aHeldCopy)
            atB->instance_index = b;
        if (auto* atA = s.slots[a].data.load(); atA != nullptr && ! bHeldCopy)
            atA->instance_index = a;

        exchangeColours (s, a, b);
    }

    // The traces are cleared after the rebuild scope has closed.
    s.trace_access.clearPosition (a % GROUP_SIZE);
    s.trace_access.clearPosition (b % GROUP_SIZE);
}

TSLOT_MOVE swapPositions (TSOUND_STORE& s, int a, int b)
{
    TSLOT_MOVE result;
    // Invalid ids and a equal to b give neither done nor a refusal.
    if (! validId (a) || ! validId (b) || a == b)
        return result;

    result.refusal = swapRefusal (s, a, b);
    if (result.refusal.isNotEmpty())
        return result;

    moveAndClear (s, a, b);
    result.done = true;
    return result;
}

TSLOT_MOVE copyPosition (TSOUND_STORE& s, int source, int target)
{
    TSLOT_MOVE result;
    // An invalid target is also reported as an empty source, because the validity checks come
    // first.
    if (! validId (source) || ! validId (target) || ! s.slots[source].in_use)
    {
        result.refusal = COPY_REFUSAL_EMPTY_SOURCE;
        return result;
    }

    // A copy of a copy copies its original.
    const int original = holdsCopy (s, source) ? findOriginalPosition (s, source) : source;
    if (original < 0)
        result.refusal = COPY_REFUSAL_EMPTY_SOURCE;
    else if (s.slots[target].in_use)
        result.refusal = COPY_REFUSAL_TARGET_IN_USE;
    else if (groupOf (source) == groupOf (target))
        result.refusal = COPY_REFUSAL_SAME_GROUP;
    else if (groupShowsInstance (s, groupOf (target), original))
        result.refusal = COPY_REFUSAL_ALREADY_IN_GROUP;
    if (result.refusal.isNotEmpty())
        return result;

    placeCopy (s, original, target);
    result.done = true;
    return result;
}

void placeCopy (TSOUND_STORE& s, int original, int target)
{
    THANDOVER_REBUILD moving (s.record_access);
    const auto& from = s.slots[original];
    auto& to = s.slots[target];
    to.in_use = from.in_use;
    to.enabled = from.enabled;
    to.invert = from.invert;
    // Open editors are counted on originals only: a copy never keeps the recording going.
    to.editor_shown = 0;
    to.latency = from.latency;
    to.name = from.name;
    // The target shares the original's record, and the record's instance_index still names the
    // original. That is what makes the target read as a copy.
    to.data.store (from.data.load());

    auto& skin = s.skin_main;
    const int first = skin.first_sound_colour_id;
    skin.setColor (soundStrokeColourId (first, target), skin.getColor (soundStrokeColourId (first, original)));
    skin.setColor (soundFillColourId (first, target), skin.getColor (soundFillColourId (first, original)));
}

// ---- copies, packs and their undo ----------------------------------------------------------

bool deleteCopy (TSOUND_STORE& s, int id)
{
    if (! validId (id) || ! holdsCopy (s, id))
        return false;
    THANDOVER_REBUILD moving (s.record_access);
    s.slots[id].reset();
    return true;
}

juce::Array<int> clearCopies (TSOUND_STORE& s)
{
    juce::Array<int> cleared;
    THANDOVER_REBUILD moving (s.record_access);
    for (int id = 0; id < POSITION_COUNT; ++id)
        if (holdsCopy (s, id))
        {
            s.slots[id].reset();
            cleared.add (id);
        }
    return cleared;
}

// With no position in use this answers true. Positions 0, 1 and 3 in use give true; positions 0, 1
// and 2 give false.
bool hasGaps (const TSOUND_STORE& s)
{
    int highest = -1;
    for (int id = 0; id < POSITION_COUNT; ++id)
        if (s.slots[id].in_use)
            highest = id;
    if (highest < 0)
        return true;
    for (int id = 0; id < highest; ++id)
        if (! s.slots[id].in_use)
            return true;
    return false;
}

void backupForPack (TSOUND_STORE& s)
{
    for (int id = 0; id < POSITION_COUNT; ++id)
    {
        s.slot_backup[id] = s.slots[id];
        // Copy status is stored apart from the records, because it depends on the position and on
        // instance_index, and a pack changes both.
        s.slot_backup_is_copy[id] = holdsCopy (s, id);
    }
    s.skin_backup = s.skin_main;
    // undoPack is refused from here on unless this flag is raised.
    s.groups.pack_undo_available = 1;
}

void dropPackBackup (TSOUND_STORE& s) noexcept
{
    s.groups.pack_undo_available = 0;
}

juce::Array<TPACK_MOVE> packGroups (TSOUND_STORE& s)
{
    juce::Array<TPACK_MOVE> moves;
    // For each free d, the next position in use inside d's group moves down into d. Position k
    // becomes free and is met again later. With positions 0, 2 and 5 in use, d = 1 takes 2 and
    // then d = 2 takes 5.
    for (int d = 0; d < POSITION_COUNT; ++d)
    {
        if (s.slots[d].in_use)
            continue;
        const int last = groupOf (d) * GROUP_SIZE + GROUP_SIZE - 1;
        for (int k = d + 1; k <= last; ++k)
            if (s.slots[k].in_use)
            {
                moveAndClear (s, d, k);
                moves.add ({ k, d, d });
                break;
            }
    }
    return moves;
}

namespace
{
// The instance a position shows: the position itself for an original, its original's
// position for a copy (-1 when the copy has lost it).
int soundOf (const TSOUND_STORE& s, int x)
{
    return holdsCopy (s, x) ? findOriginalPosition (s, x) : x;
}
}

juce::Array<TPACK_MOVE> packAll (TSOUND_STORE& s)
{
    juce::Array<TPACK_MOVE> moves;
    for (int d = 0; d < POSITION_COUNT; ++d)
    {
        if (s.slots[d].in_use)
            continue;

        // The search for the next position in use ignores group borders.
        int k = d + 1;
        while (k < POSITION_COUNT && ! s.slots[k].in_use)
            ++k;
        if (k >= POSITION_COUNT)
            break;   // nothing in use beyond d: nothing more to move anywhere

        // Does group(d) already show the instance at k, below d?
        const int sound = soundOf (s, k);
        // Only the positions below d in d's own group are compared. A lost copy, with sound below
        // 0, never counts as a duplicate.
        const int first = groupOf (d) * GROUP_SIZE;
        int duplicate = -1;
        for (int j = first; j < d && duplicate < 0; ++j)
            if (s.slots[j].in_use && soundOf (s, j) == sound && sound >= 0)
                duplicate = j;

        if (duplicate < 0)
        {
            moveAndClear (s, d, k);
            moves.add ({ k, d, d });
            continue;
        }

        {
            THANDOVER_REBUILD moving (s.record_access);
            // When the arriving k is a copy, it is simply deleted.
            if (! holdsCopy (s, k))
            {
                // The original arrives where its copy already is: the copy becomes the
                // original, with the original's open editor.
                auto* record = s.slots[k].data.load();
                // d's group shows this original once already, as a copy. That copy takes over the
                // instance by pointing instance_index at itself, then k is emptied.
                for (int j = first; j < d; ++j)
                    if (holdsCopy (s, j) && s.slots[j].data.load() == record)
                    {
                        record->instance_index = j;
                        s.slots[j].editor_shown = s.slots[k].editor_shown;
                        break;
                    }
            }
            s.slots[k].reset();
        }
        s.trace_access.clearPosition (k % GROUP_SIZE);
        s.fft.analysers[k % GROUP_SIZE].clear();
        // Here from is k, to is -1 and flash is d - 1. A duplicate needs some j below d, so d is
        // at least 1 and d - 1 is at least 0.
        moves.add ({ k, -1, d - 1 });
        // The position at k was emptied rather than moved. The loop's increment brings d back, and
        // d is still free, so the next instance in use is tried there.
        --d;   // position d is examined again
    }
    return moves;
}

bool undoPack (TSOUND_STORE& s)
{
    if (! s.groups.pack_undo_available)
        return false;

    // This is a linear scan over all positions, run for each record, on both the live table and
    // the backup.
    auto inSlots = [] (const TSLOT* slots, const DATA_MANAGER* record)
    {
        for (int i = 0; i < POSITION_COUNT; ++i)
            if (slots[i].data.load() == record)
                return true;
        return false;
    };
    for (int id = 0; id < POSITION_COUNT; ++id)
    {
        auto* backedUp = s.slot_backup[id].data.load();
        auto* current = s.slots[id].data.load();
        // Undo only goes ahead when both tables hold the same set of records. A processor
        // destroyed or created since the pack refuses it.
        if ((backedUp != nullptr && ! inSlots (s.slots, backedUp))
            || (current != nullptr && ! inSlots (s.slot_backup, current)))
        {
            dropPackBackup (s);
            return false;
        }
    }

    {
        THANDOVER_REBUILD moving (s.record_access);

        // Which instances have an editor showing now, by record.
        juce::Array<const DATA_MANAGER*> shown;
        // This records which instances have an editor open, taken from the originals before the
        // backup overwrites their editor_shown.
        for (int id = 0; id < POSITION_COUNT; ++id)
            if (s.slots[id].editor_shown && ! holdsCopy (s, id))
                if (auto* record = s.slots[id].data.load())
                    shown.add (record);

        for (int id = 0; id < POSITION_COUNT; ++id)
            s.slots[id] = s.slot_backup[id];
        // The instance indices come from the stored copy flags, because the restored records do
        // not yet point at their old positions.
        for (int id = 0; id < POSITION_COUNT; ++id)
            if (auto* record = s.slots[id].data.load(); record != nullptr && ! s.slot_backup_is_copy[id])
                record->instance_index = id;
        for (int id = 0; id < POSITION_COUNT; ++id)
        {
            auto* record = s.slots[id].data.load();
            // An editor counts as shown only on the original of an instance that had one open
            // before the undo. Copies are always 0.
            s.slots[id].editor_shown = record != nullptr && ! holdsCopy (s, id) && shown.contains (record) ? 1 : 0;
        }
        s.skin_main = s.skin_backup;
    }

    dropPackBackup (s);
    // The editor flags were just rewritten, so the open editors are counted again after the backup
    // is dropped.
    s.editor_tracker.countOpen();
    return true;
}
