// Restoring a state block: the conflict test and banner, the move to the stored position,
// and every setting written back into the store and the process-wide variables, with the
// migration of older blocks by their version. The steps run in a fixed order; each group
// of settings is applied only from the version that first stored it.
//
// A block comes from outside (a host, another machine, an older version, a damaged
// project): every value is brought into the range its own input paths allow
// (engine/setting_ranges.h), a non-finite float takes its default and every flag becomes
// 0 or 1, so nothing downstream ever sees a value the editor could not have set.
//
// Host thread (state restore, default preset at construction).
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/log.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "engine/slot_operations.h"
#include "engine/spectrum_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The version thresholds, each the first version that stored or changed what it guards.
    constexpr uint32_t V_POSITION_SWAP = 1064;
    constexpr uint32_t V_DB_LINE = 1088;
    constexpr uint32_t V_MARKERS = 1094;
    constexpr uint32_t V_GROUP_1100 = 1100;
    constexpr uint32_t V_GROUP_1128 = 1128;
    constexpr uint32_t V_ROLL = 1204;
    constexpr uint32_t V_GROUP_1230 = 1230;
    constexpr uint32_t V_LEGACY_HIDDEN_LAST = 1240;   // the last version that stored hidden bytes
    constexpr uint32_t V_ENABLED = 1241;
    constexpr uint32_t V_SKIN = 1244;
    constexpr uint32_t V_GROUP_1251 = 1251;
    constexpr uint32_t V_ENHANCE_BASS = 1260;
    constexpr uint32_t V_LOW_END = 1302;
    constexpr uint32_t V_GLOBAL_LATENCY = 1305;
    static_assert (V_ENABLED == V_LEGACY_HIDDEN_LAST + 1, "one of the two enabled rules applies to every version");

    const char* const CONFLICT_BANNER = " ! Preset conflict detected !\r\n click here to learn more... ";

    // Whether the block's identity is in the guard's ring under another position.
    bool findConflict (const TPRESET_GUARD& guard, int64_t presetId, int ownId)
    {
        for (int i = 0; i < 2; ++i)
            if (guard.ids[i] != 0 && guard.ids[i] == presetId && guard.owners[i] != -1 && guard.owners[i] != ownId)
                return true;
        return false;
    }

    // Entry i of a name list, replaced or appended when the list is shorter.
    void putName (juce::StringArray& names, int i, const juce::String& name)
    {
        if (i < names.size())
            names.set (i, name);
        else
            names.add (name);
    }

    // Step 6, for every version: sync, view, paint mode, display bytes, free-Hz tempo.
    void applyViewSettings (DATA_MANAGER& record, TSOUND_STORE& s, const TPRESET_VIEW& v)
    {
        s.sync.index = clampToRange (v.sync_index, RANGE_SYNC_INDEX);
        s.sync.beats = s.sync.durations[s.sync.index];
        s.slots[record.instance_index].latency = clampToRange (v.sound_latency, RANGE_LATENCY);
        s.view.setMode (v.view_mode);
        s.setPaintMode (v.paint_mode);
        s.view.scale = clampToRange (v.scale, RANGE_VIEW_SCALE);
        s.show_transport_cursor = asFlag (v.show_transport_cursor);
        s.show_wave_values = asFlag (v.show_wave_values);
        s.view.selected_position = clampToRange (v.view_position, RANGE_VIEW_POSITION);
        s.channel_mode = clampToRange (v.channel_mode, RANGE_CHANNEL_MODE);

        s.view.sum_with_layers = asFlag (v.sum_with_layers);
        s.dual_stacked = asFlag (v.dual_stacked);
        s.refresh_rate = clampToRange (v.refresh_rate, RANGE_REFRESH_RATE);
        s.antialiasing = asFlag (v.antialiasing);
        s.wave_grid = clampToRange (v.wave_grid, RANGE_WAVE_GRID);
        s.keep_monitoring = asFlag (v.keep_monitoring);
        s.show_stack_zero_lines = asFlag (v.show_stack_zero_lines);
        s.show_extra_db_lines = asFlag (v.show_extra_db_lines);
        s.show_peak_cross = asFlag (v.hide_peak_cross == 0);
        s.show_instance_id = asFlag (v.hide_instance_id == 0);
        s.use_daw_text = asFlag (v.use_daw_text);
        s.use_daw_colours = asFlag (v.use_daw_colours);
        s.scroll = asFlag (v.scroll);
        s.id_offset = asFlag (v.id_offset);
        s.free_hz_mode = asFlag (v.free_hz_mode);
        s.show_ref_db_lines = asFlag (v.show_ref_db_lines);
        s.show_ref_time_lines = asFlag (v.show_ref_time_lines);

        if (s.free_hz_mode != 0)
        {
            s.setTempo (clampToRange (v.tempo, RANGE_TEMPO), true, true);
            samplesToBeats (record, 0);
        }
    }

    // Steps 11 and 12: the 1100 group with the FFT size and window.
    void applyGroup1100 (TSOUND_STORE& s, const TPRESET_VIEW& v, const TPRESET_FFT& f, uint32_t version)
    {
        s.show_ball = asFlag (v.show_ball);
        s.show_peak_value = asFlag (v.show_peak_value);
        s.wave_follow_mouse = asFlag (v.wave_follow_mouse);
        s.show_fps = asFlag (v.show_fps);
        s.use_gradient = asFlag (v.use_gradient);
        s.secure_summing = asFlag (v.secure_summing);
        s.layers_as_sum = asFlag (v.layers_as_sum);
        s.free_hz = clampToRange (v.free_hz, RANGE_FREE_HZ);
        s.note = clampToRange (v.note, RANGE_NOTE);
        s.octave = clampToRange (v.octave, RANGE_OCTAVE);
        s.show_collisions = asFlag (v.show_collisions);
        s.collision_scale = clampToRange (v.collision_scale, RANGE_COLLISION_SCALE);
        s.collision_tilt = clampToRange (v.collision_tilt, RANGE_COLLISION_TILT);

        auto& c = s.fft;
        c.show_fft = asFlag (f.show_fft);
        c.fft_only = asFlag (f.fft_only);
        c.use_tilt = asFlag (f.use_tilt);
        c.zoom_fft = asFlag (f.zoom_fft);
        c.stack_fft = asFlag (f.stack_fft);
        c.follow_mouse = asFlag (f.follow_mouse);
        c.stroke = asFlag (f.stroke);
        c.fill = asFlag (f.fill);
        c.show_values = asFlag (f.show_values);
        c.optimize_redux = asFlag (f.optimize_redux);
        fft_use_tilt = c.use_tilt;
        c.grid = clampToRange (f.grid, RANGE_FFT_GRID);
        fft_min_db = clampToRange (f.min_db, RANGE_FFT_MIN_DB);
        fft_max_db = clampToRange (f.max_db, RANGE_FFT_MAX_DB);
        fft_avg_decay = clampToRange (f.avg_decay, RANGE_FFT_AVG_DECAY);
        fft_peaks_decay = clampToRange (f.peaks_decay, RANGE_FFT_PEAKS_DECAY);
        fft_tilt = clampToRange (f.tilt, RANGE_FFT_TILT);

        if (version >= V_LOW_END)
        {
            fft_low_end_index = clampToRange (f.low_end_index, RANGE_FFT_LOW_END);
            updateLowestBin();
        }

        // Step 12: both the stored size and the stored window. The window type is written
        // only by the rebuild itself, never while a frame may be reading it.
        const int windowType = clampToRange (f.window_type, RANGE_FFT_WINDOW);
        const int order = 10 + clampToRange (f.fft_size_index, RANGE_FFT_SIZE_INDEX);
        if (windowType != fft_window_type)
            setFftWindow (windowType);
        setFftOrder (c, order);   // the current order changes nothing

        fft_peaks_curve = asFlag (f.peaks_curve);
        fft_inspect_max = asFlag (f.inspect_max);
        buildTiltTables();
        s.view.sum_with_stack = asFlag (v.sum_with_stack);
    }

    // Step 13: the 1128 group.
    void applyGroup1128 (TSOUND_STORE& s, const TPRESET_VIEW& v, const TPRESET_FFT& f, uint32_t version)
    {
        s.wave_split = clampToRange (v.wave_split, RANGE_WAVE_SPLIT);
        s.scope_width = clampToRange (v.scope_width, RANGE_SCOPE_WIDTH);
        s.show_corrolometer = asFlag (v.show_corrolometer_old);
        fft_use_bars = asFlag (f.use_bars);
        fft_colour_per_bar = asFlag (f.colour_per_bar);
        fft_colour_mix = (float) f.colour_mix / 255.0f;
        fft_bar_count = clampToRange (f.bar_count, RANGE_FFT_BAR_COUNT);
        if (version >= V_ENHANCE_BASS)
            fft_enhance_bass = asFlag (f.enhance_bass);

        auto& c = s.fft;
        c.rate_index = clampToRange (f.rate_index, RANGE_FFT_RATE_INDEX);
        c.frame_length = fftFrameLength (c.rate_index, s.rate_factor);
        s.use_opengl = asFlag (f.use_opengl);
        s.opengl_change_pending.raise();

        auto& sp = c.spectro;
        sp.show = asFlag (f.spectro_show);
        sp.only = asFlag (f.spectro_only);
        sp.realtime = asFlag (f.spectro_realtime);
        sp.scroll = asFlag (f.spectro_scroll);
        sp.y_res_exponent = clampToRange (f.spectro_y_res, RANGE_SPECTRO_Y_RES);
        sp.colour_map = clampToRange (f.colour_map, RANGE_SPECTRO_COLOUR_MAP);
        sp.tint_from_sound = asFlag (f.tint_from_sound);
        sp.orientation = clampToRange (f.orientation, RANGE_SPECTRO_ORIENTATION);
        sp.bias = clampToRange (f.spectro_bias, RANGE_SPECTRO_BIAS);
        sp.gain = clampToRange (f.spectro_gain, RANGE_SPECTRO_GAIN);
        sp.alpha = (float) f.spectro_alpha / 255.0f;
        sp.y_res_index = sp.y_res_exponent;
        s.resizeSpectrograms (sp.y_res_index);
        buildSpectroRowTable (spectroRowsForExponent (sp.y_res_exponent));
        buildSpectroColorMap (sp.colour_map);
    }

    // Step 16 without the copies: the 1251 group.
    void applyGroup1251 (TSOUND_STORE& s, const TPRESET& p)
    {
        const auto& v = p.view;
        s.interpolation = clampToRange (p.interpolation, RANGE_INTERPOLATION);
        s.auto_hz.mode = clampToRange (v.auto_hz_mode, RANGE_AUTO_HZ_MODE);
        s.auto_hz.octave = clampToRange (v.auto_hz_octave, RANGE_AUTO_HZ_OCTAVE);
        s.auto_hz.retrigger = asFlag (v.auto_retrigger);
        s.gradient.map = clampToRange (v.gradient_map, RANGE_GRADIENT_MAP);
        const auto correction = (uint32_t) v.gradient_correction;
        s.gradient.gain = gradientCorrectionValue ((uint8_t) (correction & 0xFF));
        s.gradient.contrast = gradientCorrectionValue ((uint8_t) ((correction >> 8) & 0xFF));
        s.gradient.saturation = gradientCorrectionValue ((uint8_t) ((correction >> 16) & 0xFF));

        for (int i = 0; i < SET_COUNT; ++i)
        {
            s.sets.masks[i] = p.set_masks[i];
            putName (s.sets.names, i, readPresetText (p.set_names[i]));
        }

        s.meters_split = clampToRange (p.meters_split, RANGE_METERS_SPLIT);
        s.corro_scale = clampToRange (p.corro_scale, RANGE_CORRO_SCALE);
        s.corro_decay = clampToRange (p.corro_decay, RANGE_CORRO_DECAY);
        s.vu_db_max = clampToRange (p.vu_db_max, vuDbMaxRange (s.vu_db_limits));
        s.vu_db_min = clampToRange (p.vu_db_min, vuDbMinRange (s.vu_db_limits));
        s.corro_samples = clampToRange (p.corro_samples, RANGE_CORRO_SAMPLES);
        s.corro_glow = asFlag (p.corro_glow);
        s.show_corrolometer = asFlag (p.show_corrolometer);
        s.show_vu_meter = asFlag (p.show_vu_meter);
        s.vu_always_lr = asFlag (p.vu_always_lr);
        s.vu_show_rms = asFlag (p.vu_show_rms);
        s.vu_orient = clampToRange (p.vu_orient, RANGE_VU_ORIENT);
        s.vu_peak_hold_ms = clampToRange (p.vu_peak_hold_ms, RANGE_VU_PEAK_HOLD_MS);
        s.vu_rms_window_ms = clampToRange (p.vu_rms_window_ms, RANGE_VU_RMS_WINDOW_MS);
        s.vu_rms_window = vuRmsWindowSamples (s.vu_rms_window_ms, s.sample_rate);
        s.vu_speed = clampToRange (p.vu_speed, RANGE_VU_SPEED);
        s.vu_power = clampToRange (p.vu_power, RANGE_VU_POWER);
        s.show_extra_icons = asFlag (p.show_extra_icons);
        // Written directly: a restore clears no traces, unlike a group selection.
        s.groups.current_group = clampToRange (p.current_group, RANGE_GROUP);
        s.optimize_fast_syncs = asFlag (p.optimize_fast_syncs);
        unpackLufsBits (p.lufs_show_bits);
        lufs_placement = clampToRange (p.lufs_placement, RANGE_LUFS_PLACEMENT);
        lufs_size = clampToRange (p.lufs_size, RANGE_LUFS_SIZE);
        lufs_use_sound_colour = asFlag (p.lufs_use_sound_colour);
        s.values_use_sound_colour = asFlag (v.values_use_sound_colour);
        unpackValueBits (v.values_show_bits, s.values_show);
        s.peak_cross_signed = asFlag (v.peak_cross_signed);
        fft_use_smooth = asFlag (p.use_smooth);
        fft_smooth_factor = clampToRange (p.smooth_factor, RANGE_FFT_SMOOTH_FACTOR);

        for (int g = 0; g < GROUP_COUNT; ++g)
            putName (s.groups.group_names, g, readPresetText (p.group_names[g]));
        for (int g = 0; g < GROUP_COUNT; ++g)
            s.groups.group_colours[g] = p.group_colours[g];
        for (int i = 0; i < SET_COUNT; ++i)
            s.sets.colours[i] = p.set_colours[i];
    }

    // Step 17: the stored copies come back only on free positions, in groups where this
    // instance has no position yet, so an instance never shows twice in one group and no
    // other instance's position is taken over.
    void applyCopies (DATA_MANAGER& record, TSOUND_STORE& s, const uint8_t (&copies)[8])
    {
        const int own = record.instance_index;
        for (const uint8_t stored : copies)
        {
            const int c = (int) (int8_t) stored;
            if (c < 0 || c == own)
                continue;

            auto& slot = s.slots[c];
            if (slot.in_use != 0 || slot.data.load() != nullptr)
            {
                writeLog ("copy not restored: position " + juce::String (c) + " is taken");
                continue;
            }
            bool groupHeld = false;
            for (int id = (c / GROUP_SIZE) * GROUP_SIZE; id < (c / GROUP_SIZE + 1) * GROUP_SIZE; ++id)
                groupHeld = groupHeld || s.slots[id].data.load() == &record;
            if (groupHeld)
            {
                writeLog ("copy not restored: the instance already has a position in the group of " + juce::String (c));
                continue;
            }

            placeCopy (s, own, c);
        }
    }

    // The live fields the views use in place: only numbers and flags may stay.
    void sanitiseLiveFields (TPRESET_VIEW& v)
    {
        v.full_screen = asFlag (v.full_screen);
        v.db_line = finiteOr (v.db_line, DB_LINE_DEFAULT);
        v.marker_a = clampToRange (v.marker_a, RANGE_MARKER_A);
        v.marker_b = clampToRange (v.marker_b, RANGE_MARKER_B);
    }
}

