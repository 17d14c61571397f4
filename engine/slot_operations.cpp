// The copy rules, the checked swap and the copy of a position (slot_operations.h).
#include "engine/slot_operations.h"
#include "engine/data_manager.h"
#include "engine/sound_store.h"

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

int groupOf (int id) noexcept
{
    return id / GROUP_SIZE;
}

bool holdsCopy (const TSOUND_STORE& s, int id)
{
    return s.slots[id].isCopy (id);
}

bool holdsOriginal (const TSOUND_STORE& s, int id)
{
    return s.slots[id].data.load() != nullptr && ! holdsCopy (s, id);
}

// Some position of `group` holds a copy whose original is `original`.
bool groupHoldsCopyOf (const TSOUND_STORE& s, int group, int original)
{
    for (int x = group * GROUP_SIZE; x < (group + 1) * GROUP_SIZE; ++x)
        if (holdsCopy (s, x) && findOriginalPosition (s, x) == original)
            return true;
    return false;
}

// Some position of `group` is `original`, or holds a copy whose original it is.
bool groupShowsInstance (const TSOUND_STORE& s, int group, int original)
{
    if (original >= 0 && groupOf (original) == group)
        return true;
    return original >= 0 && groupHoldsCopyOf (s, group, original);
}

// The rules for one side of a swap: x moves into the group of y.
bool sideRefused (const TSOUND_STORE& s, int x, int y)
{
    const int target = groupOf (y);
    if (holdsOriginal (s, x))
        return groupHoldsCopyOf (s, target, x);
    if (holdsCopy (s, x))
        return groupShowsInstance (s, target, findOriginalPosition (s, x));
    return false;
}

void exchangeColours (TSOUND_STORE& s, int a, int b)
{
    auto& skin = s.skin_main;
    const int first = skin.first_sound_colour_id;
    for (int fill = 0; fill < 2; ++fill)
    {
        const int idA = soundStrokeColourId (first, a) + fill;
        const int idB = soundStrokeColourId (first, b) + fill;
        const uint32_t colourA = skin.getColor (idA);
        skin.setColor (idA, skin.getColor (idB));
        skin.setColor (idB, colourA);
    }
}
}

int findOriginalPosition (const TSOUND_STORE& s, int id)
{
    if (! validId (id))
        return -1;
    auto* record = s.slots[id].data.load();
    if (record == nullptr)
        return -1;
    for (int i = 0; i < POSITION_COUNT; ++i)
        if (s.slots[i].data.load() == record && record->instance_index == i)
            return i;
    return -1;
}

juce::String swapRefusal (const TSOUND_STORE& s, int a, int b)
{
    if (! validId (a) || ! validId (b))
        return {};
    if (sideRefused (s, a, b) || sideRefused (s, b, a))
        return SWAP_REFUSAL_TEXT;
    return {};
}

void exchangePositions (TSOUND_STORE& s, int a, int b)
{
    {
        // Other instances' blocks find their positions through these records.
        THANDOVER_REBUILD moving (s.record_access);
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

    s.trace_access.clearPosition (a % GROUP_SIZE);
    s.trace_access.clearPosition (b % GROUP_SIZE);
}

TSLOT_MOVE swapPositions (TSOUND_STORE& s, int a, int b)
{
    TSLOT_MOVE result;
    if (! validId (a) || ! validId (b) || a == b)
        return result;

    result.refusal = swapRefusal (s, a, b);
    if (result.refusal.isNotEmpty())
        return result;

    exchangePositions (s, a, b);
    s.fft.analysers[a % GROUP_SIZE].clear();
    s.fft.analysers[b % GROUP_SIZE].clear();
    result.done = true;
    return result;
}

TSLOT_MOVE copyPosition (TSOUND_STORE& s, int source, int target)
{
    TSLOT_MOVE result;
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
    to.editor_shown = from.editor_shown;
    to.latency = from.latency;
    to.name = from.name;
    to.data.store (from.data.load());

    auto& skin = s.skin_main;
    const int first = skin.first_sound_colour_id;
    skin.setColor (soundStrokeColourId (first, target), skin.getColor (soundStrokeColourId (first, original)));
    skin.setColor (soundFillColourId (first, target), skin.getColor (soundFillColourId (first, original)));
}
