// The paint page: paint mode, the host's track colours, the colour gradient and its
// correction, the second channel's colour offset, and the way into the skin editor.
// Message thread only (see editor/menus/settings_menu.h).
#pragma once

#include "editor/menus/settings_menu.h"
#include "editor/toolbar/toolbar_cells.h"

#include <cstdint>

// Cell 26 "skin" opens it with any button.
constexpr int PAINT_PAGE_CELL = CELL_SKIN;

// The " Paint Mode: " list's mirror of TSOUND_STORE::paint_mode_index, refreshed at each opening.
extern int32_t paint_mode_choice;

// The four "2nd color" sliders, each in -1..1: read from the skin's second colour at each
// opening; any slider writes the whole colour back from all four.
struct TSECOND_COLOUR_OFFSETS
{
    float hue = 0.0f, saturation = 0.0f, lightness = 0.0f, alpha = 0.0f;
};
extern TSECOND_COLOUR_OFFSETS second_colour_offsets;

// Hue, HSL saturation and HSL lightness of an ARGB colour, and its alpha, each as 2 x c - 1.
// Saturation is read in the same (HSL) space it is written in, so a colour read and written
// back unchanged stays the same colour.
TSECOND_COLOUR_OFFSETS coloursToOffsets (uint32_t argb);
// The colour from four offsets: each x becomes (x + 1) / 2 held to 0..1; the alpha byte is
// 0 at or below 0, 255 at or above 1, else x' x 255 rounded half to even; the rest is HSL.
uint32_t offsetsToColour (float hue, float saturation, float lightness, float alpha);

// "Use Daw colors" after its toggle: when on, each position of the current group with a host
// colour shows it as the track update does (showTrackColour, engine/track_colour.h; a colour
// of 0 keeps the skin's); in both directions the toolbar is asked to refresh.
void applyDawColours (TSOUND_STORE& store);

void buildPaintPage (TMENU_PAGE& page, const TMENU_CONTEXT& context);
// Builds and shows the page; nothing runs after it closes.
void showPaintMenu (const TMENU_CONTEXT& context);
