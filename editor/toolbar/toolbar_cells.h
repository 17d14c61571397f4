// What each toolbar cell shows: its static name, its label and text colour computed from the
// store, and the help text sent for it. Pure functions of the store (and of the toolbar's
// pressed state for the colours), so the tables are tested without a window.
// Message thread (they read store fields the message thread writes).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct TSOUND_STORE;

constexpr int TOOLBAR_CELLS = 32;
constexpr int TOOLBAR_COLUMNS = 16;

// Tool cells by index (0..15 are the positions of the current group).
enum TTOOLBAR_CELL_ID : int
{
    CELL_SETS = 16, CELL_SUM, CELL_LAYERS, CELL_STACK, CELL_BEAT, CELL_LR, CELL_LAT, CELL_SCALE,
    CELL_CLEAR, CELL_FREEZE, CELL_SKIN, CELL_SHOW, CELL_FFT, CELL_IMG, CELL_METERS, CELL_ABOUT
};

struct TTOOLBAR_CELL
{
    juce::Rectangle<int> bounds;
    juce::String label;
    int32_t colour = (int32_t) 0xff505050;
};

// The pressed state of the toolbar that some colours follow.
struct TTOOLBAR_CELL_STATE
{
    bool scale_pressed = false;
    int hovered_cell = -1;
    bool mouse_down = false;
};

// "0" .. "15", "sets", "sum", ... "about".
juce::StringArray toolbarCellNames();

// The label of cell 0..31 for the current store; empty outside 0..31.
juce::String toolbarCellLabel (const TSOUND_STORE& store, int cell);

// The text colour (ARGB) of cell 0..31.
uint32_t toolbarCellColour (const TSOUND_STORE& store, int cell, const TTOOLBAR_CELL_STATE& state);

// The help text for the cell under the pointer (-1: none).
juce::String toolbarHelpText (const TSOUND_STORE& store, int cell);

// The colour a position's cell shows: the hue and saturation of its stroke colour, the
// lightness of the on colour while enabled, of the off colour otherwise.
juce::Colour toolbarPositionColour (const TSOUND_STORE& store, int positionId);

// The colour of the selected position in sound view as the "lat" cell and the hue strip
// show it: its hue, saturation 0.5, the on colour's lightness as brightness.
juce::Colour toolbarSelectedColour (const TSOUND_STORE& store, float alpha);

juce::Colour toolbarOnColour (const TSOUND_STORE& store);
juce::Colour toolbarOffColour (const TSOUND_STORE& store);
