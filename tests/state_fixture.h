// Shared by the state block tests: live processors in a private HOME, host saves and
// restores as the host does them, and a block with a non-default value in every field
// that a restore applies.
#pragma once

#include "engine/data_manager.h"
#include "engine/fft_config.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tests/fixture.h"

#include <cstring>
#include <memory>
#include <vector>

using TBYTES = std::vector<uint8_t>;

template <typename T>
T readAt (const TBYTES& image, size_t offset)
{
    T value;
    std::memcpy (&value, image.data() + offset, sizeof (T));
    return value;
}

inline TBYTES imageOf (const TPRESET& block)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (&block);
    return TBYTES (bytes, bytes + sizeof (TPRESET));
}

inline TPRESET blockOf (const TBYTES& image)
{
    TPRESET block;
    std::memcpy (&block, image.data(), sizeof (TPRESET));
    return block;
}

// Live processors in one process; the first is built after HOME points at a private folder.
struct TSTATE_FIXTURE
{
    TTEST_HOME home = redirectHome (true, false);
    std::vector<std::unique_ptr<TrelvikAudioProcessor>> instances;

    TrelvikAudioProcessor& add()
    {
        instances.push_back (std::make_unique<TrelvikAudioProcessor>());
        return *instances.back();
    }

    TSOUND_STORE& store() { return *getSoundStore(); }
};

// getStateInformation as a host calls it.
inline TBYTES hostSave (TrelvikAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
    return TBYTES (bytes, bytes + chunk.getSize());
}

// setStateInformation as a host calls it.
inline void hostRestore (TrelvikAudioProcessor& p, const TBYTES& image)
{
    p.setStateInformation (image.data(), (int) image.size());
}

inline void hostRestore (TrelvikAudioProcessor& p, const TPRESET& block)
{
    hostRestore (p, imageOf (block));
}

// A restore from the default preset file, without the file.
inline void defaultFileRestore (TrelvikAudioProcessor& p, const TPRESET& block)
{
    std::memcpy (&p.record.preset, &block, sizeof (TPRESET));
    p.record.preset.view.instance_index = (uint8_t) p.record.instance_index;
    p.record.applyPreset (true);
}

