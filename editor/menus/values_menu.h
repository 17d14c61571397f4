// The display-values page: lines, peak markers and true peaks, value read-outs, the
// interpolation between samples, the loudness box, more options (among them OpenGL), the
// waveform grid, the transport cursor and whether the scope shows the spectrum, the
// waveforms or both. Message thread only (see editor/menus/settings_menu.h).
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

// Cell 27 "show" opens it with any button.
constexpr int VALUES_PAGE_CELL = CELL_SHOW;

// The " Mode: " list's index, refreshed at each opening: 0 spectrum only, 1 both, 2 waveforms only.
extern int32_t display_mode_choice;

// The index of the store's spectrum flags, and the flags of an index (with the "FFT" cell
// refreshed and the layers laid out again on the editor's next frame).
int displayModeOf (const TSOUND_STORE& store);
void applyDisplayMode (const TMENU_CONTEXT& context, int index);

// The waveform cache is redrawn in full and the record's overlay layer repainted, when the
// record has one.
void overlayRepaint (const TMENU_CONTEXT& context);

void buildValuesPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; nothing runs after it closes.
void showValuesMenu (const TMENU_CONTEXT& context);
