// What the store guard keeps and how it puts it back (tests/store_guard.h).
#include "tests/store_guard.h"

#include "editor/menus/channels_menu.h"
#include "editor/menus/paint_menu.h"
#include "editor/menus/settings_menu.h"
#include "editor/menus/values_menu.h"
#include "engine/auto_hz.h"
#include "engine/fft_config.h"
#include "engine/log.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "tests/child_process.h"
#include "tests/desktop_start.h"
#include "tests/editor_fixture.h"
#include "tests/fixture.h"
#include "views/corro_maths.h"
#include "views/fft_tables.h"
#include "views/vu_ballistics.h"
#include "widgets/kiv_item_base.h"
#include "widgets/kiv_look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>
#include <typeinfo>
#include <type_traits>
#include <vector>

// The records kept field by field, with their sizes: a field added to one changes its size
// and stops the build here, so that it is kept below too (then update the size).
#define TRELVIK_KEPT_SIZE(T, size) static_assert (sizeof (T) == (size), #T " has a new field: keep it in tests/store_guard.cpp")
TRELVIK_KEPT_SIZE (TSOUND_STORE, 303302912);
TRELVIK_KEPT_SIZE (TEDITOR_TRACKER, 24);
TRELVIK_KEPT_SIZE (TFLASH, 48);
TRELVIK_KEPT_SIZE (TDSP, 22424);
TRELVIK_KEPT_SIZE (TFFT_CONTAINER, 41689088);
TRELVIK_KEPT_SIZE (TSPECTRO_SETTINGS, 136);
TRELVIK_KEPT_SIZE (TSPECTRO_PIXELS, 40);
TRELVIK_KEPT_SIZE (TSpectrum, 2452288);
#undef TRELVIK_KEPT_SIZE

namespace
{
int tests_started = 0;   // in this process
constexpr int OWN_PROCESS_TIMEOUT_MS = 200000;   // within ctest's 300 s for the case

template <typename T> struct TIS_ATOMIC : std::false_type {};
template <typename T> struct TIS_ATOMIC<std::atomic<T>> : std::true_type {};

// Values saved by copy and put back in the order they were taken. Plain values and arrays of
// them go as bytes, atomics through load and store, other classes through their assignment.
class TKEPT
{
public:
    template <typename... T>
    void keep (T&... values)
    {
        (keepOne (values), ...);
    }

    void restore() const
    {
        for (auto& put_back : restores)
            put_back();
    }

private:
    std::vector<std::function<void()>> restores;

    void keepOne (TREQUEST& request)    { keepOne (request.flag); }
    void keepOne (TEXCLUSIVE& exclusive) { keepOne (exclusive.busy); }
    void keepOne (THANDOVER& handover)  { keep (handover.blocked, handover.users); }

