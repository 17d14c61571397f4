/*
 * Builds the sync settings page and holds the helpers its rows call: choosing a beat division,
 * doubling or halving the free Hz rate, and applying a note's frequency. Store writes in these
 * helpers go through relaxedStore and relaxedLoad, since audio threads read these values without
 * locks. Toolbar effects on the page run through liveToolbar, so a row does nothing to a toolbar
 * that has gone away. The page also hands its Hz slider to the toolbar as hz_slider, which the
 * helpers use to refresh that slider after changing free_hz.
 */
#include "editor/menus/sync_menu.h"
#include "editor/toolbar/toolbar.h"
#include "engine/setting_ranges.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

namespace
{
// Skipped when the toolbar holds no slider.
void refreshHzSlider (TOOLBAR& toolbar)
{
    if (toolbar.hz_slider != nullptr)
        toolbar.hz_slider->refreshFromValue();
}
}

// Leaves free Hz mode and selects a division. The stored, clamped index is read back to look up
// the beats, so durations is indexed only with a value in RANGE_SYNC_INDEX.
void applyBeatDivision (TSOUND_STORE& store, int index)
{
    relaxedStore (store.free_hz_mode, 0);
    relaxedStore (store.sync.index, clampToRange (index, RANGE_SYNC_INDEX));
    relaxedStore (store.sync.beats, store.sync.durations[store.sync.index]);
}

void scaleFreeHz (TOOLBAR& toolbar, double factor)
{
    auto& s = *toolbar.store;
    menu_button_pressed = 0;
    // Free Hz mode and the sweep restart happen before the range check, so a refused factor still
    // leaves free Hz mode on.
    relaxedStore (s.free_hz_mode, 1);
    toolbar.restartSweeps();
    const double hz = (double) relaxedLoad (s.free_hz) * factor;
    // A result outside RANGE_FREE_HZ is refused, not clamped: doubling any rate above half of hi
    // leaves both rate and tempo unchanged.
    if (hz > (double) RANGE_FREE_HZ.hi || hz < (double) RANGE_FREE_HZ.lo)
        return;
    // Tempo is scaled by the same factor as the rate, so doubling takes a tempo of 120 to 240 and
    // keeps tempo and Hz in ratio.
    s.setTempo (relaxedLoad (s.tempo) * factor, false, true);
    relaxedStore (s.free_hz, (float) hz);
    refreshHzSlider (toolbar);
    toolbar.repaint();
}

// The order is: free Hz mode on, sweeps restarted, the toolbar applies the note's Hz, and then the
// slider is refreshed to show the new value.
void applyNoteFrequency (TOOLBAR& toolbar)
{
    auto& s = *toolbar.store;
    relaxedStore (s.free_hz_mode, 1);
    toolbar.restartSweeps();
    toolbar.applyNoteHz();
    refreshHzSlider (toolbar);
}

void buildSyncPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    const float s = context.menu_scale;
    const int w = (int) (100.0f * s);
    const int h = (int) (30.0f * s);
    // With s = 1.2, w = 120, h = 36 and the wider rows are 150.
    const int wide = (int) ((float) w * 1.25f);
    openSettingsPage (page, context, w, h, 0);
    auto& store = *context.store;

    // Every effect goes through the toolbar's apply helpers, while the toolbar exists.
    const auto withToolbar = [context] (auto&& action)
    {
        if (auto* toolbar = liveToolbar (context))
            action (*toolbar);
    };
    const auto syncLength = [withToolbar] { withToolbar ([] (TOOLBAR& t) { t.applySyncLength(); }); };
    const auto noteFrequency = [withToolbar] { withToolbar ([] (TOOLBAR& t) { applyNoteFrequency (t); }); };

    static const juce::StringArray note_name_choices { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };

    auto& menu = page.menu;
    menu.addSectionHeader ("Sync:");
    menu.addSeparator();
    // The list is six rows tall. The widget writes sync.index, then applyBeatDivision clamps it
    // and sets the beats, and the toolbar applies the length.
    page.addSized<kiv_listbox> (menu, w, (int) ((float) h * 6.0f), false, "Sync / loop buffer duration.", " Sync: ",
                                &store.sync.index, store.sync.names, 0, [&store, syncLength] (int i)
                                {
                                    applyBeatDivision (store, i);
                                    syncLength();
                                });
    menu.addSeparator();
    page.add<kiv_slider> (menu, "Change where wavform 'start' is on screen.", "Roll", &store.roll, RANGE_ROLL.lo,
                          RANGE_ROLL.hi, 0.5f, false, syncLength);
    menu.addSeparator();
    page.add<kiv_bool> (menu, "Scroll rather than static.", "Scroll", &store.scroll, [context, &store]
                        {
                            // Toggling scroll reapplies the current division, which also turns
                            // free Hz mode off.
                            applyBeatDivision (store, store.sync.index);
                            repaintScope (context);
                        });
    menu.addSeparator();
    // The rows that follow go into a second column.
    menu.addColumnBreak();

    page.add<kiv_bool> (menu, "free Hz rather than synced beat.", "Free Hz mode", &store.free_hz_mode,
                        [withToolbar] { withToolbar ([] (TOOLBAR& t) { t.restartSweeps(); }); });
    menu.addSeparator();
    auto& hz = page.addSized<kiv_slider> (menu, wide, (int) ((float) h * 0.8f), false,
                                          " Hz value, buffer cycle length/speed", "Hz", &store.free_hz,
                                          RANGE_FREE_HZ.lo, RANGE_FREE_HZ.hi, RANGE_FREE_HZ.fallback, true,
                                          [&store, withToolbar]
                                          {
                                              // Moving the rate implies free Hz mode, so the mode
                                              // is set even if the toggle was off.
                                              relaxedStore (store.free_hz_mode, 1);
                                              withToolbar ([] (TOOLBAR& t)
                                              {
                                                  t.restartSweeps();
                                                  t.applySyncLength();
                                              });
                                          });
    // The toolbar keeps this slider so that scaleFreeHz and applyNoteFrequency can refresh it; the
    // slider is a widget this page owns.
    withToolbar ([&hz] (TOOLBAR& t) { t.hz_slider = &hz; });
    const int buttonHeight = (int) (20.0f * s);
    page.addSized<kiv_button> (menu, w, buttonHeight, false, "double speed", "X2",
                               [withToolbar] { withToolbar ([] (TOOLBAR& t) { scaleFreeHz (t, 2.0); }); });
    page.addSized<kiv_button> (menu, w, buttonHeight, false, "half speed", "/2",
                               [withToolbar] { withToolbar ([] (TOOLBAR& t) { scaleFreeHz (t, 0.5); }); });
    menu.addSeparator();
    page.addSized<kiv_mx> (menu, w, (int) (50.0f * s), false, "Apply Hz of corresponding note/octave.", " Note: ",
                           &store.note, note_name_choices, [noteFrequency] (int) { noteFrequency(); });
    page.addSized<kiv_sliderInt> (menu, wide, (int) ((float) h * 0.8f), false, "Apply Hz of corresponding note/octave.",
                                  "Octave", &store.octave, RANGE_OCTAVE.lo, RANGE_OCTAVE.hi, 0, false, noteFrequency);
    menu.addSeparator();

    const int autoHeight = (int) ((float) h * 0.7f);
    menu.addSectionHeader ("Auto Hz");
    page.addSized<kiv_listbox> (menu, w, autoHeight, false,
                                "Try to detect Hz from custom FFT/Zero crossings algorithm (need FFt on and visible), or from  Midi in received note.",
                                " Auto: ", &store.auto_hz.mode, store.auto_hz.modes, 1,
                                [&store] (int i) { relaxedStore (store.auto_hz.mode, clampToRange (i, RANGE_AUTO_HZ_MODE)); });
    // The auto octave and retrigger rows have no callback; they act only through the values they
    // write.
    page.addSized<kiv_sliderInt> (menu, wide, autoHeight, false,
                                  "Shift octave / Muliply nb of cycles that will be displayed, 1x 2x 4x 8x. ect", "Octave:",
                                  &store.auto_hz.octave, RANGE_AUTO_HZ_OCTAVE.lo, RANGE_AUTO_HZ_OCTAVE.hi, 1, false,
                                  nullptr);
    page.addSized<kiv_bool> (menu, wide, autoHeight, false,
                             "If will try to auto detect cycle start and re-trigger the scope.(for fft mode)",
                             "Auto Retrigg", &store.auto_hz.retrigger, nullptr);
    menu.addSeparator();
}

void showSyncMenu (const TMENU_CONTEXT& context)
{
    showPage (buildSyncPage, context);
}
