// Operations on the shared store: group and view selection, trace clears, editor
// counts, set and colour resets, position records, per-instance setters through
// originals and copies, flash highlights, the preset guard and the tempo.
// Message or host thread unless a function says otherwise (docs/threads.md).
#include "engine/sound_store.h"
#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"
#include "engine/slot_operations.h"

#include <cmath>
#include <cstring>

// ---- shared rules ---------------------------------------------------------------------

int32_t packHslColour (float hueDegrees, float saturation, float lightness)
{
    // hslaToArgb is called with alpha 1, so the colour is always opaque; the cast keeps the packed
    // bits in the signed colour fields.
    return (int32_t) hslaToArgb (hueDegrees, saturation, lightness, 1.0f);
}

float resetLightness (float x)
{
    // The bump is 1 at x = 0.68 and falls linearly to 0 at 0.53 and 0.83, staying 0 beyond; x =
    // 0.625 gives 1 - 0.055 / 0.15 ≈ 0.633.
    const float bump = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (0.68f - x) / 0.15f);
    // The lightness stays within 0.4..0.7: the bump of 0.633 gives 0.4 + 0.19 = 0.59, and any x
    // far from 0.68 gives 0.4.
    return juce::jlimit (0.0f, 1.0f, 0.4f + 0.3f * bump);
}

// ---- groups and view ------------------------------------------------------------------

void TGROUPS::select (int group, bool clear)
{
    // Wraps negative groups too: -1 becomes GROUP_COUNT - 1 and GROUP_COUNT becomes 0.
    const int g = ((group % GROUP_COUNT) + GROUP_COUNT) % GROUP_COUNT;  // never below 0
    const int previous = relaxedLoad (current_group);
    relaxedStore (current_group, g);

    // Clears only on a real change of group, which drops the sum and position traces, all 17
    // analysers, and the 16 position spectrograms plus the sum's; reselecting the current group
    // keeps them.
    if (clear && g != previous)
    {
        store->trace_access.clearSum();
        store->trace_access.clearPositions();
        store->fft.clearAll();
        store->fft.clearSlotImages();
        store->fft.sum_analyser.clearImage();
    }

    // Runs on every select, with or without clear: a position that is not in use can never stay
    // enabled.
    for (auto& slot : store->slots)
        if (slot.in_use == 0)
            relaxedStore (slot.enabled, 0);

    relaxedStore (store->repaint_all, 1);
}

void TGROUPS::resetColours()
{
    // Hues step 45 degrees per group; lightness comes from i / 8, so group 0 gets 0.4 and group 5
    // (0.625) gets about 0.59.
    for (int i = 0; i < GROUP_COUNT; ++i)
        group_colours[i] = packHslColour (45.0f * (float) i, 0.9f, resetLightness ((float) i / 8.0f));
}

void TGROUPS::resetNames()
{
    group_names = juce::StringArray { "A", "B", "C", "D", "E", "F", "G", "H" };
}

void TVIEW::setMode (int newMode)
{
    // Modes: 0 sum, 1 layers, 2 stack, and 3..18 show a single position 0..15.
    const int m = juce::jlimit (0, 18, newMode);
    relaxedStore (mode, m);   // audio blocks read the mode and the shown position
    // Kept before the flags are rewritten, so layout_changed is raised only when the view enters
    // or leaves stack.
    const uint8_t wasStack = is_stack;
    is_sum = m == 0;
    is_layers = m == 1;
    is_stack = m == 2;
    is_sound = m > 2;
    if (is_stack != wasStack)
        relaxedStore (layout_changed, 1);
    // Only sound modes move selected_position; sum, layers and stack keep the last one shown.
    if (m > 2)
        relaxedStore (selected_position, m - 3);

    switch (m)
    {
        case 0:  label = "sum"; break;
        case 1:  label = "layers"; break;
        case 2:  label = "stack"; break;
        // For example, mode 5 is labelled "sound 2".
        default: label = "sound " + juce::String (m - 3); break;
    }
}

void TSOUND_STORE::selectInstance (int id)
{
    // The id splits into a group and a position within it: id = 2 * GROUP_SIZE + 1 selects group 2
    // and mode 4 ("sound 1"); a change of group clears traces and analysers.
    groups.select ((id / GROUP_SIZE) % GROUP_COUNT, true);
    view.setMode (id % GROUP_SIZE + 3);
    relaxedStore (refresh_toolbar, 1);
}

