// Labels, colours and help texts of the toolbar cells (toolbar_cells.h).
#include "editor/toolbar/toolbar_cells.h"
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

namespace
{
// Computes what each of the 32 toolbar cells shows, from the store alone. Cells 0..15 are
// positions of the current group (group × GROUP_SIZE + column), and cells 16..31 are tools that
// index TOOL_NAMES and TOOL_HELP by cell − TOOLBAR_COLUMNS. Both tables must therefore follow the
// order of TTOOLBAR_CELL_ID from CELL_SETS. Labels and help texts come back as strings. Colours
// come back as ARGB, built from the skin's on and off button-text colours or from a position's
// stroke hue. The pointer state passed to toolbarCellColour is the only input not read from the
// store.
const char* const TOOL_NAMES[] = { "sets", "sum", "layers", "stack", "beat", "LR", "lat", "scale",
                                   "clear", "freeze", "skin", "show", "FFT", "Img", "meters", "about" };

// Holds one help text per tool, in TOOL_NAMES order. The "lat" entry is null because
// toolbarHelpText answers that cell itself before it indexes this table, so the null is never
// returned.
const char* const TOOL_HELP[] = {
    " Shows Groups/Sets.  store/recall differents sounds enabled/disabled status. Wheel: group",
    " Show all enabled inputs summed together",
    " Show layers of each inputs overlayed | Rclic to show/hide sum in backround.",
    " Show layers of each inputs stacked | Rclic to show/hide sum at top",
    " Show beat divisions choices. Rclic=fixed/scroll modes.",
    " Choose between showing L,R, mono, side or dual LR or MS channels. | if dual can Rclic to toogle dual/overlay",
    nullptr,   // "lat": depends on the view
    " DragY/wheel = scale. Ctrl = fine. Right clic: reset. Double clic: auto scale according to peak.",
    " Clear ocilloscope buffer. Rclic: clears all buffers",
    " LeftClic: Freeze / stop buffering - RightClic: Bounce content to wav",
    " Shows skin editor | Right part: clic n drag for quick hue adjust.",
    " Menu to choose if show cursor, values ect..",
    " FFT | Lclic: show/hide menu. Wheel: cycle  modes wav/both/spectrum. ",
    " Spectro | Lclic: show/hide spectrogram. Wheel: Alpha. Rclic: menu. ",
    " Meters | Lclic: show/hide meters. Rclic show options Menu. ",
    " Shows about tab informations",
};

int positionOf (const TSOUND_STORE& s, int cell)
{
    // Gives the absolute position id of a top-row cell, for example group 2 and cell 5 gives 2 ×
    // GROUP_SIZE + 5. There is no range check here; the callers pass columns 0..15.
    return s.currentGroup() * GROUP_SIZE + cell;
}

int selectedPosition (const TSOUND_STORE& s)
{
    // positiveModulo keeps a negative or oversized selected_position inside the group, so −1
    // becomes GROUP_SIZE − 1.
    return s.currentGroup() * GROUP_SIZE + positiveModulo (s.view.selected_position, GROUP_SIZE);
}

uint32_t onOff (const TSOUND_STORE& s, bool on)
{
    // Used by the two-state tools: the skin's on colour when the flag is set, the off colour
    // otherwise.
    return (on ? toolbarOnColour (s) : toolbarOffColour (s)).getARGB();
}
}

juce::Colour toolbarOnColour (const TSOUND_STORE& s)
{
    return s.skin_main.getColour (COLOUR_BUTTONS_TEXT_ON);
}

juce::Colour toolbarOffColour (const TSOUND_STORE& s)
{
    return s.skin_main.getColour (COLOUR_BUTTONS_TEXT_OFF);
}

juce::StringArray toolbarCellNames()
{
    juce::StringArray names;
    for (int i = 0; i < TOOLBAR_COLUMNS; ++i)
        names.add (juce::String (i));
    // The 16 column numbers come first, then the 16 tool names, so index i of the result names
    // cell i.
    for (auto* name : TOOL_NAMES)
        names.add (name);
    return names;
}

juce::Colour toolbarPositionColour (const TSOUND_STORE& s, int id)
{
    // Wraps any id onto 0..POSITION_COUNT − 1 before it indexes the stroke and slot arrays.
    id = positiveModulo (id, POSITION_COUNT);
    const juce::Colour stroke (s.skin_main.stroke[id]);
    const auto& light = s.slots[id].enabled ? toolbarOnColour (s) : toolbarOffColour (s);
    // getHue is 0..1, so the hue is passed in degrees. Only the lightness comes from the on or off
    // colour, so a disabled position keeps its hue and takes the off colour's lightness.
    return juce::Colour (hslaToArgb (stroke.getHue() * 360.0f, stroke.getSaturation(), light.getLightness(), 1.0f));
}

juce::Colour toolbarSelectedColour (const TSOUND_STORE& s, float alpha)
{
    const float hue = toolbarPositionColour (s, selectedPosition (s)).getHue();
    // Takes only the hue of the selected position's cell colour. Saturation is fixed at 0.5, and
    // the on colour's lightness is used as HSV brightness.
    return juce::Colour::fromHSV (hue, 0.5f, toolbarOnColour (s).getLightness(), alpha);
}

