// The sets manager's grid, gestures and painting; the set dialog is a thin shell over
// applySetEdit. What a press or a drag does to the store: engine/set_operations.h.
#include "editor/panels/set_manager.h"
#include "editor/toolbar/toolbar.h"
#include "editor/panels/name_colour_dialog.h"
#include "engine/data_manager.h"
#include "engine/set_operations.h"
#include "engine/sound_store.h"

namespace
{
// Sent to the help line at level 0 each time the pointer enters the sets manager.
const char* const SETS_TOOLTIP = " Click to select/recall a set. RightClick to store current state to set. DoubleClick to rename n color set.";
}

SET_MANAGER::SET_MANAGER()
    : store (getSoundStore())
{
}

SET_MANAGER::~SET_MANAGER() = default;

void SET_MANAGER::resized()
{
    // A 1 pixel margin on every side keeps the outer cells' borders inside the component.
    area = { 1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2) };
    layoutCells();
}

void SET_MANAGER::layoutCells()
{
    for (int i = 0; i < SET_COUNT; ++i)
    {
        const int c = i % columns;
        // The row wraps every page, so set 19 (column 3, row 1 % 2 = 0) takes the same rectangle
        // as set 3; only the page decides which of the two is shown.
        const int r = (i / columns) % rows;
        // Each cell is inset 1 pixel inside its slot, and its size never goes below 0 when the
        // area is tiny.
        cells[i] = { area.getX() + area.getWidth() * (float) c / (float) columns + 1.0f,
                     area.getY() + area.getHeight() * (float) r / (float) rows + 1.0f,
                     juce::jmax (area.getWidth() / (float) columns - 2.0f, 0.0f),
                     juce::jmax (area.getHeight() / (float) rows - 2.0f, 0.0f) };
    }
}

int SET_MANAGER::setAt (juce::Point<float> p) const
{
    // The page is clamped, so only that page's range is searched: page 1 covers sets 16 to 31.
    const int first = juce::jlimit (0, pages - 1, page) * cells_per_page;
    for (int i = first; i < first + cells_per_page && i < SET_COUNT; ++i)
        if (cells[i].contains (p))
            return i;
    return -1;
}

void SET_MANAGER::mouseEnter (const juce::MouseEvent&)
{
    if (record != nullptr)
        record->message (SETS_TOOLTIP, 0);
}

void SET_MANAGER::mouseMove (const juce::MouseEvent& e)
{
    const int s = setAt (e.position);
    if (s != hovered)
    {
        hovered = s;
        repaint();
    }
}

void SET_MANAGER::mouseDown (const juce::MouseEvent& e)
{
    // Set even on a press outside any cell; the early return leaves pressed at 1 with hovered at
    // -1 until release.
    pressed = 1;
    right_pressed = e.mods.isRightButtonDown() ? 1 : 0;
    hovered = setAt (e.position);
    const int s = hovered;
    if (s < 0)
    {
        repaint();
        return;
    }

    dragging = 0;
    // Source and target start on the pressed set, so a release without a drag swaps nothing.
    drag_source = drag_target = s;
    drag_origin = drag_ghost = cells[s];

    // The store decides whether the press stores (right click) or recalls; this handler only shows
    // the outcome.
    const auto press = pressSet (*store, s, right_pressed != 0);
    if (press.stored)
    {
        store->flash.add (0.0f, cells[s], this);
        if (press.ask_name)
            editSet (s);
    }
    else if (press.was_current)
    {
        // Clearing pressed stops paint from drawing the pressed highlight on the set that was
        // already current.
        pressed = 0;   // the set that was current already: nothing is recalled
    }
    if (press.recalled)
    {
        if (on_repaint)
            on_repaint();
        flashRecall (s, press);
    }
    repaint();
}

void SET_MANAGER::flashRecall (int s, const TSET_PRESS& press)
{
    // The set cell flashes first, then the toolbar cells that the recall changed, drawn on the
    // toolbar itself.
    store->flash.add (0.5f, cells[s], this);
    auto* bar = record != nullptr ? record->toolbar : nullptr;
    if (bar == nullptr)
        return;
    auto flashCell = [this, bar] (int cell) { store->flash.add (0.5f, bar->cells[cell].bounds.toFloat(), bar); };
    for (int p = 0; p < GROUP_SIZE; ++p)
        if (press.enabled_changed & (1 << p))
            flashCell (p);
    if (press.group_changed)
        flashCell (16);
    if (press.mode_changed)
    {
        // Modes 0 to 2 flash cells 17 to 19: mode 1 flashes cell 18. Mode 3 flashes nothing, and a
        // higher mode flashes the previous mode's cell when that mode was 0 to 2.
        if (press.mode <= 2)
            flashCell (17 + press.mode);
        else if (press.mode > 3 && press.previous_mode <= 2)
            flashCell (17 + press.previous_mode);
    }
}

void SET_MANAGER::mouseDrag (const juce::MouseEvent& e)
{
    if (hovered < 0)
        return;
    const auto offset = (e.position - e.mouseDownPosition).roundToInt();
    // The rounded distance must exceed 5: a move of 3 right and 4 down is exactly 5 and still
    // counts as a click, and moving back inside the radius cancels the drag.
    if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) <= 5)
        dragging = 0;
    else
    {
        dragging = 1;
        drag_ghost = drag_origin.translated ((float) offset.x, (float) offset.y);
        // Off any visible cell the target becomes -1, and the release then swaps nothing.
        drag_target = setAt (e.position);
    }
    repaint();
}