int TSOUND_STORE::updateMaxLatency()
{
    // The result is the largest latency among the current group's positions plus global_latency;
    // it is cached in max_latency as well as returned.
    const int first = groups.current_group * GROUP_SIZE;
    int r = 0;
    for (int i = first; i < first + GROUP_SIZE; ++i)
        r = std::max (r, slots[i].latency);
    r += global_latency;
    max_latency = r;
    return r;
}

// ---- trace clears -------------------------------------------------------------------

void TTRACE_ACCESS::clearBlock (int block)
{
    const double sweep = relaxedLoad (store->dur.sweep_samples);
    // A finite sweep is clamped to 0..TRACE_LENGTH samples; a non-finite sweep clears the whole
    // trace.
    const int n = std::isfinite (sweep) ? (int) juce::jlimit (0.0, (double) TRACE_LENGTH, sweep) : TRACE_LENGTH;
    // Audio threads may be writing the same samples: each zero goes in as one relaxed store.
    for (int channel = 0; channel < TRACE_CHANNELS; ++channel)
        for (int i = 0; i < n; ++i)
            relaxedStore (store->traces[block][channel][i], 0.0f);
    // Marks the zeroed range 0..n as written for the block, like any other write.
    store->trace_marks.wrote (block, 0, n);
}

void TTRACE_ACCESS::clearPosition (int position)
{
    // Block 0 is the sum and the positions use blocks 1..GROUP_SIZE; position -1 wraps to block
    // GROUP_SIZE.
    clearBlock (1 + ((position % GROUP_SIZE) + GROUP_SIZE) % GROUP_SIZE);
}

void TTRACE_ACCESS::clearSum()
{
    clearBlock (0);
}

void TTRACE_ACCESS::clearPositions()
{
    for (int block = 1; block < TRACE_BLOCKS; ++block)
        clearBlock (block);
}

// ---- editors, sets --------------------------------------------------------------------

void TEDITOR_TRACKER::countOpen()
{
    // Copies inherit editor_shown from their original; counting them would keep the
    // audio blocks recording after every editor has closed.
    int count = 0;
    // Counts only in-use originals with an open editor; any_editor_open follows the count.
    for (int id = 0; id < POSITION_COUNT; ++id)
    {
        const auto& slot = store->slots[id];
        if (slot.in_use && slot.editor_shown && ! slot.isCopy (id))
            ++count;
    }
    open_editor_count = count;
    any_editor_open = count > 0 ? 1 : 0;
}

bool TSETS::isNameEmpty (int set) const
{
    return names[set].isEmpty();
}

void TSETS::reset()
{
    // Each set is refilled with a single space as its name, which isEmpty does not treat as empty.
    names.clear();
    for (int i = 0; i < SET_COUNT; ++i)
    {
        masks[i] = 0x0008000F;  // positions 0..3, group 0, view "layers"
        // Hues step 11.25 degrees per set; with x = i / 32 only sets 17..26 get above 0.4
        // lightness, for example set 26 gets about 0.75 bump, so 0.63.
        colours[i] = packHslColour (360.0f * (float) i / 32.0f, 0.9f, resetLightness ((float) i / 32.0f));
        names.add (" ");
    }
}

// ---- position records -----------------------------------------------------------------

void TSLOT::reset()
{
    // The shared flags go through relaxed stores because other threads may read them during a
    // reset.
    relaxedStore (in_use, 0);
    relaxedStore (enabled, 0);
    relaxedStore (invert, 0);
    relaxedStore (editor_shown, 0);
    relaxedStore (latency, 0);
    data = nullptr;
    name.clear();
}

void TSLOT::swapWith (TSLOT& other)
{
    // The swap goes through a full copy of the other record, so both records trade every field,
    // including data and name.
    TSLOT temp (other);
    other = *this;
    *this = temp;
}

bool TSLOT::isCopy (int id) const
{
    auto* record = data.load();
    // A position with no record is never a copy; a shared record counts as a copy everywhere
    // except the position equal to its instance_index.
    return record != nullptr && record->instance_index != id;
}

int DATA_MANAGER::findOriginalSlot (int id) const
{
    return findOriginalPosition (*store, id);
}

