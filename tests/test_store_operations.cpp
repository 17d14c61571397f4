// Store operations: group and view selection, sets and colour resets, latency and names
// through originals and copies, open-editor counts, flash, preset guard, tempo.
#include <gtest/gtest.h>

#include "engine/sound_store.h"
#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "tests/fixture.h"

#include <cmath>

namespace
{
    // getSoundStore returns one shared store; the last test shows that a second call neither
    // creates nor reinitialises it.
    struct StoreFixture : ::testing::Test
    {
        TTEST_HOME home = redirectHome (false, false);
        TSOUND_STORE& s = *getSoundStore();
    };

    // Places a record at an original position and at copies of it.
    void place (TSOUND_STORE& s, DATA_MANAGER& record, int original, std::initializer_list<int> copies)
    {
        // Only the original's index goes into the record. Copies share the same record pointer and
        // are marked in use, but none are enabled.
        record.instance_index = original;
        s.slots[original].data = &record;
        s.slots[original].in_use = 1;
        for (int id : copies)
        {
            s.slots[id].data = &record;
            s.slots[id].in_use = 1;
        }
    }
}

TEST_F (StoreFixture, StoreSetModeTable)
{
    struct Case { int mode; int expected; const char* label; int selected; };
    // Modes are clamped to 0..18: -5 becomes sum, and 40 becomes 18. Modes above 2 select sound
    // (mode - 3), so 3 gives sound 0 and 18 gives sound 15.
    const Case cases[] = {
        { -5, 0, "sum", 0 },
        { 1, 1, "layers", 0 },
        { 2, 2, "stack", 0 },
        { 3, 3, "sound 0", 0 },
        { 40, 18, "sound 15", 15 },
    };
    for (auto& c : cases)
    {
        s.view.setMode (c.mode);
        EXPECT_EQ (s.view.mode, c.expected) << c.mode;
        EXPECT_EQ (s.view.label, juce::String (c.label)) << c.mode;
        EXPECT_EQ (s.view.is_sum, c.expected == 0);
        EXPECT_EQ (s.view.is_stack, c.expected == 2);
        EXPECT_EQ (s.view.is_sound, c.expected > 2);
        // The selected position is checked only for sound modes.
        if (c.expected > 2)
            EXPECT_EQ (s.view.selected_position, c.selected);
    }
}

TEST_F (StoreFixture, StoreViewLabelIsGlobalUntilTheFirstSetMode)
{
    EXPECT_EQ (s.view.label, "global");
    s.view.layout_changed = 0;
    s.view.setMode (2);
    // Any setMode raises layout_changed, which the test cleared first.
    EXPECT_EQ (s.view.layout_changed, 1);
}

TEST_F (StoreFixture, StoreSelectInstanceChangesGroupAndClearsTraces)
{
    s.traces[0][0][10] = 1.0f;
    s.traces[5][2][10] = 1.0f;
    s.refresh_toolbar = 0;
    // Position 37 is group 37 / 16 = 2, sound 37 % 16 = 5, so the mode is 3 + 5 = 8. A group
    // change clears the traces of every position, including [0] and [5].
    s.selectInstance (37);
    EXPECT_EQ (s.groups.current_group, 2);
    EXPECT_EQ (s.view.mode, 8);
    EXPECT_EQ (s.view.label, "sound 5");
    EXPECT_EQ (s.refresh_toolbar, 1);
    EXPECT_EQ (s.traces[0][0][10], 0.0f);
    EXPECT_EQ (s.traces[5][2][10], 0.0f);
}

TEST_F (StoreFixture, StoreSelectSameGroupClearsNothingButDisablesUnused)
{
    s.traces[1][0][10] = 0.5f;
    s.slots[3].enabled = 1;   // not in use
    s.slots[4].enabled = 1;
    s.slots[4].in_use = 1;
    s.repaint_all = 0;
    // Reselecting the current group keeps the traces, but still disables enabled positions that
    // are not in use and requests a full repaint.
    s.groups.select (0, true);
    EXPECT_EQ (s.traces[1][0][10], 0.5f);
    EXPECT_EQ (s.slots[3].enabled, 0);
    EXPECT_EQ (s.slots[4].enabled, 1);
    EXPECT_EQ (s.repaint_all, 1);
}