juce::String toolbarCellLabel (const TSOUND_STORE& s, int cell)
{
    if (cell < 0 || cell >= TOOLBAR_CELLS)
        return {};

    if (cell < TOOLBAR_COLUMNS)
    {
        const int p = positionOf (s, cell);
        // An unused slot shows a single space, not an empty label.
        if (! s.slots[p].in_use)
            return " ";
        // A position for which isCopy is true gets a leading "*" before its name.
        return (s.isCopy (p) ? "*" : "") + s.slots[p].name;
    }

    switch (cell)
    {
        case CELL_SETS:
            // The group index is wrapped into 0..GROUP_COUNT − 1 before the names table is read.
            return s.groups.group_names[positiveModulo (s.currentGroup(), GROUP_COUNT)];
        case CELL_LAYERS:
            return s.view.sum_with_layers ? "sum+layers" : "layers";
        case CELL_STACK:
            return s.view.sum_with_stack ? "sum+stack" : "stack";
        case CELL_BEAT:
            if (s.free_hz_mode)
                return s.auto_hz.mode > 0 ? juce::String ("auto hz") : juce::String (relaxedLoad (s.free_hz), 2) + " hz";
            // The sync index is clamped to 0..6, so the names table is never read out of range.
            return s.sync.names[juce::jlimit (0, 6, s.sync.index)];
        case CELL_LR:
        {
            const int mode = juce::jlimit (0, 5, s.channel_mode);
            // Modes 0..3 show their name alone. Modes 4 and 5 add " 1" while dual_stacked is set
            // and " 2" otherwise.
            if (mode < 4)
                return s.channel_names[mode];
            return s.channel_names[mode] + (s.dual_stacked ? " 1" : " 2");
        }
        case CELL_LAT:
        {
            // In sound view this is the selected position's own offset, elsewhere the global one.
            // These are the same fields the latency drag, wheel and dialog write.
            const int value = s.view.is_sound ? s.slots[selectedPosition (s)].latency : s.global_latency;
            return "lat " + juce::String (value);
        }
        case CELL_SCALE:
            return juce::String (s.view.scale, 2);
        case CELL_FFT:
            // There are three states: "FFT" when shown alone, "FFT+" when shown but not alone, and
            // "FFT-" when hidden.
            if (s.fft.show_fft && s.fft.fft_only)
                return "FFT";
            return s.fft.show_fft ? "FFT+" : "FFT-";
        default:
            // Every tool without a computed label falls back to its static name.
            return TOOL_NAMES[cell - TOOLBAR_COLUMNS];
    }
}

uint32_t toolbarCellColour (const TSOUND_STORE& s, int cell, const TTOOLBAR_CELL_STATE& state)
{
    if (cell >= 0 && cell < TOOLBAR_COLUMNS)
        return toolbarPositionColour (s, positionOf (s, cell)).getARGB();

    switch (cell)
    {
        // Each group has a stored colour, read with the same wrapped index as its name.
        case CELL_SETS:   return (uint32_t) s.groups.group_colours[positiveModulo (s.currentGroup(), GROUP_COUNT)];
        case CELL_SUM:    return onOff (s, s.view.is_sum);
        case CELL_LAYERS: return onOff (s, s.view.is_layers);
        case CELL_STACK:  return onOff (s, s.view.is_stack);
        case CELL_LAT:
            if (! s.view.is_sound)
                return onOff (s, false);
            // The alpha is 0 when the on colour is fully transparent and 1 otherwise, so a
            // transparent on colour also hides this cell.
            return toolbarSelectedColour (s, toolbarOnColour (s).getAlpha() == 0 ? 0.0f : 1.0f).getARGB();
        case CELL_SCALE:  return onOff (s, state.scale_pressed);
        // The cell is lit only while the pointer is down on the clear cell itself.
        case CELL_CLEAR:  return onOff (s, state.hovered_cell == CELL_CLEAR && state.mouse_down);
        case CELL_FREEZE: return onOff (s, s.frozen.load() != 0);
        case CELL_FFT:    return onOff (s, s.fft.show_fft);
        case CELL_IMG:    return onOff (s, s.fft.spectro.show);
        case CELL_METERS: return onOff (s, s.meters_panel_open);
        default:          return onOff (s, false);
    }
}

juce::String toolbarHelpText (const TSOUND_STORE& s, int cell)
{
    if (cell < 0 || cell >= TOOLBAR_CELLS)
        return " ";
    if (cell < TOOLBAR_COLUMNS)
        return " Input | RClic: toggle layer on/off | Drag to swap | DbleC+CTRL: edit name | MidClic: Invert Phase | Wheel: Group";
    if (cell == CELL_LAT)
        return s.view.is_sound ? " For daws not reporting latency, Drag/wheel Y: manual shift in samples. CTRL fine adjust. Dble clic to type value. Rclic to reset"
                               : " Latency | clic a sound number first.";
    // Any other tool reads its text from TOOL_HELP.
    return TOOL_HELP[cell - TOOLBAR_COLUMNS];
}