namespace
{
    // Writes one value for an instance: on an original to it and all its copies,
    // on a copy to the original only.
    template <typename Write>
    void writeThroughOriginal (TSOUND_STORE& store, int id, Write&& write)
    {
        auto* record = store.slots[id].data.load();
        if (record == nullptr)
            return;

        // On a copy, only the slot that holds the same record at its instance_index is written; if
        // none matches, nothing is written, not even the copy.
        if (store.slots[id].isCopy (id))
        {
            for (int i = 0; i < POSITION_COUNT; ++i)
                if (store.slots[i].data.load() == record && record->instance_index == i)
                {
                    write (i);
                    return;
                }
            return;
        }

        // On an original, every slot that shares the record is written, the original included.
        for (int i = 0; i < POSITION_COUNT; ++i)
            if (store.slots[i].data.load() == record)
                write (i);
    }
}

void DATA_MANAGER::setSoundLatency (int id, int samples)
{
    // The latency is written with a relaxed store since audio blocks read it; the name and track
    // colour are plain writes.
    writeThroughOriginal (*store, id, [this, samples] (int i) { relaxedStore (store->slots[i].latency, samples); });
}

void TSOUND_STORE::setTrackColour (int id, int32_t colour)
{
    writeThroughOriginal (*this, id, [this, colour] (int i) { slots[i].track_colour = colour; });
}

void DATA_MANAGER::setSoundName (int id, const juce::String& name)
{
    writeThroughOriginal (*store, id, [this, &name] (int i) { store->slots[i].name = name; });
}

void DATA_MANAGER::propagateSoundColors (int id)
{
    auto& skin = store->skin_main;
    // Both colours are read from the id's own entries before writing, so on a copy they go to the
    // original while the copy's entries keep what they hold.
    const uint32_t stroke = skin.stroke[id];
    const uint32_t fill = skin.fill[id];
    writeThroughOriginal (*store, id, [&skin, stroke, fill] (int i)
    {
        relaxedStore (skin.stroke[i], stroke);   // audio blocks read the stroke (tint)
        skin.fill[i] = fill;
    });
}

// ---- flash ----------------------------------------------------------------------------

void TFLASH::add (float newHue, juce::Rectangle<float> rect, juce::Component* component)
{
    // Rectangles are kept in top-level coordinates, so a rectangle given in a child component is
    // converted first.
    if (component != nullptr)
        if (auto* top = component->getTopLevelComponent(); top != component)
            rect = top->getLocalArea (component, rect);

    // An empty rectangle is dropped, but the hue and counter are still reset, so the flash
    // restarts.
    if (rect.getWidth() > 0 && rect.getHeight() > 0)
        rects.add (rect);
    hue = newHue;
    counter = 0;
}

void TFLASH::requestFromAudio (float newHue, float x) noexcept
{
    // Hue and x are stored before the flag is raised; takeAudioRequest reads them only after
    // taking the flag, as an 8 x 8 rectangle at y = 3.
    audio_hue.store (newHue);
    audio_x.store (x);
    audio_request.raise();
}

void TFLASH::takeAudioRequest (juce::Component* editor)
{
    if (audio_request.take())
        add (audio_hue.load(), { audio_x.load(), 3.0f, 8.0f, 8.0f }, editor);
}

// ---- preset guard -----------------------------------------------------------------------

TPRESET_GUARD::TPRESET_GUARD()
{
    // Each paragraph holds up to three lines, and nullptr marks an unused one; lines join with
    // CRLF, paragraphs with a blank line between them.
    const char* paragraphs[][3] = {
        { "This can be a problem, as orders of dlls (ids) in list are saved in preset datas.",
          "So that on save/open project, plugin knows ie inst 2->slot 1, inst 8->slot 2 ect..", nullptr },
        { "If 2/more received same preset, it means they will read a similar id, for ex id3.",
          "So they think they all should go to slot 3, which obviously isn't really possible.",
          "This will make the plugin unable to know which one should go where in the list.." },
        { "This usually happens if didn't drop a fresh instance but made a copy.",
          "or that daw default vst preset was saved and applied to all instance on create.", nullptr },
        { "In order to be sure orders will not be messed, and safely restored: ", nullptr, nullptr },
        { " _Make sure to drop fresh new dll from browser. ",
          " _Delete any potential daw default vst preset for Trelvik. ", nullptr },
        { "To save a custom default preset, use 'store'  in about section instead,",
          "Trelvik will be able to recognize this one as a 'special preset'.)", nullptr },
        { "Click ok to proceed...", nullptr, nullptr },
    };

    juce::StringArray blocks;
    for (auto& paragraph : paragraphs)
    {
        juce::StringArray lines;
        for (auto* line : paragraph)
            if (line != nullptr)
                lines.add (line);
        blocks.add (lines.joinIntoString ("\r\n"));
    }
    help_text = blocks.joinIntoString ("\r\n\r\n");
}