TEST_F (StoreFixture, StoreSelectTakesANonNegativeModulo)
{
    // The group wraps modulo 8 into 0..7: -1 gives 7, -8 gives 0, and 9 gives 1.
    const int cases[][2] = { { -1, 7 }, { -8, 0 }, { 9, 1 }, { 7, 7 } };
    for (auto& c : cases)
    {
        s.groups.select (c[0], false);
        EXPECT_EQ (s.groups.current_group, c[1]) << c[0];
    }
}

TEST_F (StoreFixture, StoreSetsResetMasksNamesAndColours)
{
    s.sets.reset();
    ASSERT_EQ (s.sets.names.size(), 32);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (s.sets.masks[i], 0x0008000F);
        // The name is a single space, which isNameEmpty does not count as empty.
        EXPECT_EQ (s.sets.names[i], " ");
        EXPECT_FALSE (s.sets.isNameEmpty (i));
        const float x = (float) i / 32.0f;
        // The lightness rises from 0.4 toward 0.7 within 0.15 of x = 0.68. For example, i = 22
        // gives x = 0.6875, lift 0.95, and lightness 0.685.
        const float lift = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (0.68f - x) / 0.15f);
        EXPECT_EQ ((uint32_t) s.sets.colours[i], hslaToArgb (360.0f * x, 0.9f, 0.4f + 0.3f * lift, 1.0f)) << i;
    }
}

TEST_F (StoreFixture, StoreGroupColoursHaveHuesEvery45Degrees)
{
    s.groups.resetColours();
    for (int i = 0; i < 8; ++i)
    {
        const auto colour = juce::Colour ((uint32_t) s.groups.group_colours[i]);
        // The 1.5° tolerance allows for the hue being read back from 8-bit ARGB channels.
        EXPECT_NEAR (colour.getHue() * 360.0f, 45.0f * i, 1.5f) << i;
        EXPECT_EQ (colour.getAlpha(), 255);
    }
    // "F" and "G" are lifted (0.59 and 0.56 lightness), the others sit at 0.4.
    EXPECT_EQ ((uint32_t) s.groups.group_colours[0], hslaToArgb (0.0f, 0.9f, 0.4f, 1.0f));
    EXPECT_EQ ((uint32_t) s.groups.group_colours[5], hslaToArgb (225.0f, 0.9f, resetLightness (5.0f / 8.0f), 1.0f));
    // With the sets' lift formula, 5/8 = 0.625 gives lift 0.633 and lightness 0.59, and 6/8 gives
    // lift 0.533 and lightness 0.56.
    EXPECT_NEAR (resetLightness (5.0f / 8.0f), 0.59f, 0.005f);
    EXPECT_NEAR (resetLightness (6.0f / 8.0f), 0.56f, 0.005f);
}

TEST_F (StoreFixture, StoreLatencyReachesOriginalAndCopies)
{
    DATA_MANAGER a;
    place (s, a, 0, { 16, 32 });

    a.setSoundLatency (0, 70);   // on the original: everywhere
    EXPECT_EQ (s.slots[0].latency, 70);
    EXPECT_EQ (s.slots[16].latency, 70);
    EXPECT_EQ (s.slots[32].latency, 70);

    // A latency set through a copy goes to the original only; the copies keep the 70 from the
    // previous call.
    a.setSoundLatency (16, 50);  // on a copy: the original only
    EXPECT_EQ (s.slots[0].latency, 50);
    EXPECT_EQ (s.slots[16].latency, 70);
    EXPECT_EQ (s.slots[32].latency, 70);

    a.setSoundLatency (5, 9);    // a position without a record: nothing
    EXPECT_EQ (s.slots[5].latency, 0);

    // A copy resolves to its original; a position with no record gives -1.
    EXPECT_EQ (a.findOriginalSlot (32), 0);
    EXPECT_EQ (a.findOriginalSlot (5), -1);
}

