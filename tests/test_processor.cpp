// The processor on its own: position claims, the instance beyond the 128th, host values
// that are no rate or block size, the state calls and the host's track properties.
#include "engine/track_colour.h"
#include "tests/plugin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using PROCESSORS = std::vector<std::unique_ptr<TrelvikAudioProcessor>>;

// Builds count processors one after another on the calling thread. Each claims a position as it is
// constructed, so the vector's order is the claim order.
PROCESSORS makeProcessors (int count)
{
    PROCESSORS processors;
    for (int i = 0; i < count; ++i)
        processors.push_back (makeProcessor());
    return processors;
}

// Compares the whole TPRESET byte for byte, padding included, so a change to any field shows up.
bool samePreset (const TPRESET& a, const TPRESET& b)
{
    return std::memcmp (&a, &b, sizeof (TPRESET)) == 0;
}
} // namespace

TEST (ProcessorPositions, InstancesClaimPositionsInOrderAndThe129thHasNone)
{
    // Held for the whole test. Every instance here shares the store getSoundStore returns, so
    // positions and counters add up across them.
    const auto home = redirectHome (false, false);
    auto processors = makeProcessors (POSITION_COUNT);
    auto* store = getSoundStore();

    // Processor i holds position i: its claim, its record's index, and the slot's in_use and data
    // pointer all agree.
    for (int id = 0; id < POSITION_COUNT; ++id)
    {
        auto& processor = *processors[(size_t) id];
        EXPECT_EQ (processor.claimed_position, id);
        EXPECT_EQ (processor.record.instance_index, id);
        EXPECT_EQ (store->slots[id].in_use, 1);
        EXPECT_EQ (store->slots[id].data.load(), &processor.record);
    }
    EXPECT_EQ (store->max_instances_reached.load(), 0);

    // With every position taken, the 129th instance gets -1 for both claim and index and raises
    // max_instances_reached. It still counts in live_instances (129), and no slot is taken from an
    // earlier instance.
    auto extra = makeProcessor();
    EXPECT_FALSE (extra->hasPosition());
    EXPECT_EQ (extra->claimed_position, -1);
    EXPECT_EQ (extra->record.instance_index, -1);
    EXPECT_EQ (store->max_instances_reached.load(), 1);
    EXPECT_EQ (store->live_instances, POSITION_COUNT + 1);
    for (int id = 0; id < POSITION_COUNT; ++id)
        EXPECT_EQ (store->slots[id].data.load(), &processors[(size_t) id]->record) << "position " << id;
}

TEST (ProcessorPositions, AFreedPositionIsTheNextClaimed)
{
    const auto home = redirectHome (false, false);
    auto processors = makeProcessors (3);
    auto* store = getSoundStore();

    // Destroying the middle instance empties its slot and lowers the live count from 3 to 2.
    processors[1].reset();
    EXPECT_EQ (store->slots[1].in_use, 0);
    EXPECT_EQ (store->slots[1].data.load(), nullptr);
    EXPECT_EQ (store->live_instances, 2);

    // The lowest free position is reused: 1 goes to the next instance, then 3 goes to the one
    // after, because 0 and 2 are still held.
    auto next = makeProcessor();
    EXPECT_EQ (next->claimed_position, 1);
    EXPECT_EQ (store->slots[1].data.load(), &next->record);

    auto after = makeProcessor();
    EXPECT_EQ (after->claimed_position, 3);
}

TEST (ProcessorPositions, DestroyingEveryInstanceFreesEveryPosition)
{
    const auto home = redirectHome (false, false);
    auto processors = makeProcessors (5);
    auto* store = getSoundStore();
    // Destroys all five instances at once through the vector.
    processors.clear();

    EXPECT_EQ (store->live_instances, 0);
    for (int id = 0; id < 5; ++id)
    {
        EXPECT_EQ (store->slots[id].in_use, 0) << "position " << id;
        EXPECT_EQ (store->slots[id].data.load(), nullptr) << "position " << id;
    }
}