// A version-1310 block addressed to position `ownId` with every applied field away from
// its default (and inside its range, at values that survive a pack exactly), so a test can
// tell an applied field from one left alone.
inline TPRESET craftedBlock (int ownId)
{
    TPRESET p;
    p.preset_id = 0;
    p.version = 1310;
    p.editor_width = 1111;
    p.editor_height = 333;
    p.smooth_factor = 0.25f;
    p.use_smooth = 1;
    p.show_extra_icons = 0;
    p.current_group = 3;
    p.optimize_fast_syncs = 0;
    p.interpolation = 5;

    auto& v = p.view;
    v.view_position = 7;
    v.scale = 2.5f;
    v.show_wave_values = 0;
    v.show_transport_cursor = 1;
    v.view_mode = 9;
    v.sync_index = 5;
    v.channel_mode = 4;
    v.paint_mode = 1;
    v.sound_latency = 4321;
    for (auto& b : v.legacy_hidden)
        b = 0;
    v.enabled = 0;
    v.auto_retrigger = 0;
    v.values_use_sound_colour = 1;
    v.values_show_bits = 0x05;
    v.peak_cross_signed = 0;
    v.global_latency = 777;
    std::memcpy (v.sound_name, "kick            ", 16);
    v.sum_with_layers = 1;
    v.dual_stacked = 1;
    v.refresh_rate = 4;
    v.antialiasing = 0;
    v.wave_grid = 6;
    v.full_screen = 1;
    v.keep_monitoring = 1;
    v.instance_index = (uint8_t) ownId;
    v.show_stack_zero_lines = 1;
    v.show_extra_db_lines = 1;
    v.hide_peak_cross = 1;
    v.hide_instance_id = 0;
    v.use_daw_text = 0;
    v.use_daw_colours = 0;
    v.scroll = 1;
    v.id_offset = 1;
    v.free_hz_mode = 1;
    v.show_ref_db_lines = 1;
    v.show_ref_time_lines = 1;
    v.tempo = 123.0;
    v.db_line = -12.0f;
    v.marker_a = 0.375f;
    v.marker_b = 0.625f;
    v.show_ball = 1;
    v.show_peak_value = 0;
    v.wave_follow_mouse = 1;
    v.show_fps = 1;
    v.use_gradient = 1;
    v.secure_summing = 0;
    v.layers_as_sum = 0;
    v.show_collisions = 1;
    v.free_hz = 3.5f;
    v.note = 9;
    v.octave = 3;
    v.collision_scale = 4.0f;
    v.collision_tilt = 0.75f;
    v.sum_with_stack = 1;
    v.show_corrolometer_old = 1;
    v.interpolate_only_zoomed = 0;
    v.show_true_peaks = 1;
    v.wave_split = 0.625f;
    v.scope_width = 0.5f;
    v.roll = 0.375f;
    v.show_lufs = 1;
    v.auto_hz_mode = 2;
    v.auto_hz_octave = 4;
    v.gradient_map = 1;
    v.gradient_correction = 0x00C8331A;   // gain, contrast, saturation away from 0

    auto& f = p.fft;
    f.show_fft = 1;
    f.fft_only = 1;
    f.use_tilt = 0;
    f.zoom_fft = 0;
    f.stack_fft = 0;
    f.follow_mouse = 1;
    f.stroke = 0;
    f.fill = 0;
    f.show_values = 0;
    f.optimize_redux = 0;
    f.grid = 3;
    f.enhance_bass = 0;
    f.min_db = -90.0f;
    f.max_db = 6.0f;
    f.avg_decay = 0.25f;
    f.peaks_decay = 0.75f;
    f.tilt = 0.25f;
    f.window_type = 4;
    f.fft_size_index = 1;
    f.peaks_curve = 1;
    f.inspect_max = 1;
    f.use_bars = 1;
    f.colour_per_bar = 1;
    f.colour_mix = 51;
    f.bar_count = 100;
    f.rate_index = 4;
    f.use_opengl = 1;
    f.low_end_index = 4;
    f.spectro_show = 1;
    f.spectro_only = 1;
    f.spectro_realtime = 1;
    f.spectro_scroll = 1;
    f.spectro_y_res = 2;
    f.colour_map = 5;
    f.tint_from_sound = 0;
    f.orientation = 3;
    f.spectro_bias = 1.25f;
    f.spectro_gain = 4.0f;
    f.spectro_alpha = 204;

    p.meters_split = 0.75f;
    p.corro_scale = 2.0f;
    p.corro_decay = 0.25f;
    p.vu_db_max = 9.0f;
    p.vu_db_min = -40.0f;
    p.corro_samples = 300;
    p.vu_power = 3.5f;
    p.vu_peak_hold_ms = 5000;
    p.vu_rms_window_ms = 450;
    p.vu_speed = 0.5f;
    p.lufs_show_bits = 0xA5;
    p.lufs_size = 1.5f;
    p.corro_glow = 1;
    p.show_corrolometer = 1;   // as the old copy at 305, so a save writes both alike
    p.show_vu_meter = 0;
    p.vu_always_lr = 1;
    p.vu_show_rms = 0;
    p.vu_orient = 2;
    p.lufs_placement = 1;
    p.lufs_use_sound_colour = 0;

    const char* groupNames[8] = { "Drums", "Bass", "Keys", "Vox", "Fx", "Pads", "Gtr", "Bus" };
    for (int g = 0; g < 8; ++g)
    {
        p.group_colours[g] = (int32_t) (0xFF102030u + (uint32_t) g);
        writePresetText (p.group_names[g], groupNames[g], true);
    }
    for (int i = 0; i < 32; ++i)
    {
        p.set_masks[i] = 0x00100000 + i;
        p.set_colours[i] = (int32_t) (0xFF405060u + (uint32_t) i);
        writePresetText (p.set_names[i], "set" + juce::String (i), true);
    }

    p.skin.loadTemplate (3);
    p.skin.text_scale = 1.5f;
    p.skin.colours[0] = 0xFF123456u;
    return p;
}