TEST_F (StoreFixture, StoreNamesAndColoursFollowTheSameRule)
{
    DATA_MANAGER a;
    place (s, a, 2, { 18 });
    // Naming through copy 18 writes the original's name, and the copy's own stays empty, while the
    // track colour set on the original reaches the copy.
    a.setSoundName (18, "kick");
    s.setTrackColour (2, 0x11223344);
    EXPECT_EQ (s.slots[2].name, "kick");
    EXPECT_TRUE (s.slots[18].name.isEmpty());
    EXPECT_EQ (s.slots[18].track_colour, 0x11223344);

    s.skin_main.stroke[2] = 0xFF010203u;
    s.skin_main.fill[2] = 0x80040506u;
    // Stroke and fill of the original are copied to each copy.
    a.propagateSoundColors (2);
    EXPECT_EQ (s.skin_main.stroke[18], 0xFF010203u);
    EXPECT_EQ (s.skin_main.fill[18], 0x80040506u);
}

TEST_F (StoreFixture, StoreMaxLatencyAddsTheGlobalOffset)
{
    s.global_latency = 480;
    EXPECT_EQ (s.updateMaxLatency(), 480);
    s.slots[3].latency = 100;
    s.slots[20].latency = 900;  // another group
    // 480 + 100: slot 20's 900 does not count, so only the current group's positions add to the
    // global offset.
    EXPECT_EQ (s.updateMaxLatency(), 580);
    EXPECT_EQ (s.max_latency, 580);
}

TEST_F (StoreFixture, StoreCountOpenIgnoresCopies)
{
    DATA_MANAGER a;
    place (s, a, 1, { 17 });
    s.slots[1].editor_shown = 1;
    s.slots[17].editor_shown = 1;
    // Only originals count, so copy 17's shown flag adds nothing.
    s.editor_tracker.countOpen();
    EXPECT_EQ (s.editor_tracker.open_editor_count, 1);

    s.slots[1].editor_shown = 0;  // the original's editor closed; the copy still says shown
    s.editor_tracker.countOpen();
    EXPECT_EQ (s.editor_tracker.open_editor_count, 0);
    EXPECT_EQ (s.editor_tracker.any_editor_open.load(), 0);
}

TEST_F (StoreFixture, StoreSlotResetKeepsLaneAndTrack)
{
    auto& slot = s.slots[9];
    slot.in_use = slot.enabled = slot.invert = slot.editor_shown = 1;
    slot.latency = 12;
    slot.name = "n";
    slot.track_name = "t";
    slot.track_colour = 7;
    slot.lane = { 1, 2, 3, 4 };
    slot.reset();
    // reset clears the use flags, latency and name, but keeps the track name, track colour and
    // lane.
    EXPECT_EQ (slot.in_use + slot.enabled + slot.invert + slot.editor_shown, 0);
    EXPECT_EQ (slot.latency, 0);
    EXPECT_TRUE (slot.name.isEmpty());
    EXPECT_EQ (slot.track_name, "t");
    EXPECT_EQ (slot.track_colour, 7);
    EXPECT_EQ (slot.lane, juce::Rectangle<int> (1, 2, 3, 4));

    s.slots[10].name = "a";
    s.slots[11].name = "b";
    s.slots[10].swapWith (s.slots[11]);
    EXPECT_EQ (s.slots[10].name, "b");
    EXPECT_EQ (s.slots[11].name, "a");
}

TEST_F (StoreFixture, StoreFlashWithEmptyRectangleRestartsTheFade)
{
    s.flash.counter = 7;
    // A zero-width rectangle stores nothing; it only restarts the fade counter and takes the hue.
    s.flash.add (0.3f, { 0, 0, 0, 10 }, nullptr);
    EXPECT_EQ (s.flash.counter, 0);
    EXPECT_TRUE (s.flash.rects.isEmpty());
    EXPECT_FLOAT_EQ (s.flash.hue, 0.3f);

    // From an audio thread only a request is raised; the message thread takes it.
    s.flash.requestFromAudio (0.4f, 384.0f);
    EXPECT_TRUE (s.flash.rects.isEmpty());
    s.flash.takeAudioRequest (nullptr);
    ASSERT_EQ (s.flash.rects.size(), 1);
    // The request becomes one 8×8 rectangle at x 384, y 3. The second take adds nothing because
    // the request was used up.
    EXPECT_EQ (s.flash.rects[0], juce::Rectangle<float> (384.0f, 3.0f, 8.0f, 8.0f));
    s.flash.takeAudioRequest (nullptr);
    EXPECT_EQ (s.flash.rects.size(), 1);
}

