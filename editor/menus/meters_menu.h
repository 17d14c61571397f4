// The meters page: the correlation meter, the VU meter and the split between them.
// Message thread only (see editor/menus/settings_menu.h).
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

// Cell 30 "meters" opens it with the right button.
constexpr int METERS_PAGE_CELL = CELL_METERS;

// The rows, headless.
void buildMetersPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; nothing runs after it closes.
void showMetersMenu (const TMENU_CONTEXT& context);

// "rms window": the ms value into its range, the window in samples for the store's rate.
void applyVuRmsWindow (TSOUND_STORE& store);