    template <typename T>
    void keepOne (T& value)
    {
        if constexpr (TIS_ATOMIC<T>::value)
        {
            restores.push_back ([&value, v = value.load()] { value.store (v); });
        }
        else if constexpr (std::is_trivially_copyable<T>::value)
        {
            std::vector<uint8_t> bytes (sizeof (T));
            std::memcpy (bytes.data(), &value, sizeof (T));
            restores.push_back ([&value, bytes = std::move (bytes)] { std::memcpy (&value, bytes.data(), sizeof (T)); });
        }
        else if constexpr (std::is_array<T>::value)
        {
            for (auto& element : value)
                keepOne (element);
        }
        else
        {
            static_assert (std::is_copy_assignable<T>::value, "give this kind of value an overload of keepOne");
            restores.push_back ([&value, v = value] { value = v; });
        }
    }
};

// Zero again, as memory that was never written: pages handed back to the system read as
// zero and cost nothing until written again (the traces and a spectrogram backing are
// hundreds of megabytes, of which a test writes a little). The partial pages at the ends
// are written with zeros.
void zeroMemory (void* data, size_t bytes)
{
    const auto page = (uintptr_t) ::sysconf (_SC_PAGESIZE);
    const auto begin = (uintptr_t) data, end = begin + bytes;
    const auto first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    if (last <= first || ::madvise ((void*) first, last - first, MADV_DONTNEED) != 0)
    {
        std::memset (data, 0, bytes);
        return;
    }
    std::memset (data, 0, first - begin);
    std::memset ((void*) last, 0, end - last);
}

// An image's whole pixel memory.
void zeroImage (juce::Image& image)
{
    if (! image.isValid())
        return;
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    zeroMemory (bitmap.data, bitmap.size);
}

// A spectrogram image set ([0] backing, [1] view, [2] column backing, [3] column view) and
// its pixel access: the views and their pointers back as they were, every pixel zero.
void keepImageSet (TKEPT& kept, juce::Image (&images)[4], TSPECTRO_PIXELS& pixels)
{
    kept.keep (images[1], images[3], pixels.image, pixels.stride, pixels.width, pixels.height,
               pixels.column, pixels.column_stride);
}

void zeroImageSet (juce::Image (&images)[4])
{
    for (auto& image : images)
        zeroImage (image);
}

void keepAnalyser (TKEPT& kept, TSpectrum& a)
{
    keepImageSet (kept, a.images, a.pixels);
    kept.keep (a.halfband_state, a.trace_index, a.round_peaks, a.path_margin, a.active, a.column,
               a.zoom_fraction, a.zoom_length_factor, a.draw_flags, a.ring_write, a.detected_hz, a.stage_times);
}

// Curves, rings and pixels as a fresh analyser has them. The arrays stay where they are:
// only what the current order uses is zeroed, as every clear does.
void zeroAnalyser (TSpectrum& a)
{
    a.clear();
    for (auto* path : { &a.curve_paths[0], &a.curve_paths[1], &a.peak_paths[0], &a.peak_paths[1] })
        path->clear();
    zeroImageSet (a.images);
}

void keepStore (TKEPT& kept, TSOUND_STORE& s)
{
    // Positions and their records, groups, sets and the pack's undo backup.
    kept.keep (s.slots, s.groups, s.slot_backup, s.skin_backup, s.slot_backup_is_copy, s.spectro_merge,
               s.trace_access, s.main_instance, s.is_standalone, s.is_plugin, s.is_vst3, s.host_is_fruity_loops);
    kept.keep (s.editor_tracker.store, s.editor_tracker.any_editor_open, s.editor_tracker.open_editor_count,
               s.editor_tracker.main_pick_pending);

    // Display flags, requests and settings.
    kept.keep (s.show_transport_cursor, s.show_wave_values, s.values_use_sound_colour, s.show_stack_zero_lines,
               s.show_extra_db_lines, s.show_peak_cross, s.peak_cross_signed, s.show_instance_id,
               s.show_corrolometer, s.show_vu_meter, s.show_ref_db_lines, s.show_ref_time_lines, s.show_fps,
               s.show_ball, s.show_peak_value, s.show_extra_icons, s.show_collisions, s.layers_as_sum,
               s.dual_stacked, s.values_show, s.forced_all_paint, s.use_opengl, s.show_true_peaks,
               s.use_daw_text, s.use_daw_colours, s.use_gradient, s.secure_summing, s.redraw_waves,
               s.refresh_toolbar, s.refresh_layout, s.repaint_all, s.merge_spectrograms, s.settings_changed,
               s.meters_visibility_changed, s.opengl_change_pending, s.midi_force_tempo);
    kept.keep (s.free_hz_mode, s.free_hz, s.note, s.octave, s.preset_guard);
    kept.keep (s.corro_decay, s.corro_scale, s.corro_samples, s.corro_glow, s.vu_orient_names, s.vu_orient,
               s.vu_power, s.vu_show_rms, s.vu_always_lr, s.vu_peak_hold_ms, s.vu_speed, s.vu_rms_window_ms,
               s.vu_rms_window, s.vu_db_min, s.vu_db_max, s.vu_db_limits, s.vu_redraw, s.vu_rms_ring);
    kept.keep (s.sync, s.dur, s.gradient, s.sets, s.auto_hz, s.fonts, s.snapshot, s.icons, s.paint_mode, s.view,
               s.sum_lane, s.channel_names, s.channel_mode, s.meters_split, s.meters_panel_open, s.skin_main,
               s.skin_undo, s.skin_legacy);
    kept.keep (s.flash.counter, s.flash.frame_limit, s.flash.hue, s.flash.rects, s.flash.outline_width,
               s.flash.audio_request, s.flash.audio_hue, s.flash.audio_x);

    // Editor, runtime and option fields.
    kept.keep (s.forced_resize, s.split_present, s.split_dragging, s.split_hovered, s.mouse_active, s.measuring,
               s.wave_split, s.scope_width, s.created_ms, s.created, s.live_instances, s.instances_changed,
               s.max_instances_reached, s.frozen, s.host_playing, s.sample_rate, s.rate_factor, s.tempo,
               s.max_latency, s.host_block_size, s.refresh_rate, s.antialiasing, s.global_latency,
               s.interpolation_names, s.interpolation, s.interpolate_only_zoomed, s.wave_grid, s.keep_monitoring,
               s.scroll, s.id_offset, s.wave_follow_mouse, s.collision_scale, s.collision_tilt,
               s.paint_mode_index, s.roll, s.icons_hovered, s.optimize_fast_syncs, s.last_folder,
               s.colour_clipboard, s.text_nudge_grows, s.full_screen_taller);
    kept.keep (s.record_access, s.position_access, s.sum_access, storeLook (s).scale);

    // The meters' peaks, followers and requests; the loudness meters start again afterwards.
    auto& d = s.dsp;
    kept.keep (d.peak_sum, d.peaks, d.true_peak_sum, d.true_peaks, d.zero_cross_sum, d.zero_cross, d.envelopes,
               d.show_lufs, d.peak_reset, d.peak_reset_sum);

    // The spectrum settings, the merged spectrogram and the 17 analysers.
    auto& f = s.fft;
    kept.keep (f.show_fft, f.fft_only, f.use_tilt, f.zoom_fft, f.stack_fft, f.follow_mouse, f.stroke, f.fill,
               f.show_values, f.optimize_redux, f.grid, f.redraw, f.frame_length, f.rate_index);
    auto& sp = f.spectro;
    kept.keep (sp.show, sp.only, sp.scroll, sp.realtime, sp.merging, sp.tint_from_sound, sp.orientation, sp.alpha,
               sp.gain, sp.bias, sp.y_res_exponent, sp.y_res_index, sp.colour_map, sp.colour_map_names,
               sp.resize_request);
    keepImageSet (kept, sp.images, sp.pixels);
    keepAnalyser (kept, f.sum_analyser);
    for (auto& analyser : f.analysers)
        keepAnalyser (kept, analyser);
}

// The process-wide values beside the store. The tables built from the FFT settings go back
// by value too; the spectrogram's row table and colour map are rebuilt (their builders also
// fill tables of their own), and the spectrum layer's axis cache is marked stale.
void keepProcessValues (TKEPT& kept)
{
    kept.keep (fft_order, fft_size, fft_half_size, fft_path_reserve, fft_window_type, fft_window, fft_half_window,
               fft_window_length, fft_half_window_length, fft_ready, fft_sample_rate, fft_rate_above_48k,
               fft_low_end_index, fft_lowest_bin, fft_min_db, fft_max_db, fft_avg_decay, fft_peaks_curve,
               fft_peaks_decay, fft_inspect_max, fft_enhance_bass, fft_use_tilt, fft_tilt, fft_tilt_table,
               fft_half_tilt_table, fft_tilt_log2_table, fft_half_tilt_log2_table, fft_handover);
    kept.keep (fft_use_bars, fft_bar_count, fft_colour_per_bar, fft_colour_mix, fft_use_smooth, fft_smooth_factor);
    kept.keep (fft_bin_y, spectro_hover_rect, fft_bin_flash, fft_bin_flash_start_ms);
    kept.keep (lufs_placement, lufs_size, lufs_use_sound_colour, lufs_show_header, lufs_show_source_name,
               lufs_show_short_term, lufs_show_max_short_term, lufs_show_momentary, lufs_show_max_momentary,
               lufs_show_integrated, lufs_show_range);
    kept.keep (vu_rms_pos, vu_rms_weight, vu_rms_weight_set, vu_zero_db_x, corro_width_avg, corro_pan_avg,
               auto_hz_last_crossing);
    kept.keep (channel_choice, paint_mode_choice, second_colour_offsets, fft_size_choice, fft_window_choice,
               display_mode_choice, settings_menu_open, menu_button_pressed);
}

// What the environment variables were.
struct TENVIRONMENT
{
    juce::String home;
    bool had_home = false;
    juce::String xdg_config_home;
    bool had_xdg_config_home = false;

