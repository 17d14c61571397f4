// The instances manager's painting: the map with its group labels, cells, copy links, the
// floating cell of a drag, the status lines and the buttons. Reads only.
#include "editor/panels/instances_setup.h"
#include "engine/data_manager.h"
#include "engine/sound_store.h"

namespace
{
// Colour of the text shadows, which are drawn a few pixels offset before the same text in its own
// colour.
constexpr uint32_t SHADOW = 0xa0202020;
}

void INSTANCES_SETUP::paint (juce::Graphics& g)
{
    // Without a record the panel paints nothing at all.
    if (record == nullptr)
        return;
    auto& s = *store;

    // Labels changed elsewhere: relabel and draw at once. An opaque panel paints all of its
    // area every time, or what lay beneath would show through.
    if (s.groups.changed)
    {
        // The flag is cleared before relabelling, so one change costs a single refreshCells.
        s.groups.changed = 0;
        refreshCells();
    }
    // Taken before the positions are read: a change meanwhile asks for the next paint.
    if (s.instances_changed.take())
    {
        // Relabels the cells from the new positions and calls dropPackBackup with the store, as
        // mouseUp also does before a swap or copy.
        refreshCells();
        dropPackBackup (s);
    }

    const auto background = s.skin_main.getColour (COLOUR_BACKGROUND);
    const bool setsView = s.sets.sets_view != 0;
    // The sets view does not draw the map; it draws only a translucent footer band and a dark
    // strip under the buttons.
    if (setsView)
    {
        // An alpha of 0xbf (191 of 255) leaves the background about three quarters opaque.
        g.setColour (background.withAlpha ((uint8_t) 0xbf));
        g.fillRect (0.0f, (float) height - footer_height, (float) width, footer_height);
        g.setColour (juce::Colour (0x80202020));
        g.fillRect (20, height - 55, width, 35);
    }
    else
    {
        // Black comes first, so a skin background with some transparency is blended over black
        // rather than over what was painted before.
        g.fillAll (juce::Colours::black);
        g.fillAll (background);
        drawMap (g);
    }

    // Buttons are drawn in both views, after the map so they sit on top of it.
    drawButtons (g);

    if (! setsView)
    {
        g.setFont (juce::Font (13.0f));
        g.setColour (juce::Colour (0xff808080));
        // The warning is right-justified in a 150 px wide block at 80% of the width, with its
        // baseline at 96% of the height; a 600 × 400 panel gives x 480 and baseline 384.
        g.drawMultiLineText ("! changing map \n can break sets ! ", (int) ((float) width * 0.8f), (int) ((float) height * 0.96f),
                             150, juce::Justification::right, 0.0f);
        g.setFont (s.fonts.font_12_bold_italic.withHeight (16.0f));
        g.setColour (juce::Colour (0xff909090));
        g.drawText (" Map ", local_bounds.translated (5, 5), juce::Justification::topLeft, false);
    }
}

