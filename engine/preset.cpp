// The state block's own operations: its construction, the copy in by size, the stored
// names and bit fields, packing (host save and default file), the preset guard's ring
// and the swap to a stored position. Restoring is in preset_apply.cpp.
// Host thread (state calls, default preset), except the pure helpers (any thread).
#include "engine/preset.h"
#include "engine/data_manager.h"
#include "engine/log.h"
#include "engine/setting_ranges.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "engine/slot_operations.h"
#include "engine/spectrum_settings.h"
#include "engine/utf8_text.h"

#include <cmath>
#include <cstring>

namespace
{
    // Bytes 360..367: the process-wide FFT choices, as a new block and every save take them.
    void packProcessWideFft (TPRESET_FFT& f)
    {
        f.window_type = (uint8_t) (fft_window_type & 0xFF);
        f.fft_size_index = (uint8_t) ((fft_order - 10) & 0xFF);
        f.peaks_curve = asFlag (fft_peaks_curve);
        f.inspect_max = asFlag (fft_inspect_max);
        f.use_bars = asFlag (fft_use_bars);
        f.colour_per_bar = asFlag (fft_colour_per_bar);
        f.colour_mix = unitToByte (fft_colour_mix);
        f.bar_count = (uint8_t) (fft_bar_count & 0xFF);
    }
}

TPRESET::TPRESET()
    : legacy_skin(),
      skin ("preset")
{
    // These bytes have no default of their own: a new block carries the live values.
    packProcessWideFft (fft);
}

// ---- copy in --------------------------------------------------------------------------

bool receivePresetImage (TPRESET& block, const void* data, size_t size, bool holdsBlock) noexcept
{
    if (data == nullptr)
        return false;

    auto* image = reinterpret_cast<uint8_t*> (&block);
    if (size == (size_t) PRESET_SIZE)
    {
        std::memcpy (image, data, (size_t) PRESET_SIZE);
        return true;
    }
    if (size == (size_t) PRESET_LEGACY_SIZE)
    {
        if (! holdsBlock)
            std::memset (image + PRESET_LEGACY_SIZE, 0, (size_t) (PRESET_SIZE - PRESET_LEGACY_SIZE));
        std::memcpy (image, data, (size_t) PRESET_LEGACY_SIZE);
        return true;
    }
    return false;
}

bool DATA_MANAGER::receivePreset (const void* data, size_t size)
{
    // A 664-byte block keeps the rest of the instance's block. One never packed or received
    // is packed first, so the bytes from 664 on restore the live settings (skin, names, set
    // masks) rather than the empty fields of a new block.
    if (data != nullptr && size == (size_t) PRESET_LEGACY_SIZE && preset_held == 0)
        packPreset (true);
    if (! receivePresetImage (preset, data, size, preset_held != 0))
        return false;
    preset_held = 1;
    return true;
}

// ---- names ----------------------------------------------------------------------------

void writePresetText (char (&field)[PRESET_TEXT_SIZE], const juce::String& text, bool terminated)
{
    std::memset (field, ' ', sizeof (field));
    if (terminated)
        field[PRESET_TEXT_SIZE - 1] = 0;

    // Whole characters only: a name is never cut inside a character.
    const char* utf8 = text.toRawUTF8();
    const auto* bytes = reinterpret_cast<const uint8_t*> (utf8);
    const int available = (int) std::strlen (utf8);
    int kept = 0;
    while (kept < available)
    {
        const int length = utf8SequenceLength (bytes + kept, available - kept);
        if (length == 0 || kept + length > PRESET_TEXT_SIZE)
            break;
        kept += length;
    }
    std::memcpy (field, utf8, (size_t) kept);
}

juce::String readPresetText (const char (&field)[PRESET_TEXT_SIZE])
{
    return textFromUtf8Bytes (field, sizeof (field)).trimEnd();
}

// ---- bit fields and byte conversions -------------------------------------------------

uint8_t packValueBits (const uint8_t (&values_show)[4]) noexcept
{
    uint8_t bits = 0;
    for (int i = 0; i < 4; ++i)
        if (values_show[i] != 0)
            bits = (uint8_t) (bits | (1u << i));
    return bits;
}

void unpackValueBits (uint8_t bits, uint8_t (&values_show)[4]) noexcept
{
    for (int i = 0; i < 4; ++i)
        values_show[i] = (uint8_t) ((bits >> i) & 1u);
}