void SET_MANAGER::mouseUp (const juce::MouseEvent&)
{
    pressed = 0;
    right_pressed = 0;
    // The swap needs an actual drag, two valid sets and the store's agreement; only a swap that
    // happened calls on_repaint.
    if (dragging && drag_source >= 0 && drag_target >= 0 && swapSets (*store, drag_source, drag_target))
        if (on_repaint)
            on_repaint();
    // Every release ends the drag: a release outside the cells leaves no ghost behind.
    dragging = 0;
    drag_source = drag_target = -1;
    repaint();
}

void SET_MANAGER::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The clicks of a double click have already reached mouseDown, so the set has been pressed
    // before its dialog opens.
    const int s = setAt (e.position);
    if (s >= 0)
        editSet (s);
}

void SET_MANAGER::visibilityChanged()
{
    // Press and hover are dropped on every show or hide, so a panel shown again has no stale
    // highlight.
    pressed = 0;
    right_pressed = 0;
    hovered = -1;
    repaint();
}

void SET_MANAGER::editSet (int s)
{
    if (s < 0 || s >= SET_COUNT)
        return;
    auto& sets = store->sets;
    openNameColourDialog (*this, "Edit set #" + juce::String (sets.current_set) + " name", "Enter set name: ",
                          s < sets.names.size() ? sets.names[s] : juce::String(), juce::Colour ((uint32_t) sets.colours[s]),
                          [this, s] (const TNAME_COLOUR_RESULT& answer)
                          {
                              if (! answer.applied)
                                  return;
                              applySetEdit (*store, s, answer.name, answer.colour);
                              repaint();
                          });
}

void SET_MANAGER::drawName (juce::Graphics& g, int s, juce::Rectangle<float> cell, juce::Colour colour)
{
    g.setColour (colour);
    const auto& names = store->sets.names;
    // The name is drawn 2 pixels below centre; a set without an entry in names draws nothing.
    g.drawText (s < names.size() ? names[s] : juce::String(), cell.translated (0.0f, 2.0f), juce::Justification::centred, false);
}

void SET_MANAGER::paint (juce::Graphics& g)
{
    auto& sets = store->sets;
    // An opaque panel paints all of its area.
    g.fillAll (juce::Colours::black);
    // The background colour is laid at alpha 191 over black, so the result is fully opaque.
    g.fillAll (store->skin_main.getColour (COLOUR_BACKGROUND).withAlpha ((uint8_t) 191));
    const auto font = store->fonts.font_12_bold.withHeight (14.0f);
    g.setFont (font);

    const int first = juce::jlimit (0, pages - 1, page) * cells_per_page;
    for (int i = first; i < first + cells_per_page && i < SET_COUNT; ++i)
    {
        const auto c = cells[i];
        g.setColour (juce::Colour (0xff202020));
        g.fillRect (c);
        const bool rightHere = right_pressed && pressed && hovered == i;
        // The colour strip turns red while the set is right-pressed under the pointer.
        g.setColour (rightHere ? juce::Colour (0xffff5050) : juce::Colour ((uint32_t) sets.colours[i]));
        g.fillRect (c.getX() + 4.0f, c.getY() + 4.0f, juce::jmax (0.0f, c.getWidth() - 8.0f), juce::jmax (0.0f, c.getHeight() / 2.0f - 8.0f));
        g.setColour (juce::Colour (0xff303030));
        g.drawRect (c, 1.0f);
        drawName (g, i, c, juce::Colour (0xff909090));
        // Blank-named sets get a translucent dark veil over the already drawn cell and name.
        if (setNameIsBlank (sets, i))
        {
            g.setColour (juce::Colour (0x80202020));
            g.fillRect (c);
        }
    }

    if (sets.current_set >= 0 && sets.current_set < SET_COUNT)
    {
        g.setColour (juce::Colour (0xff50aaaa));
        g.drawRect (cells[sets.current_set], 2.0f);
    }

    if (hovered >= 0 && hovered < SET_COUNT)
    {
        g.setFont (font.withHeight (pressed ? 16.0f : 14.0f));
        const auto colour = right_pressed && pressed ? juce::Colour (0xffff5050)
                          : pressed                  ? juce::Colour (0xff50ff50)
                                                     : juce::Colour (0xff6b6b6b);
        g.setColour (colour);
        // The outline is 1 pixel wide, 2 while pressed and 3 while right-pressed.
        g.drawRect (cells[hovered], (float) (1 + pressed + (pressed && right_pressed)));
        drawName (g, hovered, cells[hovered], pressed ? colour : juce::Colour (0xff909090));
        g.setFont (font);
    }

    if (dragging)
    {
        g.setColour (juce::Colour (0x8020aaaa));
        g.fillRect (drag_ghost);
        if (drag_target >= 0)
            g.drawRect (cells[drag_target], 4.0f);
        // The ghost carries the source set's name, so the drag shows which set is moving.
        drawName (g, drag_source, drag_ghost, juce::Colour (0xdd40eeee));
    }
}