void INSTANCES_SETUP::drawMap (juce::Graphics& g)
{
    auto& s = *store;

    // 1. Group labels.
    g.setFont (s.fonts.font_12_bold_italic.withHeight (14.0f));
    // Each group label is drawn twice: first the shadow, shifted 3 px right and down, then the
    // name in the group's own colour, right-aligned.
    for (int i = 0; i < GROUP_COUNT; ++i)
    {
        const auto r = group_label_rects[i];
        g.setColour (juce::Colour (0xff303030));
        g.fillRect (r);
        const auto name = s.groups.group_names[i];
        g.setColour (juce::Colour (SHADOW));
        g.drawText (name, r.translated (3.0f, 3.0f), juce::Justification::centredRight, true);
        g.setColour (juce::Colour ((uint32_t) s.groups.group_colours[i]));
        g.drawText (name, r, juce::Justification::centredRight, true);
    }

    // 2. Column numbers above group "A".
    g.setFont (s.fonts.font_11_italic.withHeight (13.0f));
    // The numbers 0 to GROUP_SIZE-1 come from the first row of cells. Each shadow sits 3 px right
    // of and 3 px below its grey number.
    for (int c = 0; c < GROUP_SIZE; ++c)
    {
        const auto b = cells[c].bounds;
        g.setColour (juce::Colour (SHADOW));
        g.drawText (juce::String (c), b.withPosition (b.getX() + 3.0f, b.getY() - 14.0f), juce::Justification::centredTop, true);
        g.setColour (juce::Colour (0xff909090));
        g.drawText (juce::String (c), b.withPosition (b.getX(), b.getY() - 17.0f), juce::Justification::centredTop, true);
    }

    // 3. Cells.
    g.setFont (s.fonts.font_12.withHeight (12.0f));
    // Each cell gets an offset shadow, a fill, its text and a 1 px border. A cell colour with zero
    // alpha draws its text in free_colour, and an empty label shows the cell's id instead.
    for (const auto& cell : cells)
    {
        g.setColour (juce::Colour (0x80202020));
        g.fillRect (cell.bounds.translated (4.0f, 4.0f));
        g.setColour (juce::Colour ((uint32_t) fill_colour));
        g.fillRect (cell.bounds);
        const juce::Colour colour ((uint32_t) cell.colour);
        g.setColour (colour.getAlpha() == 0 ? juce::Colour ((uint32_t) free_colour) : colour);
        g.drawText (cell.label.isEmpty() ? juce::String (cell.id) : cell.label, cell.bounds, juce::Justification::centred, false);
        g.setColour (juce::Colour ((uint32_t) border_colour));
        g.drawRect (cell.bounds, 1.0f);
    }

    // 4.
    drawCopyLinks (g);

    // 5. The floating cell of a drag, or the hovered cell.
    if (drag_active)
    {
        // The floating cell is drawn after all the cells, so it covers them. The target cell's 4
        // px frame uses the same translucent cyan.
        g.setColour (juce::Colour (0x80202020));
        g.fillRect (floating_rect.translated (5.0f, 5.0f));
        g.setColour (juce::Colour (0x8020dddd));
        g.fillRect (floating_rect);
        // target_cell is null while the pointer is between cells.
        if (target_cell != nullptr)
            g.drawRect (target_cell->bounds, 4.0f);
        if (pressed_cell != nullptr)
        {
            const auto f = floating_rect;
            g.setFont (s.fonts.font_12_bold.withHeight (14.0f));
            g.setColour (juce::Colour (SHADOW));
            // The label box is 40 px wider than the floating cell and starts above it, so a long
            // label can run past the cell; jmax keeps the width at zero or more.
            g.drawText (pressed_cell->label, juce::Rectangle<float> (f.getX() + 2.0f, f.getY() - 8.0f, juce::jmax (0.0f, f.getWidth() + 40.0f), f.getHeight()),
                        juce::Justification::topLeft, true);
            g.setColour (lighten (juce::Colour ((uint32_t) pressed_cell->colour)));
            g.drawText (pressed_cell->label, juce::Rectangle<float> (f.getX(), f.getY() - 10.0f, juce::jmax (0.0f, f.getWidth() + 40.0f), f.getHeight()),
                        juce::Justification::topLeft, true);
        }
    }
    else if (hovered_cell != nullptr)
    {
        // The hover frame and fill share one colour, which is slightly brighter while the button
        // is down.
        g.setColour (juce::Colour (mouse_down ? 0x70909090u : 0x60707070u));
        g.drawRect (hovered_cell->bounds, 2.0f);
        g.fillRect (hovered_cell->bounds);
    }

    // 6.
    drawStatusLines (g);

    // 7. - 9.
    g.setFont (s.fonts.font_12.withHeight (14.0f));
    const juce::Colour border ((uint32_t) border_colour);
    g.setColour (juce::Colour ((uint32_t) fill_colour));
    g.fillRect (pack_button);
    // The pack button's frame and text fall back to the border colour when has_gaps is false, and
    // its frame lights up on hover only when there are gaps to pack.
    g.setColour (pack_hovered && has_gaps ? highlightColour() : border);
    g.drawRect (pack_button, 1.0f);
    g.setColour (has_gaps ? juce::Colour ((uint32_t) text_colour) : border);
    g.drawText ("<< pack <<", pack_button, juce::Justification::centred, false);

    // The undo button appears only while the store reports a pack that can be undone.
    if (s.groups.pack_undo_available)
        drawButton (g, undo_button, "undo pack >>", undo_hovered != 0);
    drawButton (g, clear_copies_button, "clear copies", false);

    // 10.
    if (hovered_group >= 0 && hovered_group < GROUP_COUNT)
    {
        // Drawn only for a valid group index; mouseMove sets -1 when no label is under the
        // pointer.
        g.setColour (highlightColour());
        g.drawRect (group_label_rects[hovered_group].expanded (2.0f), 1.0f);
    }
}