namespace
{
    uint8_t* const lufs_show_items[8] = { &lufs_show_header, &lufs_show_source_name, &lufs_show_short_term,
                                          &lufs_show_max_short_term, &lufs_show_momentary,
                                          &lufs_show_max_momentary, &lufs_show_integrated, &lufs_show_range };
}

int32_t packLufsBits() noexcept
{
    int32_t bits = 0;
    for (int i = 0; i < 8; ++i)
        if (*lufs_show_items[i] != 0)
            bits |= 1 << i;
    return bits;
}

void unpackLufsBits (int32_t bits) noexcept
{
    for (int i = 0; i < 8; ++i)
        *lufs_show_items[i] = (uint8_t) ((bits >> i) & 1);
}

uint8_t gradientCorrectionByte (float value) noexcept
{
    const float v = clampToRange (value, RANGE_GRADIENT_CORRECTION);
    return (uint8_t) ((int) std::round ((v + 0.5f) * 255.0f) & 0xFF);
}

float gradientCorrectionValue (uint8_t byte) noexcept
{
    const float v = (float) byte / 255.0f - 0.5f;
    return std::abs (v) < 0.01f ? 0.0f : v;
}

uint8_t unitToByte (float value) noexcept
{
    const float v = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    return (uint8_t) (int) (v * 255.0f);
}

// ---- packing ----------------------------------------------------------------------------

namespace
{
    // A fresh random identity for a block handed to the host; never 0, which means "none".
    int64_t newPresetId()
    {
        for (;;)
        {
            const auto id = (int64_t) juce::Uuid().hash();
            if (id != 0)
                return id;
        }
    }

    void packView (TPRESET_VIEW& v, const TSOUND_STORE& s, const TSLOT& own, int ownId)
    {
        v.view_position = relaxedLoad (s.view.selected_position);
        v.scale = s.view.scale;
        v.show_wave_values = asFlag (s.show_wave_values);
        v.show_transport_cursor = asFlag (s.show_transport_cursor);
        v.view_mode = relaxedLoad (s.view.mode);
        v.sync_index = s.sync.index;
        v.channel_mode = relaxedLoad (s.channel_mode);
        v.paint_mode = s.paint_mode_index;
        v.sound_latency = relaxedLoad (own.latency);
        v.enabled = asFlag (relaxedLoad (own.enabled));
        v.auto_retrigger = asFlag (s.auto_hz.retrigger);
        v.values_use_sound_colour = asFlag (s.values_use_sound_colour);
        v.values_show_bits = packValueBits (s.values_show);
        v.peak_cross_signed = asFlag (s.peak_cross_signed);
        v.global_latency = relaxedLoad (s.global_latency);
        writePresetText (v.sound_name, own.name, false);
        v.sum_with_layers = asFlag (s.view.sum_with_layers);
        v.dual_stacked = asFlag (s.dual_stacked);
        v.refresh_rate = (uint8_t) (s.refresh_rate & 0xFF);
        v.antialiasing = asFlag (s.antialiasing);
        v.wave_grid = (uint8_t) (s.wave_grid & 0xFF);
        v.keep_monitoring = asFlag (relaxedLoad (s.keep_monitoring));   // a standalone block sets it
        v.instance_index = (uint8_t) (ownId & 0xFF);
        v.show_stack_zero_lines = asFlag (s.show_stack_zero_lines);
        v.show_extra_db_lines = asFlag (s.show_extra_db_lines);
        v.hide_peak_cross = asFlag (s.show_peak_cross == 0);
        v.hide_instance_id = asFlag (s.show_instance_id == 0);
        v.use_daw_text = asFlag (s.use_daw_text);
        v.use_daw_colours = asFlag (s.use_daw_colours);
        v.scroll = asFlag (s.scroll);
        v.id_offset = asFlag (s.id_offset);
        v.free_hz_mode = asFlag (relaxedLoad (s.free_hz_mode));
        v.show_ref_db_lines = asFlag (s.show_ref_db_lines);
        v.show_ref_time_lines = asFlag (s.show_ref_time_lines);
        v.tempo = relaxedLoad (s.tempo);   // an audio thread's MIDI note may be setting it
        v.show_ball = asFlag (s.show_ball);
        v.show_peak_value = asFlag (s.show_peak_value);
        v.wave_follow_mouse = asFlag (s.wave_follow_mouse);
        v.show_fps = asFlag (s.show_fps);
        v.use_gradient = asFlag (s.use_gradient);
        v.secure_summing = asFlag (relaxedLoad (s.secure_summing));
        v.layers_as_sum = asFlag (s.layers_as_sum);
        v.show_collisions = asFlag (s.show_collisions);
        v.free_hz = relaxedLoad (s.free_hz);   // an audio thread's MIDI note may be setting it
        v.note = s.note;
        v.octave = s.octave;
        v.collision_scale = s.collision_scale;
        v.collision_tilt = s.collision_tilt;
        v.sum_with_stack = asFlag (s.view.sum_with_stack);
        v.show_corrolometer_old = asFlag (s.show_corrolometer);
        v.interpolate_only_zoomed = asFlag (s.interpolate_only_zoomed);
        v.show_true_peaks = asFlag (relaxedLoad (s.show_true_peaks));
        v.wave_split = s.wave_split;
        v.scope_width = s.scope_width;
        v.roll = relaxedLoad (s.roll);
        v.show_lufs = asFlag (relaxedLoad (s.dsp.show_lufs));
        v.auto_hz_mode = (uint8_t) (relaxedLoad (s.auto_hz.mode) & 0xFF);
        v.auto_hz_octave = (uint8_t) (relaxedLoad (s.auto_hz.octave) & 0xFF);
        v.gradient_map = (uint8_t) (s.gradient.map & 0xFF);
        v.gradient_correction = (int32_t) gradientCorrectionByte (s.gradient.gain)
                              | (int32_t) gradientCorrectionByte (s.gradient.contrast) << 8
                              | (int32_t) gradientCorrectionByte (s.gradient.saturation) << 16;
    }

