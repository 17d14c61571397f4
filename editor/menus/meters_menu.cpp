/*
 * Builds the meters settings page: a correlation meter submenu, a VU meter submenu and three
 * layout rows, each widget bound straight to a field of the sound store. Each row's callback picks
 * its effect from a small set: refreshing the opening cell, raising meters_visibility_changed,
 * raising vu_redraw, or a cell refresh paired with one of the two flags. Only the rms window row
 * calls applyVuRmsWindow, which keeps the millisecond value and its length in samples in step.
 * showMetersMenu hands the builder to showPage, which owns the page until its menu closes.
 */
#include "editor/menus/meters_menu.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

// Clamps before converting, so the sample count always comes from an in-range millisecond value.
// The conversion uses the store's sample rate at the time of the call, and vu_redraw then lets the
// meter pick up the new window.
void applyVuRmsWindow (TSOUND_STORE& s)
{
    s.vu_rms_window_ms = clampToRange (s.vu_rms_window_ms, RANGE_VU_RMS_WINDOW_MS);
    s.vu_rms_window = vuRmsWindowSamples (s.vu_rms_window_ms, s.sample_rate);
    s.vu_redraw = 1;
}

void buildMetersPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    const float s = context.menu_scale;
    const int w = (int) (100.0f * s);
    // With s = 1.2, rows are 120 wide and (int) (36 x 0.8) = 28 tall, and the page is anchored 1.5
    // x 120 = 180 pixels left of the cell.
    openSettingsPage (page, context, w, (int) ((float) (int) (30.0f * s) * 0.8f), (int) (1.5f * (float) w));
    auto& store = *context.store;

    // Each callback reads the context by value: the page may outlive nothing it captures.
    const auto ownCell = [context] { refreshOwnCell (context); };
    const auto visibility = [context, &store] { refreshOwnCell (context); store.meters_visibility_changed = 1; };
    const auto vuRedraw = [context, &store] { refreshOwnCell (context); store.vu_redraw = 1; };
    // Unlike vuRedraw, this one leaves the opening cell as it is.
    const auto vuRedrawOnly = [&store] { store.vu_redraw = 1; };

    auto& menu = page.menu;
    menu.addSectionHeader ("Meters:");
    menu.addSeparator();

    juce::PopupMenu corro;
    corro.addSectionHeader ("Corrolometer:");
    page.add<kiv_slider> (corro, "Scale corrolometer datas.", "scale", &store.corro_scale,
                          RANGE_CORRO_SCALE.lo, RANGE_CORRO_SCALE.hi, RANGE_CORRO_SCALE.fallback, true, visibility);
    page.add<kiv_sliderInt> (corro, "How many past samples are displayed.", "samples", &store.corro_samples,
                             RANGE_CORRO_SAMPLES.lo, RANGE_CORRO_SAMPLES.hi, 192, false, ownCell);
    page.add<kiv_bool> (corro, "Will apply a blur / glow effect", "Blur / Glow", &store.corro_glow, ownCell);
    page.add<kiv_slider> (corro, "How fast  samples decay/fade out.", "decay", &store.corro_decay,
                          RANGE_CORRO_DECAY.lo, RANGE_CORRO_DECAY.hi, RANGE_CORRO_DECAY.fallback, true, ownCell);
    menu.addSubMenu ("Corrolometer", corro, true);
    menu.addSeparator();

    // Both dB ranges are read from vu_db_limits once, at build time, so a change to the limits
    // reaches these sliders only at the next opening.
    const auto dbMax = vuDbMaxRange (store.vu_db_limits);
    const auto dbMin = vuDbMinRange (store.vu_db_limits);
    juce::PopupMenu vu;
    vu.addSectionHeader ("Vu meter:");
    page.add<kiv_bool> (vu, "If on vu meter always show dual LR. if off show currently selected channel mode.",
                        "always LR", &store.vu_always_lr, vuRedraw);
    page.add<kiv_bool> (vu, "If vu shows RMS values/fader.", "show RMS", &store.vu_show_rms, ownCell);
    page.add<kiv_slider> (vu, "Maximum dB at top of vu meter.", "dB max", &store.vu_db_max,
                          dbMax.lo, dbMax.hi, dbMax.fallback, false, vuRedraw);
    page.add<kiv_slider> (vu, "Minimum dB at bottom of vu meter.", "dB min", &store.vu_db_min,
                          dbMin.lo, dbMin.hi, dbMin.fallback, false, vuRedraw);
    page.add<kiv_slider> (vu, "If more linear / power scale.", "power ratio", &store.vu_power,
                          RANGE_VU_POWER.lo, RANGE_VU_POWER.hi, RANGE_VU_POWER.fallback, false, vuRedrawOnly);
    page.add<kiv_sliderInt> (vu, "Time in ms peaks will be hold before decaying.", "peak hold", &store.vu_peak_hold_ms,
                             RANGE_VU_PEAK_HOLD_MS.lo, RANGE_VU_PEAK_HOLD_MS.hi, 1000, true, vuRedrawOnly);
    page.add<kiv_sliderInt> (vu, "Time in ms for rms window.", "rms window", &store.vu_rms_window_ms,
                             RANGE_VU_RMS_WINDOW_MS.lo, RANGE_VU_RMS_WINDOW_MS.hi, 300, false,
                             [&store] { applyVuRmsWindow (store); });
    page.add<kiv_slider> (vu, "visual speed (smoothed slower decay / real time).", "main speed", &store.vu_speed,
                          RANGE_VU_SPEED.lo, RANGE_VU_SPEED.hi, RANGE_VU_SPEED.fallback, true, vuRedrawOnly);
    page.add<kiv_listbox> (vu, "Orientation of vu meter.", "orient", &store.vu_orient, store.vu_orient_names, 0,
                           [context] (int)
                           {
                               if (context.relayout_editor)
                                   context.relayout_editor();
                           });
    menu.addSubMenu ("Vu meter:", vu, true);
    menu.addSeparator();

    menu.addSectionHeader ("Layout:");
    // Each layout row refreshes the cell and raises the visibility flag, as the corrolometer scale
    // row does.
    page.add<kiv_bool> (menu, "If showing corrolometer.", "Corrolometer", &store.show_corrolometer, visibility);
    page.add<kiv_slider> (menu, "Ratio between corro and vu meter if both are on.", "Split ratio", &store.meters_split,
                          RANGE_METERS_SPLIT.lo, RANGE_METERS_SPLIT.hi, RANGE_METERS_SPLIT.fallback, false, visibility);
    page.add<kiv_bool> (menu, "If showing vu meter.", "Vu meter", &store.show_vu_meter, visibility);
    menu.addSeparator();
}

void showMetersMenu (const TMENU_CONTEXT& context)
{
    showPage (buildMetersPage, context);
}