TEST_F (StoreFixture, StorePresetGuardResetKeepsTheRing)
{
    auto& g = s.preset_guard;
    g.ring_index = 1;
    g.ids[0] = 5;
    g.owners[1] = 3;
    g.conflict = 1;
    g.banner = "b";
    // reset empties the ids (0) and owners (-1), the conflict and the banner, refills the help
    // text, and leaves ring_index where it was.
    g.reset();
    EXPECT_EQ (g.ring_index, 1);
    EXPECT_EQ (g.ids[0], 0);
    EXPECT_EQ (g.owners[1], -1);
    EXPECT_EQ (g.conflict, 0);
    EXPECT_TRUE (g.banner.isEmpty());
    EXPECT_TRUE (g.help_text.startsWith ("This can be a problem"));
    EXPECT_TRUE (g.help_text.endsWith ("Click ok to proceed..."));
    EXPECT_TRUE (g.help_text.contains ("ect..\r\n\r\nIf 2/more"));
}

TEST_F (StoreFixture, StoreSetTempoEdgeValues)
{
    s.sample_rate = 44100.0;
    s.setTempo (3.0, false, false);
    // A tempo of 3 is raised to the lower bound of 5.
    EXPECT_EQ (s.tempo, 5.0);

    const double spb = s.dur.samples_per_beat;
    s.setTempo (std::nan (""), true, false);
    EXPECT_EQ (s.tempo, 5.0);
    s.setTempo (0.0, true, false);
    s.setTempo (-20.0, true, false);
    s.setTempo (std::numeric_limits<double>::infinity(), true, false);
    EXPECT_EQ (s.tempo, 5.0);
    // NaN, 0, negative and infinite tempi are ignored: neither the tempo nor the beat length
    // moves.
    EXPECT_EQ (s.dur.samples_per_beat, spb);

    s.free_hz_mode = 1;
    s.setTempo (6000.0, false, true);
    // 44100 × 60 / 6000 = 441 samples, or 0.01 s per beat.
    EXPECT_EQ (s.dur.samples_per_beat, 441.0);
    EXPECT_EQ (s.dur.seconds_per_beat, 0.01);

    s.setTempo (1.0e7, true, false);
    // 1e7 is capped at 2,400,000, where a beat is 44100 × 60 / 2.4e6 ≈ 1.1 samples, still at least
    // 1.
    EXPECT_EQ (s.tempo, 2400000.0);
    EXPECT_GE (s.dur.samples_per_beat, 1.0);
}

TEST_F (StoreFixture, StorePaintModeTable)
{
    // Each row is input, index, stroke, fill. The index is clamped to 0..2: 0 draws stroke only, 1
    // fill only, and 2 both.
    const int cases[][4] = { { -1, 0, 1, 0 }, { 0, 0, 1, 0 }, { 1, 1, 0, 1 }, { 2, 2, 1, 1 }, { 7, 2, 1, 1 } };
    for (auto& c : cases)
    {
        s.setPaintMode (c[0]);
        EXPECT_EQ (s.paint_mode_index, c[1]);
        EXPECT_EQ (s.paint_mode.stroke, c[2]);
        EXPECT_EQ (s.paint_mode.fill, c[3]);
    }
    EXPECT_EQ (s.paint_mode.label, "Both");
}

TEST_F (StoreFixture, StoreSecondCallReturnsTheSameStoreWithoutInitialisingAgain)
{
    const auto created = s.created_ms;
    // A marker value that a reinitialisation would overwrite.
    s.sets.masks[0] = 1;
    EXPECT_EQ (getSoundStore(), &s);
    EXPECT_EQ (s.created_ms, created);
    EXPECT_EQ (s.sets.masks[0], 1);
}
