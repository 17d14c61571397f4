// The one store that every instance of this build shares inside a host process:
// the traces of the current group, the 128 positions, groups, sets, analysers, meters,
// display settings, request bytes, skins and the look-and-feel. Reached only through
// getSoundStore(). Plain shared memory: the rules in docs/threads.md keep it sound.
#pragma once

#include "engine/store_records.h"
#include "engine/dsp_records.h"
#include "engine/skin.h"
#include "engine/spectrum_analyser.h"
#include "engine/spectrogram.h"
#include "engine/trace_marks.h"
#include "engine/look_holder.h"

#include <mutex>

struct TSOUND_STORE
{
    TSOUND_STORE();
    ~TSOUND_STORE();

    TSOUND_STORE (const TSOUND_STORE&) = delete;
    TSOUND_STORE& operator= (const TSOUND_STORE&) = delete;

    // block, channel, ring index. Untouched until written: a fresh store costs no memory here.
    TTRACES traces;
    // Write counts of the traces, for views that keep what they worked out from them.
    TTRACE_MARKS trace_marks;

    TSLOT slots[POSITION_COUNT];
    TGROUPS groups;
    TSLOT slot_backup[POSITION_COUNT];
    TSKIN3 skin_backup { "backup" };
    bool slot_backup_is_copy[POSITION_COUNT] = {};
    TSPECTRO_MERGE spectro_merge;
    TTRACE_ACCESS trace_access;
    TEDITOR_TRACKER editor_tracker;
    TLOOK_HOLDER look_and_feel;   // a TKIV_LOOK: storeLook() in widgets/kiv_look.h
    int32_t main_instance = 0;
    uint8_t is_standalone = 0;
    uint8_t is_plugin = 0;
    uint8_t is_vst3 = 0;
    uint8_t host_is_fruity_loops = 0;

    // Display flags, one byte each.
    uint8_t show_transport_cursor = 0;
    uint8_t show_wave_values = 1;
    uint8_t values_use_sound_colour = 0;
    uint8_t show_stack_zero_lines = 0;
    uint8_t show_extra_db_lines = 0;
    uint8_t show_peak_cross = 1;
    uint8_t peak_cross_signed = 1;
    uint8_t show_instance_id = 0;
    uint8_t show_corrolometer = 1;
    uint8_t show_vu_meter = 1;
    uint8_t show_ref_db_lines = 0;
    uint8_t show_ref_time_lines = 0;
    uint8_t show_fps = 0;
    uint8_t show_ball = 0;
    uint8_t show_peak_value = 1;
    uint8_t show_extra_icons = 1;
    uint8_t show_collisions = 0;
    uint8_t layers_as_sum = 0;
    uint8_t dual_stacked = 0;
    uint8_t values_show[4] = { 1, 1, 1, 1 };
    uint8_t forced_all_paint = 0;
    uint8_t use_opengl = 0;
    uint8_t show_true_peaks = 0;
    uint8_t use_daw_text = 1;
    uint8_t use_daw_colours = 1;
    uint8_t use_gradient = 0;
    uint8_t secure_summing = 1;
    uint8_t redraw_waves = 1;
    uint8_t refresh_toolbar = 0;
    uint8_t refresh_layout = 0;
    uint8_t repaint_all = 1;                     // relaxed: the frame tick marks the spectra to draw
    uint8_t merge_spectrograms = 0;
    TREQUEST settings_changed { 1 };             // host calls raise, the frame tick takes: resize the spectrograms
    uint8_t meters_visibility_changed = 1;
    TREQUEST opengl_change_pending { 1 };        // a restore or the page raises, the editor takes
    uint8_t midi_force_tempo = 1;

    uint8_t free_hz_mode = 0;
    float free_hz = 2.0f;
    int32_t note = 0;
    int32_t octave = 0;
    TPRESET_GUARD preset_guard;
    TFFT_CONTAINER fft;

    float corro_decay = 0.1f;
    float corro_scale = 1.0f;
    int32_t corro_samples = 192;
    uint8_t corro_glow = 0;
    juce::StringArray vu_orient_names { "vertical", "horizontal", "automatic" };
    int32_t vu_orient = 0;
    float vu_power = 2.0f;
    uint8_t vu_show_rms = 1;
    uint8_t vu_always_lr = 0;
    int32_t vu_peak_hold_ms = 1000;
    float vu_speed = 0.01f;
    int32_t vu_rms_window_ms = 300;
    int32_t vu_rms_window = 13230;
    float vu_db_min = -60.0f;
    float vu_db_max = 6.0f;
    float vu_db_limits[6] = { -60.0f, -80.0f, -18.0f, 3.0f, -12.0f, 12.0f };
    uint8_t vu_redraw = 0;
    float vu_rms_ring[2][48000];  // untouched until written

    TSYNC sync;
    TDUR dur;
    TDSP dsp;
    TFLASH flash;
    TGRADIENT gradient;
    TSETS sets;
    TAUTO_HZ auto_hz;
    TFONTS fonts;
    TSNAPSHOT snapshot;
    TICONS icons;
    TPAINT_MODE paint_mode;
    TVIEW view;
    juce::Rectangle<int> sum_lane;   // the sum's lane in the stack view, written by the waveform layer
    juce::String channel_names[6] { "L", "R", "M", "S", "L+R", "M+S" };
    int32_t channel_mode = 2;
    float meters_split = 0.5f;
    uint8_t meters_panel_open = 0;
    TSKIN3 skin_main { "main" };
    TSKIN3 skin_undo { "undo" };
    TSKIN skin_legacy;