TEST (ClaimThreads, ProcessorsBuiltAndDestroyedOnSeveralThreadsClaimDistinctPositions)
{
    const auto home = redirectHome (false, false);
    auto* store = getSoundStore();
    constexpr int threadCount = 6;
    // 6 threads of 25 outnumber the 128 positions by 22, so the threads race both for free
    // positions and for the overflow flag.
    constexpr int perThread = 25;   // 150 in all: 128 positions, then 22 without one

    // Three rounds show that destruction on other threads leaves the slots and counters ready for
    // the next round's claims.
    for (int round = 0; round < 3; ++round)
    {
        std::vector<PROCESSORS> built ((size_t) threadCount);
        {
            std::vector<std::thread> threads;
            for (int t = 0; t < threadCount; ++t)
                threads.emplace_back ([&built, t] { built[(size_t) t] = makeProcessors (perThread); });
            for (auto& thread : threads)
                thread.join();
        }

        EXPECT_EQ (store->live_instances, threadCount * perThread);
        EXPECT_EQ (store->max_instances_reached.load(), 1);
        // Counts the holders of each position. A position claimed twice, or never, gives a count
        // other than 1.
        std::vector<int> owners (POSITION_COUNT, 0);
        int withoutPosition = 0;
        for (auto& list : built)
            for (auto& p : list)
            {
                if (p->claimed_position < 0)
                {
                    ++withoutPosition;
                    continue;
                }
                owners[(size_t) p->claimed_position] += 1;
                // Each claim must be matched by its slot pointing at that same processor's record.
                EXPECT_EQ (store->slots[p->claimed_position].data.load(), &p->record);
            }
        EXPECT_EQ (withoutPosition, threadCount * perThread - POSITION_COUNT);
        for (int id = 0; id < POSITION_COUNT; ++id)
            ASSERT_EQ (owners[(size_t) id], 1) << "position " << id << ", round " << round;

        {
            std::vector<std::thread> threads;
            // Each thread destroys one list, so destruction also runs concurrently. Afterwards the
            // live count and the overflow flag must both be back at 0.
            for (auto& list : built)
                threads.emplace_back ([&list] { list.clear(); });
            for (auto& thread : threads)
                thread.join();
        }
        EXPECT_EQ (store->live_instances, 0);
        EXPECT_EQ (store->max_instances_reached.load(), 0);
        for (int id = 0; id < POSITION_COUNT; ++id)
            ASSERT_EQ (store->slots[id].in_use, 0) << "position " << id << ", round " << round;
    }
}

TEST (ProcessorPositions, WithTooManyInstancesOnlyThoseWithPositionsAnswerStateCalls)
{
    const auto home = redirectHome (false, false);
    auto processors = makeProcessors (POSITION_COUNT);
    auto extra = makeProcessor();
    ASSERT_EQ (getSoundStore()->max_instances_reached.load(), 1);

    for (auto& processor : processors)
        EXPECT_EQ (saveState (*processor).getSize(), (size_t) PRESET_SIZE);

    // A host block handed to the instance without a position stays as it was.
    juce::MemoryBlock untouched ("host data", 9);
    extra->getStateInformation (untouched);
    EXPECT_EQ (untouched, juce::MemoryBlock ("host data", 9));

    // A valid block sent to it changes neither it nor the positions others hold.
    auto block = saveState (*processors[5]);
    // A tempo of 99 makes the block differ from the extra instance's preset, so an accepted
    // restore would show.
    reinterpret_cast<TPRESET*> (block.getData())->view.tempo = 99.0;
    const TPRESET before = extra->record.preset;
    extra->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (samePreset (extra->record.preset, before));
    for (int id = 0; id < POSITION_COUNT; ++id)
        EXPECT_EQ (getSoundStore()->slots[id].data.load(), &processors[(size_t) id]->record) << "position " << id;

    // Once the count is back at 128 the instance still holds no position, so it still
    // answers nothing.
    processors[7].reset();
    EXPECT_EQ (getSoundStore()->max_instances_reached.load(), 0);
    EXPECT_TRUE (saveState (*extra).isEmpty());
}