void INSTANCES_SETUP::drawStatusLines (juce::Graphics& g)
{
    auto& s = *store;
    g.setFont (s.fonts.font_12_bold.withHeight (14.0f));
    const auto freeColour = juce::Colour ((uint32_t) free_colour);

    // Only a record with a position gets this line, and only then is instance_index used to pick a
    // cell. The dot sits below the cell's centre by three quarters of the cell height, about 30 px
    // for a 40 px cell.
    if (record != nullptr && record->hasPosition())
    {
        const auto& c = cells[record->instance_index];
        const juce::Colour colour ((uint32_t) c.colour);
        const auto text = thisInstanceText();
        g.setColour (juce::Colour (SHADOW));
        g.drawText (text, local_bounds.translated (12, -1), juce::Justification::bottomLeft, true);
        g.setColour (colour);
        g.drawText (text, local_bounds.translated (10, -3), juce::Justification::bottomLeft, true);
        const auto centre = c.bounds.getCentre();
        g.fillEllipse (centre.x - 3.0f, centre.y + 0.75f * c.bounds.getHeight() - 3.0f, 8.0f, 8.0f);
    }

    // Group and position are clamped to the grid, so an out-of-range selection still marks a real
    // cell; a current_group of -1 marks group 0. Cells are indexed row by row as group ×
    // GROUP_SIZE + position.
    const int group = juce::jlimit (0, GROUP_COUNT - 1, s.groups.current_group);
    const int position = juce::jlimit (0, GROUP_SIZE - 1, s.view.selected_position);
    const auto& c = cells[group * GROUP_SIZE + position];
    const juce::Colour own ((uint32_t) c.colour);
    const auto k = own.getAlpha() == 0 ? freeColour : own;
    const auto text = selectedText();
    g.setColour (juce::Colour (SHADOW));
    g.drawText (text, local_bounds.translated (12, -18), juce::Justification::bottomLeft, true);
    // A free cell (zero alpha) uses free_colour for both the text and the 2 px frame.
    g.setColour (k);
    g.drawText (text, local_bounds.translated (10, -16), juce::Justification::bottomLeft, true);
    g.drawRect (c.bounds, 2.0f);
}

void INSTANCES_SETUP::drawCopyLinks (juce::Graphics& g)
{
    const float dashes[] = { 3.0f, 3.0f };
    // A link is drawn only for a position that is a copy with a known original;
    // findOriginalPosition below 0 means none was found.
    for (int i = 0; i < POSITION_COUNT; ++i)
    {
        if (! store->isCopy (i))
            continue;
        const int j = findOriginalPosition (*store, i);
        if (j < 0)
            continue;
        const juce::Line<float> link (cells[j].bounds.getCentre(), cells[i].bounds.getCentre());
        // A link shorter than 0.1 px, where the original and the copy share a centre, is skipped.
        if (link.getLength() < 0.1f)
            continue;
        const juce::Colour c ((uint32_t) cells[j].colour);
        // The link uses the original's colour at half its alpha, in 3 px dashes; alpha 255 gives
        // 128, and 0 gives 0.
        g.setColour (c.withAlpha ((uint8_t) juce::jmin (255, juce::roundToInt (c.getAlpha() / 2.0f))));
        g.drawDashedLine (link, dashes, 2, 1.0f);
    }
}

void INSTANCES_SETUP::drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool hovered)
{
    g.setColour (juce::Colour ((uint32_t) fill_colour));
    g.fillRect (r);
    g.setColour (hovered ? highlightColour() : juce::Colour ((uint32_t) border_colour));
    g.drawRect (r, 1.0f);
    g.setColour (juce::Colour ((uint32_t) text_colour));
    g.drawText (text, r, juce::Justification::centred, false);
}

void INSTANCES_SETUP::drawButtons (juce::Graphics& g)
{
    g.setFont (store->fonts.font_12.withHeight (14.0f));
    const bool setsView = store->sets.sets_view != 0;
    // The view button's label names the other view, the one a click switches to.
    drawButton (g, view_button, setsView ? "Map view" : "Sets view", view_hovered != 0);
    drawButton (g, close_button, "close", close_hovered != 0);
    if (setsView)
        drawButton (g, page_button, "Page: " + juce::String (set_manager.page), page_hovered != 0);
}