void DATA_MANAGER::applyPreset (bool fromDefaultFile)
{
    // An instance without a position has no position to restore into.
    if (! hasPosition())
        return;

    auto& s = *store;
    // A restore rewrites most of the settings the audio blocks read; they skip their
    // recording until it is done (docs/threads.md, rule 5).
    THANDOVER_REBUILD applying (s.record_access);
    auto& p = preset;
    auto& v = p.view;
    const bool fromHost = ! fromDefaultFile;
    const auto version = (uint32_t) p.version;   // compared unsigned
    preset_held = 1;

    // Conflict test: a block whose identity another position saved was handed to us.
    auto& guard = s.preset_guard;
    if (fromHost)
    {
        if (findConflict (guard, p.preset_id, instance_index))
        {
            guard.conflict = 1;
            guard.banner = CONFLICT_BANNER;
        }
        else
        {
            guard.clearConflict();
        }
    }

    editor_width = clampToRange (p.editor_width, RANGE_EDITOR_WIDTH);
    editor_height = clampToRange (p.editor_height, RANGE_EDITOR_HEIGHT);

    const int storedIndex = v.instance_index;
    if (version >= V_POSITION_SWAP && guard.conflict == 0 && storedIndex < POSITION_COUNT && storedIndex != instance_index)
        swapSlots (instance_index, storedIndex);

    if (version < V_DB_LINE)
        v.db_line = DB_LINE_DEFAULT;

    applyViewSettings (*this, s, v);

    if (version < V_GROUP_1100)
        for (int i = 8; i < 16; ++i)
            v.legacy_hidden[i] = 1;

    if (fromHost)
    {
        if (version >= V_ENABLED)
            s.slots[instance_index].enabled = asFlag (v.enabled);
        else
            for (int i = 0; i < GROUP_SIZE; ++i)
                s.slots[i].enabled = asFlag (v.legacy_hidden[i] == 0);
    }

    if (version >= V_SKIN)
    {
        std::memcpy (&s.skin_main, &p.skin, sizeof (TSKIN3));
    }
    else
    {
        s.skin_main.importLegacy (p.legacy_skin);
        upgradeSkin (p.legacy_skin.version);
    }
    s.skin_main.clampRanges();

    s.slots[instance_index].name = readPresetText (v.sound_name);

    if (version < V_MARKERS)
    {
        v.marker_a = RANGE_MARKER_A.fallback;
        v.marker_b = RANGE_MARKER_B.fallback;
    }
    else if (version >= V_GROUP_1100)
    {
        applyGroup1100 (s, v, p.fft, version);
    }
    sanitiseLiveFields (v);

    if (version >= V_GROUP_1128)
        applyGroup1128 (s, v, p.fft, version);

    if (version >= V_ROLL)
        s.roll = clampToRange (v.roll, RANGE_ROLL);

    if (version >= V_GROUP_1230)
    {
        s.interpolate_only_zoomed = asFlag (v.interpolate_only_zoomed);
        s.show_true_peaks = asFlag (v.show_true_peaks);
        s.dsp.show_lufs = asFlag (v.show_lufs);
    }

    if (version >= V_GROUP_1251)
    {
        applyGroup1251 (s, p);
        // Under a conflict the stored copies may well be another instance's.
        if (fromHost && guard.conflict == 0)
            applyCopies (*this, s, p.copies);
        relaxedStore (s.refresh_toolbar, 1);
    }

    if (version >= V_GLOBAL_LATENCY)
        s.global_latency = clampToRange (v.global_latency, RANGE_LATENCY);

    s.fonts.setScale (s.skin_main.text_scale);
    // A pack's undo would put back the positions, names and skin from before the restore.
    dropPackBackup (s);
    // Raised last, after everything they announce is written: the restore may have moved
    // this instance, placed its copies and renamed it, which an open instances panel shows.
    relaxedStore (s.repaint_all, 1);
    s.instances_changed.raise();
    preset_applied.raise();
}