void TPRESET_GUARD::reset()
{
    // Unlike clearConflict, a full reset also forgets both ids and sets both owners to -1.
    conflict = 0;
    ids[0] = ids[1] = 0;
    owners[0] = owners[1] = -1;
    banner.clear();
    dialog_shown = 0;
}

void TPRESET_GUARD::clearConflict()
{
    conflict = 0;
    banner.clear();
    dialog_shown = 0;
}

// ---- timing -------------------------------------------------------------------------------

void samplesToBeats (DATA_MANAGER& record, uint32_t samples)
{
    auto* store = record.store;
    relaxedStore (record.sample_counter, samples);
    // Beats are samples over sample_rate over seconds_per_beat: 48000 samples at 48000 Hz and 0.5
    // s per beat give 2.
    relaxedStore (record.beat_position_raw, (double) samples / relaxedLoad (store->sample_rate) / relaxedLoad (store->dur.seconds_per_beat));
    relaxedStore (record.beat_position, relaxedLoad (record.beat_position_raw));
}

void requestSweepRestart (TSOUND_STORE& store, int first, int count)
{
    // The range is clamped to 0..POSITION_COUNT; only in-use positions with a record are raised,
    // and takeSweepRestart zeroes their counters on the audio side.
    for (int id = std::max (0, first); id < std::min (POSITION_COUNT, first + count); ++id)
        if (auto* record = store.slots[id].data.load(); record != nullptr && store.slots[id].in_use)
            record->sweep_restart.raise();
}

void takeSweepRestart (DATA_MANAGER& record) noexcept
{
    if (! record.sweep_restart.take())
        return;
    relaxedStore (record.sample_counter, 0);
    relaxedStore (record.beat_position_raw, 0.0);
    relaxedStore (record.beat_position, 0.0);
}

void TSOUND_STORE::setTempo (double bpm, bool force, bool roundToSamples)
{
    // A tempo that is not a positive number keeps the current one. Audio threads call this
    // too (the host tempo, a MIDI note): every shared field goes through a relaxed access.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return;
    // An unchanged tempo is skipped unless force is set, which still recomputes the durations and
    // the spectrogram size.
    if (bpm == relaxedLoad (tempo) && ! force)
        return;

    double t;
    if (relaxedLoad (is_standalone))
    {
        const double clamped = juce::jlimit (5.0, 2400000.0, bpm);
        // s is the length of 128 beats in whole samples, since 7680 / bpm = 128 * 60 / bpm; 120
        // bpm at 48000 Hz gives 3,072,000 and a t of exactly 120 again.
        const auto s = (uint32_t) std::max (1.0, std::round (7680.0 / clamped * relaxedLoad (sample_rate)));
        t = juce::jlimit (5.0, 2400000.0, 60.0 / ((double) s / (relaxedLoad (sample_rate) * 128.0)));
    }
    else
    {
        t = juce::jlimit (5.0, 2400000.0, bpm);
    }

    relaxedStore (tempo, t);
    relaxedStore (dur.seconds_per_beat, 60.0 / t);

    if (relaxedLoad (free_hz_mode) && roundToSamples)
    {
        // Samples per beat are rounded, and seconds per beat are recomputed from them so both
        // agree: 130 bpm at 44100 Hz gives 20354 samples.
        relaxedStore (dur.samples_per_beat, std::max (1.0, std::round (60.0 / t * relaxedLoad (sample_rate))));
        relaxedStore (dur.seconds_per_beat, relaxedLoad (dur.samples_per_beat) / relaxedLoad (sample_rate));
    }
    else
    {
        // Without rounding, samples per beat may be fractional; they are kept at least 1.
        relaxedStore (dur.samples_per_beat, std::max (1.0, 60.0 / t * relaxedLoad (sample_rate)));
    }

    // The spectrogram images are the views' too: only the message thread resizes them.
    if (juce::MessageManager::existsAndIsCurrentThread())
        resizeSpectrograms (-1);
    else
        requestSpectrogramResize (*this);
}

void TSOUND_STORE::setPaintMode (int mode)
{
    // Mode 0 draws stroke only, mode 1 fill only, mode 2 both.
    paint_mode_index = juce::jlimit (0, 2, mode);
    paint_mode.stroke = paint_mode_index != 1 ? 1 : 0;
    paint_mode.fill = paint_mode_index != 0 ? 1 : 0;
    paint_mode.label = paint_mode.names[paint_mode_index];
}
