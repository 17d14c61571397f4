// The spectrogram page: how the analysers' spectrogram images are computed and drawn.
// Message thread only (see editor/menus/settings_menu.h).
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

// Cell 29 "Img" opens it with the right button.
constexpr int SPECTROGRAM_PAGE_CELL = CELL_IMG;

void buildSpectrogramPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; after it closes the "Img" cell is refreshed and the scope repainted.
void showSpectrogramMenu (const TMENU_CONTEXT& context);
