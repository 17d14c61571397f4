// The sync page: the length of one sweep, as a beat division of the host tempo or as one
// period of a free frequency (typed, doubled, halved or taken from a note and octave), the
// roll, scrolling and the automatic frequency follower's settings.
// Message thread only (see editor/menus/settings_menu.h). While the page is open, the
// toolbar's hz_slider points to its "Hz" slider.
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

// Cell 20 "beat" opens it with the left button.
constexpr int SYNC_PAGE_CELL = CELL_BEAT;

// " Sync: " and "Scroll": leave free-Hz mode and take the beat division at `index` (held to
// the seven lengths).
void applyBeatDivision (TSOUND_STORE& store, int index);
// "X2" (factor 2) and "/2" (factor 0.5): free-Hz mode on and the sweeps restarted; then,
// unless the new frequency would leave 0.1 .. 4000 Hz, the tempo and the frequency scale by
// the factor and the "Hz" slider follows.
void scaleFreeHz (TOOLBAR& toolbar, double factor);
// " Note: " and "Octave": free-Hz mode on, the sweeps restarted, the note's frequency applied
// and shown on the "Hz" slider.
void applyNoteFrequency (TOOLBAR& toolbar);

void buildSyncPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; nothing runs after it closes.
void showSyncMenu (const TMENU_CONTEXT& context);
