// The channels page: which channel of the traces the views show, and whether a pair is
// drawn stacked or overlaid. Message thread only (see editor/menus/settings_menu.h).
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

// Cell 21 "LR" opens it with the left button.
constexpr int CHANNELS_PAGE_CELL = CELL_LR;

// The " Channel: " list's mirror of TSOUND_STORE::channel_mode, refreshed at each opening.
extern int32_t channel_choice;

void buildChannelsPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; after it closes the channel mode is applied once more.
void showChannelsMenu (const TMENU_CONTEXT& context);