    void packFft (TPRESET_FFT& f, const TSOUND_STORE& s)
    {
        const auto& c = s.fft;
        f.show_fft = asFlag (relaxedLoad (c.show_fft));
        f.fft_only = asFlag (c.fft_only);
        f.use_tilt = asFlag (c.use_tilt);
        f.zoom_fft = asFlag (c.zoom_fft);
        f.stack_fft = asFlag (c.stack_fft);
        f.follow_mouse = asFlag (c.follow_mouse);
        f.stroke = asFlag (c.stroke);
        f.fill = asFlag (c.fill);
        f.show_values = asFlag (c.show_values);
        f.optimize_redux = asFlag (c.optimize_redux);
        f.grid = (uint8_t) (c.grid & 0xFF);
        f.enhance_bass = asFlag (fft_enhance_bass);
        f.min_db = fft_min_db;
        f.max_db = fft_max_db;
        f.avg_decay = fft_avg_decay;
        f.peaks_decay = fft_peaks_decay;
        f.tilt = fft_tilt;
        packProcessWideFft (f);
        f.rate_index = (uint8_t) (c.rate_index & 0xFF);
        f.use_opengl = asFlag (s.use_opengl);
        f.low_end_index = (uint8_t) (fft_low_end_index & 0xFF);
        f.spectro_show = asFlag (relaxedLoad (c.spectro.show));
        f.spectro_only = asFlag (c.spectro.only);
        f.spectro_realtime = asFlag (c.spectro.realtime);
        f.spectro_scroll = asFlag (c.spectro.scroll);
        f.spectro_y_res = (uint8_t) (c.spectro.y_res_exponent & 0xFF);
        f.colour_map = (uint8_t) (c.spectro.colour_map & 0xFF);
        f.tint_from_sound = asFlag (relaxedLoad (c.spectro.tint_from_sound));
        f.orientation = (uint8_t) (c.spectro.orientation & 0xFF);
        f.spectro_bias = c.spectro.bias;
        f.spectro_gain = c.spectro.gain;
        f.spectro_alpha = unitToByte (c.spectro.alpha);
    }