    static TENVIRONMENT now()
    {
        TENVIRONMENT e;
        if (const char* h = ::getenv ("HOME"))
            e.home = h, e.had_home = true;
        if (const char* x = ::getenv ("XDG_CONFIG_HOME"))
            e.xdg_config_home = x, e.had_xdg_config_home = true;
        return e;
    }

    void restore() const
    {
        if (had_home)
            ::setenv ("HOME", home.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
        if (had_xdg_config_home)
            ::setenv ("XDG_CONFIG_HOME", xdg_config_home.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }
};
}

bool rerunInOwnProcess()
{
    if (tests_started <= 1)
        return false;

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto run = runChild (ownCaseCommand (std::string (test->test_suite_name()) + "." + test->name()),
                               OWN_PROCESS_TIMEOUT_MS);
    std::cout << run.output;
    const auto passed = childVerdict (run, ONE_CASE_PASSED);
    if (! passed && childVerdict (run, ONE_CASE_SKIPPED))
        [] { GTEST_SKIP() << "skipped in a process of its own"; }();
    else
        EXPECT_TRUE (passed) << "in a process of its own";
    return true;
}

struct TSTORE_GUARD::TSAVED
{
    TKEPT kept;
    TENVIRONMENT environment;
    juce::Array<juce::Component*> windows;   // on the desktop
    int32_t live_instances = 0;
    int32_t fft_order_before = 0;
    int32_t spectro_rows_before = 0;
    std::vector<float> spectro_row_table_before;
    uint32_t spectro_map_version_before = 0;
};

TSTORE_GUARD::TSTORE_GUARD() = default;
TSTORE_GUARD::~TSTORE_GUARD() = default;

void TSTORE_GUARD::OnTestProgramStart (const ::testing::UnitTest&)
{
    // The store is made here, before the first test, in the process's private HOME: no test
    // ever reads or writes the real Documents, and every test finds the same store. The
    // desktop first, after the display's settings (tests/desktop_start.h).
    redirectHome (false, false);
    startTestDesktop();
    getSoundStore();
}

void TSTORE_GUARD::OnTestStart (const ::testing::TestInfo&)
{
    ++tests_started;
    auto& store = *getSoundStore();
    saved = std::make_unique<TSAVED>();
    saved->environment = TENVIRONMENT::now();
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        saved->windows.add (juce::Desktop::getInstance().getComponent (i));
    saved->live_instances = store.live_instances;
    keepStore (saved->kept, store);
    keepProcessValues (saved->kept);
    saved->fft_order_before = fft_order;
    saved->spectro_rows_before = spectro_row_count;
    saved->spectro_row_table_before.assign (spectro_row_table, spectro_row_table + SPECTRO_MAX_ROWS);
    saved->spectro_map_version_before = spectro_map_version;

    // Each test decides the log at its first line, in the HOME it prepares.
    restartLog();
}

void TSTORE_GUARD::OnTestEnd (const ::testing::TestInfo&)
{
    if (saved == nullptr)
        return;

    // Nothing a test opened stays modal: the boxes close and their callbacks run now, not
    // in the next test, and no other window stays on the desktop.
    auto* modals = juce::ModalComponentManager::getInstance();
    if (modals->getNumModalComponents() > 0)
    {
        for (int i = modals->getNumModalComponents(); --i >= 0;)
            if (auto* modal = modals->getModalComponent (i))
                modal->exitModalState (0);
        runUntilNoModal();
    }
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); ! saved->windows.contains (window))
            ADD_FAILURE() << "a window stayed on the desktop: " << typeid (*window).name() << " \""
                          << window->getName() << "\"";