TEST (ProcessorPrepare, ValuesThatAreNoRateOrBlockSizeKeepTheOldOnes)
{
    const auto home = redirectHome (false, false);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct TCASE { double rate; int block; double expected_rate; int expected_block; };
    // Rate and block are judged separately. A rate that is zero, negative, NaN or infinite keeps
    // 48000, and a block of zero or less keeps 512. The other value of the pair is still taken:
    // NaN with 256 gives 48000 and 256.
    const TCASE cases[] = {
        { 0.0,      0,   48000.0, 512 },
        { -44100.0, -64, 48000.0, 512 },
        { nan,      256, 48000.0, 256 },
        { inf,      512, 48000.0, 512 },
        { -inf,     512, 48000.0, 512 },
        { 96000.0,  0,   96000.0, 512 },
        { 96000.0,  -1,  96000.0, 512 },
    };

    for (const auto& c : cases)
    {
        auto processor = makePreparedProcessor (48000.0, 512);
        auto* store = getSoundStore();
        ASSERT_EQ (store->sample_rate, 48000.0);
        // Remembered so a case whose rate is refused can check that rate_factor, derived from the
        // rate, did not move.
        const double factor = store->rate_factor;

        processor->prepareToPlay (c.rate, c.block);

        const auto label = "rate " + std::to_string (c.rate) + ", block " + std::to_string (c.block);
        EXPECT_EQ (store->sample_rate, c.expected_rate) << label;
        EXPECT_EQ (processor->record.block_size, c.expected_block) << label;
        // block_size_x4 follows the block actually kept, for example 4 × 512 = 2048 when the new
        // block is refused.
        EXPECT_EQ (processor->record.block_size_x4, 4 * c.expected_block) << label;
        EXPECT_EQ (store->host_block_size, c.expected_block) << label;
        EXPECT_TRUE (std::isfinite (store->rate_factor) && store->rate_factor > 0.0) << label;
        if (c.expected_rate == 48000.0)
        {
            EXPECT_EQ (store->rate_factor, factor) << label;
        }
        // A refused block size is never treated as an oversized one.
        EXPECT_EQ (processor->record.block_too_large, 0) << label;
    }
}

TEST (ProcessorPrepare, AnOversizedBlockKeepsTheRateAndRaisesTheWarning)
{
    const auto home = redirectHome (false, false);
    auto processor = makePreparedProcessor (44100.0, 512);
    auto* store = getSoundStore();

    // 8192 is refused as too large, and the rate that came with it is held back as well: the rate
    // stays at 44100, the block at 512, and the warning records 8192.
    processor->prepareToPlay (96000.0, 8192);
    EXPECT_EQ (store->sample_rate, 44100.0);
    EXPECT_EQ (processor->record.block_too_large, 1);
    EXPECT_EQ (processor->record.oversized_block_size, 8192);
    EXPECT_EQ (processor->record.block_size, 512);

    // A block of 4096 is accepted; it brings in its rate and clears the warning.
    processor->prepareToPlay (96000.0, 4096);
    EXPECT_EQ (store->sample_rate, 96000.0);
    EXPECT_EQ (processor->record.block_too_large, 0);
    EXPECT_EQ (processor->record.block_size, 4096);
}

TEST (CaptureLargeBlocks, PrepareWithoutABlockSizeKeepsTheHostBlockAndTheWarning)
{
    const auto home = redirectHome (false, false);
    auto processor = makePreparedProcessor (44100.0, 256);
    auto* store = getSoundStore();

    // Another instance's host reported 2048; a prepare without a block size changes nothing.
    store->host_block_size = 2048;
    // Block 0 leaves both host_block_size (2048) and this instance's 256 alone, yet the new rate
    // of 48000 is still taken.
    processor->prepareToPlay (48000.0, 0);
    EXPECT_EQ (store->host_block_size, 2048);
    EXPECT_EQ (processor->record.block_size, 256);
    EXPECT_EQ (store->sample_rate, 48000.0);

    // A pending oversize warning stays, and so does the rate it held back.
    processor->prepareToPlay (48000.0, 8192);
    // As the loop's checks show, the oversized prepare also set host_block_size to 8192.
    ASSERT_EQ (processor->record.block_too_large, 1);
    for (int block : { 0, -1 })
    {
        // While the warning is pending, a prepare without a block size keeps the warning, keeps
        // host_block_size and oversized_block_size at 8192, and does not take the new rate of
        // 96000.
        processor->prepareToPlay (96000.0, block);
        EXPECT_EQ (store->host_block_size, 8192) << block;
        EXPECT_EQ (processor->record.block_too_large, 1) << block;
        EXPECT_EQ (processor->record.oversized_block_size, 8192) << block;
        EXPECT_EQ (store->sample_rate, 48000.0) << block;
    }
}