    void packMetersAndSets (TPRESET& p, const TSOUND_STORE& s)
    {
        p.meters_split = s.meters_split;
        p.corro_scale = s.corro_scale;
        p.corro_decay = s.corro_decay;
        p.vu_db_max = s.vu_db_max;
        p.vu_db_min = s.vu_db_min;
        p.corro_samples = s.corro_samples;
        p.vu_power = s.vu_power;
        p.vu_peak_hold_ms = s.vu_peak_hold_ms;
        p.vu_rms_window_ms = s.vu_rms_window_ms;
        p.vu_speed = s.vu_speed;
        p.lufs_show_bits = packLufsBits();
        p.lufs_size = lufs_size;
        p.corro_glow = asFlag (s.corro_glow);
        p.show_corrolometer = asFlag (s.show_corrolometer);
        p.show_vu_meter = asFlag (s.show_vu_meter);
        p.vu_always_lr = asFlag (s.vu_always_lr);
        p.vu_show_rms = asFlag (s.vu_show_rms);
        p.vu_orient = (uint8_t) (s.vu_orient & 0xFF);
        p.lufs_placement = (uint8_t) (lufs_placement & 0xFF);
        p.lufs_use_sound_colour = asFlag (lufs_use_sound_colour);

        for (int g = 0; g < GROUP_COUNT; ++g)
        {
            p.group_colours[g] = s.groups.group_colours[g];
            writePresetText (p.group_names[g], s.groups.group_names[g], true);
        }
        for (int i = 0; i < SET_COUNT; ++i)
        {
            p.set_masks[i] = s.sets.masks[i];
            p.set_colours[i] = s.sets.colours[i];
            writePresetText (p.set_names[i], s.sets.names[i], true);   // a missing entry reads as empty
        }
    }
}

void DATA_MANAGER::packPreset (bool forDefaultFile)
{
    // An instance without a position has no position data to save.
    if (! hasPosition())
        return;

    auto& s = *store;
    const int own = instance_index;

    preset.version = VERSION_NUMBER;
    preset.editor_width = editor_width;
    preset.editor_height = editor_height;

    if (! forDefaultFile)
    {
        // Every host save gets a fresh identity, remembered with its owner in the guard's
        // two-entry ring, so a restore can tell a block given to another instance.
        preset.preset_id = newPresetId();
        auto& guard = s.preset_guard;
        const int entry = guard.ring_index == 1 ? 1 : 0;
        guard.ids[entry] = preset.preset_id;
        guard.owners[entry] = own;
        guard.ring_index = 1 - entry;
    }

    preset.smooth_factor = fft_smooth_factor;
    preset.use_smooth = asFlag (fft_use_smooth);
    preset.show_extra_icons = asFlag (s.show_extra_icons);
    preset.current_group = (uint8_t) (relaxedLoad (s.groups.current_group) & 0xFF);
    preset.optimize_fast_syncs = asFlag (s.optimize_fast_syncs);
    preset.interpolation = (uint8_t) (s.interpolation & 0xFF);

    packView (preset.view, s, s.slots[own], own);
    packFft (preset.fft, s);
    packMetersAndSets (preset, s);
    std::memcpy (&preset.skin, &s.skin_main, sizeof (TSKIN3));

    // The positions that show this instance as a copy; the manager allows one per other
    // group, so at most 7, and the field holds 8.
    std::memset (preset.copies, 0xFF, sizeof (preset.copies));
    if (! forDefaultFile)
    {
        size_t next = 0;
        for (int j = 0; j < POSITION_COUNT && next < sizeof (preset.copies); ++j)
            if (j != own && s.slots[j].data.load() == this)
                preset.copies[next++] = (uint8_t) j;
    }

    preset_held = 1;
}

// ---- swap to the stored position ----------------------------------------------------------

namespace
{
    // Whether a position of `group` other than `except` shows `record`.
    bool groupShows (const TSOUND_STORE& s, int group, const DATA_MANAGER* record, int except)
    {
        for (int id = group * GROUP_SIZE; id < (group + 1) * GROUP_SIZE; ++id)
            if (id != except && s.slots[id].data.load() == record)
                return true;
        return false;
    }
}

void DATA_MANAGER::swapSlots (int a, int b)
{
    if (a == b || a < 0 || a >= POSITION_COUNT || b < 0 || b >= POSITION_COUNT)
        return;

    auto& s = *store;
    auto& slotA = s.slots[a];
    auto& slotB = s.slots[b];

    // A copy belongs to another instance's original: moving onto it would split that
    // instance from its copy. Nor may either instance end up twice in one group.
    if (slotA.isCopy (a) || slotB.isCopy (b))
    {
        writeLog ("slot swap refused: " + juce::String (a) + " <-> " + juce::String (b) + " involves a copy");
        return;
    }
    auto* recordA = slotA.data.load();
    auto* recordB = slotB.data.load();
    if ((recordA != nullptr && groupShows (s, b / GROUP_SIZE, recordA, a))
        || (recordB != nullptr && groupShows (s, a / GROUP_SIZE, recordB, b)))
    {
        writeLog ("slot swap refused: " + juce::String (a) + " <-> " + juce::String (b) + " would put an instance twice in a group");
        return;
    }

    // Neither holds a copy here, so both records take their new index.
    exchangePositions (s, a, b);
}