    // Editor, runtime and option fields.
    uint8_t forced_resize = 0;
    uint8_t split_present = 0;
    uint8_t split_dragging = 0;
    uint8_t split_hovered = 0;
    uint8_t mouse_active = 0;
    uint8_t measuring = 0;
    float wave_split = 0.5f;
    float scope_width = 1.0f;
    int64_t created_ms = 0;
    std::atomic<uint8_t> created { 0 };
    int32_t live_instances = 0;
    TREQUEST instances_changed;                  // raised after positions change; the instances panel takes it
    std::atomic<uint8_t> max_instances_reached { 0 };
    std::atomic<uint8_t> frozen { 0 };
    uint8_t host_playing = 0;
    double sample_rate = 44100.0;
    double rate_factor = 1.0;
    double tempo = 150.01;
    int32_t max_latency = 0;
    int32_t host_block_size = 2048;
    int32_t refresh_rate = 1;
    uint8_t antialiasing = 1;
    int32_t global_latency = 0;
    juce::StringArray interpolation_names { "No interpolation", "Linear", "Cubic ", "Bi-quadratic", "Lanczos", "Sinc" };
    int32_t interpolation = 3;
    uint8_t interpolate_only_zoomed = 1;
    int32_t wave_grid = 4;
    uint8_t keep_monitoring = 0;
    uint8_t scroll = 0;
    uint8_t id_offset = 0;
    uint8_t wave_follow_mouse = 0;
    float collision_scale = 1.0f;
    float collision_tilt = 0.5f;
    int32_t paint_mode_index = 2;
    float roll = 0.0f;
    uint8_t icons_hovered = 0;
    uint8_t optimize_fast_syncs = 1;
    juce::String last_folder;
    uint32_t colour_clipboard = 0xFF808080u;   // the skin editor's "copy" and "paste": mid grey before the first copy
    uint8_t text_nudge_grows = 1;              // the skin editor's text size nudges the window +1, then -1, ...
    uint8_t full_screen_taller = 1;            // the full-screen toggle's relayout nudge: +1 first, then -1, ...

    // Guards the per-instance records that other instances' audio threads reach through
    // TSLOT::data (the sum owner, the MIDI counter sync): a processor passes a rebuild on
    // it after withdrawing its record and before destroying it (docs/threads.md).
    THANDOVER record_access;

    // An audio block's recording of a position (by its index in the group) and the group
    // sum's work: one block at a time each (docs/threads.md).
    TEXCLUSIVE position_access[GROUP_SIZE];
    TEXCLUSIVE sum_access;

    // Serialises the processors' constructors and destructors, which hosts may run on
    // several host threads at once: the position claim, live_instances and
    // max_instances_reached. Host threads only; never taken on an audio thread.
    std::mutex instances_lock;

    // First-use initialisation; getSoundStore runs it once per process.
    void initialise();

    // Operations (store_operations.cpp). Message or host thread unless said otherwise.
    void selectInstance (int id);
    int updateMaxLatency();
    void setTrackColour (int id, int32_t colour);
    void setTempo (double bpm, bool force, bool roundToSamples);  // also audio thread
    void setPaintMode (int mode);
    void resizeSpectrograms (int yResExponent);                   // analyser_store.cpp; -1: keep the rows

    // Helpers that name what several operations share.
    int currentGroup() const noexcept { return groups.current_group; }
    bool isCopy (int id) const noexcept { return slots[id].isCopy (id); }
};

// The only way to reach the store. The first call constructs and initialises it.
TSOUND_STORE* getSoundStore();

// The loudness display options, process-wide beside the store.
extern int32_t lufs_placement;
extern float lufs_size;
extern uint8_t lufs_use_sound_colour;
extern uint8_t lufs_show_header;
extern uint8_t lufs_show_source_name;
extern uint8_t lufs_show_short_term;
extern uint8_t lufs_show_max_short_term;
extern uint8_t lufs_show_momentary;
extern uint8_t lufs_show_max_momentary;
extern uint8_t lufs_show_integrated;
extern uint8_t lufs_show_range;

// The colour conversion the resets share: HSL with alpha 1, packed as ARGB.
int32_t packHslColour (float hueDegrees, float saturation, float lightness);

// The lightness curve that lifts blues and violets around x = 0.68.
float resetLightness (float x);

// Records the position a sample count reached, in beats (transport sync). Audio thread.
void samplesToBeats (DATA_MANAGER& record, uint32_t samples);

// Restarting sweeps from the message thread: raises DATA_MANAGER::sweep_restart of every
// in-use position id in first .. first + count - 1 that has a record; each instance's own
// audio thread takes it at its next block (takeSweepRestart), so no thread writes another
// instance's counters.
void requestSweepRestart (TSOUND_STORE& store, int first, int count);
// Audio thread, at the start of a block: a pending restart puts the counters at 0.
void takeSweepRestart (DATA_MANAGER& record) noexcept;
