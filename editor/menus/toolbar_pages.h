// The link between the toolbar's cells and the settings pages: fills the toolbar's page
// hooks, and builds the context a page needs from the toolbar and the cell that opened it.
// Message thread only.
#pragma once

#include "editor/menus/settings_menu.h"

class TOOLBAR;

// Installs the seven settings pages into TOOLBAR::pages.
void installSettingsPages (TOOLBAR& toolbar);

// The context of a page opened from `cell`: the menus' target is the record's editor, the
// anchor the cell's bounds on screen, `closed` what the toolbar does once the page has
// closed, and every callback reaches the toolbar only while it still exists (the host may
// close the editor while the page is open).
TMENU_CONTEXT menuContextForCell (TOOLBAR& toolbar, int cell, std::function<void()> closed = {});