TEST (ProcessorState, SavingReplacesWhateverTheHostBlockHeld)
{
    const auto home = redirectHome (false, false);
    auto processor = makePreparedProcessor();
    // Whatever the block's prior size, the save leaves exactly PRESET_SIZE bytes: it grows the
    // empty and 10-byte blocks and shrinks the 20000-byte one.
    for (const size_t prefill : { (size_t) 0, (size_t) 10, (size_t) PRESET_SIZE, (size_t) 20000 })
    {
        juce::MemoryBlock block (prefill, false);
        if (prefill > 0)
            block.fillWith (0xAB);
        processor->getStateInformation (block);
        EXPECT_EQ (block.getSize(), (size_t) PRESET_SIZE) << "prefilled " << prefill;
    }
}

TEST (ProcessorTrackColour, DisplayColourFollowsTheHostsByteOrder)
{
    using HOST = juce::PluginHostType;
    struct TCASE { HOST::HostType host; uint32_t delivered; uint32_t display; };
    // Every result has alpha 0xFF. For the first host type the colour sits in the top three bytes
    // and moves down one byte, dropping the low byte (0x11223344 gives 0xFF112233). For the
    // second, red and blue swap and the top byte is ignored (0xAA0000FF gives 0xFFFF0000). The
    // rest keep the low three bytes as delivered.
    const TCASE cases[] = {
        { HOST::BitwigStudio, 0x11223344u, 0xFF112233u },   // red, green, blue in the top bytes
        { HOST::BitwigStudio, 0xFFFFFF00u, 0xFFFFFFFFu },
        { HOST::FruityLoops,  0x00112233u, 0xFF332211u },   // red and blue swapped
        { HOST::FruityLoops,  0xAA0000FFu, 0xFFFF0000u },
        { HOST::UnknownHost,  0x00112233u, 0xFF112233u },   // alpha forced
        { HOST::Reaper,       0x80112233u, 0xFF112233u },
        { HOST::SteinbergCubase10, 0xFF445566u, 0xFF445566u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (displayTrackColour (c.delivered, c.host), c.display)
            << "host " << (int) c.host << ", colour " << std::hex << c.delivered;
}

TEST (ProcessorTrackProperties, ColourZeroLeavesTheColoursAndADeliveredOneIsTaken)
{
    const auto home = redirectHome (false, false);
    auto processor = makePreparedProcessor();
    auto* store = getSoundStore();
    const int id = processor->claimed_position;
    // Colours from the host are only taken while this option is on.
    store->use_daw_colours = 1;

    const auto stroke = store->skin_main.stroke[id];
    const auto fill = store->skin_main.fill[id];
    const auto trackColour = store->slots[id].track_colour;
    // juce::Colour() is zero in every channel, and such a colour changes neither the stroke, the
    // fill, nor the slot's track colour.
    processor->updateTrackProperties ({ {}, juce::Colour() });
    EXPECT_EQ (store->skin_main.stroke[id], stroke);
    EXPECT_EQ (store->skin_main.fill[id], fill);
    EXPECT_EQ (store->slots[id].track_colour, trackColour);

    const uint32_t delivered = 0xFF2080C0u;
    processor->updateTrackProperties ({ {}, juce::Colour (delivered) });
    // The expected value goes through the same conversion with the host_type the processor
    // detected, so the check holds whatever that type is.
    const uint32_t display = displayTrackColour (delivered, processor->host_type);
    EXPECT_EQ ((uint32_t) store->slots[id].track_colour, display);
    // A delivered colour becomes both the slot's track colour and its stroke.
    EXPECT_EQ (store->skin_main.stroke[id], display);
}

TEST (ProcessorTrackProperties, ANameWithDawTextOffChangesOnlyTheTrackName)
{
    const auto home = redirectHome (false, false);
    auto processor = makePreparedProcessor();
    auto* store = getSoundStore();
    const int id = processor->claimed_position;
    auto& slot = store->slots[id];

    // With host text off, the name lands in track_name only; the slot's shown name and the preset
    // stay as they were.
    store->use_daw_text = 0;
    const auto name = slot.name;
    const TPRESET before = processor->record.preset;
    processor->updateTrackProperties ({ "Kick", juce::Colour() });
    EXPECT_EQ (slot.track_name, "Kick");
    EXPECT_EQ (slot.name, name);
    EXPECT_TRUE (samePreset (processor->record.preset, before));

    store->use_daw_text = 1;
    // With host text on, the same call also renames the slot.
    processor->updateTrackProperties ({ "Snare", juce::Colour() });
    EXPECT_EQ (slot.track_name, "Snare");
    EXPECT_EQ (slot.name, "Snare");
}