    // No processor outlives the test: its record would point into positions put back below.
    auto& store = *getSoundStore();
    if (store.live_instances != saved->live_instances)
        ADD_FAILURE() << store.live_instances - saved->live_instances << " processor(s) outlived the test";

    // Nor does a process it started, directly or through the framework (tests/child_process.h).
    for (const auto& child : endLeftChildren())
        ADD_FAILURE() << "a process the test started was still running (killed): " << child.pid << " " << child.name;

    // The analysers' engines follow the order; the values below then go back exactly.
    setFftOrder (store.fft, saved->fft_order_before);
    saved->kept.restore();

    if (spectro_row_count != saved->spectro_rows_before
        || std::memcmp (spectro_row_table, saved->spectro_row_table_before.data(), sizeof (spectro_row_table)) != 0)
        buildSpectroRowTable (saved->spectro_rows_before);
    if (spectro_map_version != saved->spectro_map_version_before)
        buildSpectroColorMap (store.fft.spectro.colour_map);
    fft_axis_cache = { 0, 0, 2, 2 };

    // Recorded data as a fresh store holds it. The clear of the traces counts as a write.
    zeroMemory (&store.traces, sizeof (store.traces));
    for (int block = 0; block < TRACE_BLOCKS; ++block)
        store.trace_marks.wrote (block, 0, TRACE_LENGTH);
    zeroAnalyser (store.fft.sum_analyser);
    for (auto& analyser : store.fft.analysers)
        zeroAnalyser (analyser);
    zeroImageSet (store.fft.spectro.images);
    store.dsp.loudness_sum.reset();
    for (auto& meter : store.dsp.loudness)
        meter.reset();

    saved->environment.restore();
    emptyTestHome();
    restartLog();
    saved.reset();
}
