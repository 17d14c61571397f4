/*
 * Builds the display-values popup page. Each row binds a toggle, slider, combo or list to a field
 * of the sound store or to a variable outside it. Most rows that change what the waves show call
 * overlayRepaint. The display mode has no field of its own: display_mode_choice is recomputed from
 * the store's two FFT flags by displayModeOf at every build. applyDisplayMode writes the chosen
 * index back into both flags. The OpenGL row raises a pending flag and notifies the toolbar only
 * if the toolbar still exists.
 */
#include "editor/menus/values_menu.h"
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/layer_overlay.h"

// Shared by every opening of the page. It starts at 1 ("Both"), but buildValuesPage overwrites it
// from the store before the list reads it.
int32_t display_mode_choice = 1;

// Turns the two flags into the list index. With show_fft off the result is 2, whatever fft_only
// holds. With it on, fft_only picks 0, otherwise 1. For example, show_fft 1 with fft_only 0 gives
// 1.
int displayModeOf (const TSOUND_STORE& store)
{
    if (! store.fft.show_fft)
        return 2;
    return store.fft.fft_only ? 0 : 1;
}

void applyDisplayMode (const TMENU_CONTEXT& context, int index)
{
    auto& store = *context.store;
    // The index is clamped first, so both flags always come from a valid index.
    const int i = clampToRange (index, RANGE_DISPLAY_MODE);
    // Indices 0 and 1 turn the spectrum on and 2 turns it off; fft_only is set only for 0. So
    // applyDisplayMode(0) followed by displayModeOf gives 0 again.
    relaxedStore (store.fft.show_fft, i < 2 ? 1 : 0);   // audio blocks read it
    store.fft.fft_only = i == 0 ? 1 : 0;
    if (context.refresh_cell)
        context.refresh_cell (CELL_FFT);
    store.refresh_layout = 1;
}

void overlayRepaint (const TMENU_CONTEXT& context)
{
    invalidateWaves (context);
    if (context.record != nullptr && context.record->overlay_layer != nullptr)
        context.record->overlay_layer->repaint();
}

void buildValuesPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    // Row sizes follow menu_scale. At scale 1.0, w is 150, h is (int)(33 × 0.8) = 26 and small is
    // (int)(26 × 0.8) = 20. At 1.5, 49.5 truncates to 49, which gives h 39 and small 31.
    const float s = context.menu_scale;
    const int w = (int) (150.0f * s);
    const int h = (int) ((float) (int) (33.0f * s) * 0.8f);
    const int small = (int) ((float) h * 0.8f);
    openSettingsPage (page, context, w, h, 0);
    auto& store = *context.store;
    auto& fft = store.fft;
    // The lambda copies the context, so it is still valid when rows call it after this function
    // has returned.
    const auto overlay = [context] { overlayRepaint (context); };

    // Read again from the store at each build, so the " Mode: " list matches the flags even if
    // they changed elsewhere.
    display_mode_choice = displayModeOf (store);

    // Static, so the choice lists are built once and stay alive after this function returns, while
    // the page's rows may still use them.
    static const juce::StringArray lufs_placement_choices { "Bottom", "Align to vu splitter" };
    static const juce::StringArray wave_grid_choices { " -", "Off", "2", "3", "4", "6", "8" };
    static const juce::StringArray display_mode_choices { "Spectrum only", "Both", "Waveforms only" };

    auto& menu = page.menu;
    menu.addSectionHeader ("Show:");
    menu.addSeparator();

    juce::PopupMenu lines;
    page.add<kiv_bool> (lines, "custom user reference time lines.", "Ref time lines", &store.show_ref_time_lines, overlay);
    page.add<kiv_bool> (lines, "custom user reference dB lines.", "Ref dB lines", &store.show_ref_db_lines, overlay);
    page.add<kiv_bool> (lines, "extra dB lines (-3,-6,-8;-12 ect).", "Extra dB lines", &store.show_extra_db_lines, overlay);
    // addSubMenu takes a copy of the sub-menu, so every row must be in `lines` before this call;
    // rows added afterwards would not appear.
    menu.addSubMenu ("Lines: ", lines, true);
    menu.addSeparator();

    juce::PopupMenu peaks;
    page.add<kiv_bool> (peaks, "Peak Value top right", "Peak value", &store.show_peak_value, overlay);
    page.add<kiv_bool> (peaks, "Peak Cross at max peak position in buffer.", "Peak cross", &store.show_peak_cross, overlay);
    page.add<kiv_bool> (peaks, "Show True peaks / ISP.", "True Peaks", &store.show_true_peaks, overlay);
    page.add<kiv_bool> (peaks,
                        "If red cross is always above center line, or can be bellow if peak is coming from a negative value.",
                        "Signed", &store.peak_cross_signed, overlay);
    menu.addSubMenu ("Peaks:", peaks, true);
    menu.addSeparator();

    juce::PopupMenu values;
    values.addSectionHeader ("Values");
    // With a nullptr callback the flag is only stored and nothing is redrawn.
    page.add<kiv_bool> (values, {}, "Use sound color", &store.values_use_sound_colour, nullptr);
    values.addSeparator();
    values.addSectionHeader ("Wav");
    page.add<kiv_bool> (values, "Wavform values infos", "Values infos Wav", &store.show_wave_values, overlay);
    // The follow-mouse rows store their flag without a redraw, unlike the info rows next to them,
    // which call overlay.
    page.add<kiv_bool> (values, "Wavforms infos follow mouse", "Follow mouse wav", &store.wave_follow_mouse, nullptr);
    values.addSeparator();
    page.addSized<kiv_bool> (values, w, small, false,
                             "Ball on wavform, showing wavform dB at that position in values rectangle.", "Ball wavform",
                             &store.show_ball, overlay);
    // The four labels match values_show[0..3] in this order, and the loop adds one small-height
    // row for each.
    const char* valueNames[] = { "ball db", "ms", "beats", "smp" };
    for (int i = 0; i < 4; ++i)
        page.addSized<kiv_bool> (values, w, small, false, {}, valueNames[i], &store.values_show[i], nullptr);
    values.addSeparator();
    values.addSectionHeader ("Fft");
    page.add<kiv_bool> (values, "fft values infos", "Values infos Fft", &fft.show_values, overlay);
    page.add<kiv_bool> (values, "Fft infos follow mouse", "Follow mouse fft", &fft.follow_mouse, nullptr);
    values.addSeparator();
    menu.addSubMenu ("Values: ", values, true);
    menu.addSeparator();

    juce::PopupMenu interpolation;
    // The list is six rows tall. Its callback clamps the chosen index into RANGE_INTERPOLATION
    // before storing it, so the store never holds an index outside that range.
    page.addSized<kiv_listbox> (interpolation, w, (int) ((float) h * 6.0f), false,
                                "Interpolation mode for curve between discrete samples. (see changelog for more details).",
                                "Interpolation", &store.interpolation, store.interpolation_names, 0,
                                [&store] (int i) { store.interpolation = clampToRange (i, RANGE_INTERPOLATION); });
    page.add<kiv_bool> (interpolation,
                        "Shows intersamples peaks curve only when highly zoomed, faster drawing and saves cpu.",
                        "Only when zoomed", &store.interpolate_only_zoomed, nullptr);
    menu.addSubMenu ("Interpolation:", interpolation, true);
    menu.addSeparator();

    juce::PopupMenu lufs;
    lufs.addSectionHeader ("LUFS");
    page.add<kiv_bool> (lufs,
                        "Show LUFS values (short term, momentary, max, integrated, range.. (double click in datas rect to reset integrated.)",
                        "LUFS", &store.dsp.show_lufs, overlay);
    lufs.addSeparator();
    lufs.addSectionHeader ("Placement");
    // The loudness placement, size, colour and the show rows below write to variables outside the
    // store, and none of them triggers a redraw when changed.
    page.add<kiv_combobox> (lufs, "Where to place in screen.", " ", &lufs_placement, lufs_placement_choices, nullptr);
    lufs.addSeparator();
    // The slider's low, high and fallback values all come from RANGE_LUFS_SIZE.
    page.add<kiv_slider> (lufs, {}, "Size", &lufs_size, RANGE_LUFS_SIZE.lo, RANGE_LUFS_SIZE.hi, RANGE_LUFS_SIZE.fallback,
                          false, nullptr);
    lufs.addSeparator();
    page.add<kiv_bool> (lufs, {}, "use sound color", &lufs_use_sound_colour, nullptr);
    lufs.addSeparator();
    lufs.addSectionHeader ("Show:");
    // Each pair is a label and the flag its row toggles; the loop turns the table into
    // small-height rows in this order.
    const std::pair<const char*, uint8_t*> lufsRows[] = {
        { "header", &lufs_show_header },           { "source name", &lufs_show_source_name },
        { "short term", &lufs_show_short_term },   { "max short term", &lufs_show_max_short_term },
        { "momentary", &lufs_show_momentary },     { "max momentary", &lufs_show_max_momentary },
        { "integrated", &lufs_show_integrated },   { "range", &lufs_show_range },
    };
    for (const auto& row : lufsRows)
        page.addSized<kiv_bool> (lufs, w, small, false, {}, row.first, row.second, nullptr);
    menu.addSubMenu ("Lufs:", lufs, true);
    menu.addSeparator();

    juce::PopupMenu more;
    page.add<kiv_bool> (more, "Stack mode 0dB lines", "Stack 0dB lines", &store.show_stack_zero_lines, overlay);
    more.addSeparator();
    page.add<kiv_bool> (more, "Show full screen, snapshots icon top right.", "Extra icons", &store.show_extra_icons, nullptr);
    more.addSeparator();
    page.add<kiv_bool> (more, "instance id.", "Instance Id", &store.show_instance_id, overlay);
    more.addSeparator();
    page.add<kiv_bool> (more, "Fps", "Fps", &store.show_fps, nullptr);
    more.addSeparator();
    // The editor closes every menu at once and switches 500 ms later.
    page.add<kiv_bool> (more, "Tries to use HW pen GL acceleration if available.", "Use Open GL", &store.use_opengl,
                        [context, &store]
                        {
                            // The flag is raised before the toolbar is told, so whatever handles
                            // on_open_gl_changed already sees the pending change.
                            store.opengl_change_pending.raise();
                            // If the toolbar is gone, or it has no callback, only the raised flag
                            // remains.
                            if (auto* toolbar = liveToolbar (context); toolbar != nullptr && toolbar->on_open_gl_changed)
                                toolbar->on_open_gl_changed();
                        });
    menu.addSubMenu ("More options:", more, true);
    menu.addSeparator();

    page.add<kiv_combobox> (menu, "What kind of grid for wav. (dft: 4)", " Grid Wav: ", &store.wave_grid, wave_grid_choices,
                            [context, &store] (int i)
                            {
                                // The combo's index is clamped to RANGE_WAVE_GRID before the scope
                                // repaints with the new grid.
                                store.wave_grid = clampToRange (i, RANGE_WAVE_GRID);
                                repaintScope (context);
                            });
    menu.addSeparator();
    page.add<kiv_bool> (menu, "Transport playhead cursor", "Transport cursor", &store.show_transport_cursor, nullptr);
    menu.addSeparator();
    // The list is three rows tall, one per mode. It edits display_mode_choice, and its callback
    // turns that index into the store's FFT flags.
    page.addSized<kiv_listbox> (menu, w, (int) ((float) h * 3.0f), false,
                                "If showing fft, waveforms, or both. DbleClic: close.", " Mode: ", &display_mode_choice,
                                display_mode_choices, 0, [context] (int i) { applyDisplayMode (context, i); });
    menu.addSeparator();
}

void showValuesMenu (const TMENU_CONTEXT& context)
{
    showPage (buildValuesPage, context);
}
