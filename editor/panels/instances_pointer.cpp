// The instances manager's pointer handling: hover help, button presses, cell selection,
// the drag that swaps or copies, the right click that deletes a copy, double clicks.
#include "editor/panels/instances_setup.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

// Tracks one button's hover byte. On entering, it sets the byte, repaints only that button and
// shows its help. On leaving, it clears the byte, repaints and restores the general tooltip.
// Further moves inside or outside do nothing, so say and the repaint run once per change. The
// return value tells whether p is inside.
bool INSTANCES_SETUP::hoverButton (juce::Rectangle<float> button, uint8_t& hoveredByte, const char* help, juce::Point<float> p)
{
    if (button.contains (p))
    {
        if (! hoveredByte)
        {
            hoveredByte = 1;
            repaintArea (button);
            say (help, 0);
        }
        return true;
    }
    if (hoveredByte)
    {
        hoveredByte = 0;
        repaintArea (button);
        say (INSTANCES_TOOLTIP, 0);
    }
    return false;
}

void INSTANCES_SETUP::mouseEnter (const juce::MouseEvent&)
{
    say (INSTANCES_TOOLTIP, 0);
}

void INSTANCES_SETUP::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Buttons are tested first, and the first one under the pointer ends the handling, so a button
    // takes priority over the grid and the labels.
    if (hoverButton (close_button, close_hovered, " Close. (Can also double click on an active sound to select it and close). ", p))
        return;
    if (hoverButton (view_button, view_hovered, " Toggle between Instances Manager and Sets Manager. ", p))
        return;
    // In the sets view only the page button has hover help; the pack and undo buttons, the grid
    // and the labels are ignored.
    if (store->sets.sets_view)
    {
        hoverButton (page_button, page_hovered, " Toggle between showing sets 0-15 or 16-31. ", p);
        return;
    }
    if (hoverButton (pack_button, pack_hovered, "Move sounds to the left, removing empty spaces (non existing instances). Left Clic: per group. Right Clic: general", p))
        return;
    if (hoverButton (undo_button, undo_hovered, " Unpacks / Undo previously made pack operation.", p))
        return;

    // Over the grid, the hovered cell may be null between cells, and the whole panel is repainted.
    if (grid.toFloat().contains (p))
    {
        hovered_cell = findCell (p);
        repaint();
        return;
    }

    // Leaving the grid repaints only the area of the last hovered cell.
    if (hovered_cell != nullptr)
        repaintArea (hovered_cell->bounds);
    hovered_cell = nullptr;
    int group = -1;
    // The first label containing p wins; group stays -1 when none does.
    for (int i = 0; i < GROUP_COUNT && group < 0; ++i)
        if (group_label_rects[i].contains (p))
            group = i;
    if (group != hovered_group)
    {
        hovered_group = group;
        // The repaint covers the label column, from x 0 to the rightmost label edge plus 2 px,
        // over the full height, so both the old and the new 2 px-expanded frames are redrawn.
        float right = 0.0f;
        for (const auto& r : group_label_rects)
            right = juce::jmax (right, r.getRight());
        repaint (0, 0, juce::roundToInt (right) + 2, height);
    }
}

void INSTANCES_SETUP::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto& mods = e.mods;
    // Press state is reset on every press; ctrl_at_press later decides whether the release swaps
    // or copies.
    mouse_down = 1;
    drag_active = 0;
    ctrl_at_press = mods.isCtrlDown() ? 1 : 0;

    if (close_button.contains (p))
    {
        // Closing only hides the panel; nothing else in the press runs.
        setVisible (false);
        return;
    }
    if (view_button.contains (p))
    {
        // Switching views clears every hover flag and the hovered group, because the buttons shown
        // differ between the two views.
        store->sets.sets_view = store->sets.sets_view ? 0 : 1;
        pack_hovered = undo_hovered = close_hovered = view_hovered = page_hovered = clear_copies_hovered = 0;
        hovered_group = -1;
        applyView();
        return;
    }

    if (store->sets.sets_view)
    {
        if (page_button.contains (p))
        {
            // Pages cycle from 0 to pages-1, so with 2 pages, page 1 goes back to 0. The jmax
            // keeps the modulo defined when pages is 0.
            set_manager.page = (set_manager.page + 1) % juce::jmax (1, set_manager.pages);
            set_manager.layoutCells();
            set_manager.repaint();
            repaintArea (page_button);
            store->flash.add (0.5f, set_manager.getBounds().toFloat(), this);
        }
        return;
    }

    bool finalStep = false;
    if (pack_button.contains (p))
    {
        // The backup is taken before either pack so that undo can use it. A press with both
        // buttons runs packGroups and then packAll.
        backupForPack();
        if (mods.isLeftButtonDown())
            packGroups();
        if (mods.isRightButtonDown())
            packAll();
        // Pack and clear-copies end by reselecting this instance, while undo returns at once.
        finalStep = true;
    }
    else if (undo_button.contains (p))
    {
        undoPack();
        return;
    }
    else if (clear_copies_button.contains (p))
    {
        clearCopies();
        finalStep = true;
    }
    else
    {
        // Any other press picks a cell. A right press deletes a copy. A left press selects the
        // cell's group and sets the view mode to position + 3, so position 0 gives mode 3. Either
        // way the toolbar is asked to refresh.
        pressed_cell = findCell (p);
        if (pressed_cell != nullptr)
        {
            if (mods.isRightButtonDown())
                deleteCopy (*pressed_cell);
            if (mods.isLeftButtonDown())
            {
                store->groups.select (pressed_cell->group, true);
                store->view.setMode (pressed_cell->position + 3);
            }
            relaxedStore (store->refresh_toolbar, 1);
        }
        repaint();
        return;
    }

    if (finalStep)
        selectOwnInstance();
}

void INSTANCES_SETUP::mouseDrag (const juce::MouseEvent& e)
{
    // No drag happens in the sets view, or when the press was not on a cell.
    if (store->sets.sets_view || pressed_cell == nullptr)
        return;
    // target_cell and hovered_cell both become the cell under the pointer, which is null between
    // cells.
    target_cell = hovered_cell = findCell (e.position);
    drag_active = 1;
    // The floating cell follows the rounded pointer offset, inset 4 px on each side. A 40 × 30
    // cell at (100, 50) dragged by (10, 5) floats at (114, 59), 32 × 22.
    const auto offset = (e.position - e.mouseDownPosition).roundToInt().toFloat();
    const auto b = pressed_cell->bounds;
    floating_rect = { b.getX() + offset.x + 4.0f, b.getY() + offset.y + 4.0f,
                      juce::jmax (0.0f, b.getWidth() - 8.0f), juce::jmax (0.0f, b.getHeight() - 8.0f) };
    repaint();
}

// Clears all drag state; every path out of mouseUp calls it.
void INSTANCES_SETUP::endCellDrag()
{
    drag_active = 0;
    pressed_cell = target_cell = released_cell = nullptr;
    ctrl_at_press = 0;
}

void INSTANCES_SETUP::mouseUp (const juce::MouseEvent& e)
{
    mouse_down = 0;
    if (store->sets.sets_view)
    {
        endCellDrag();
        return;
    }

    // A release off the grid, or after a press that hit no cell, cancels the drag.
    auto* under = findCell (e.position);
    if (pressed_cell == nullptr || under == nullptr)
    {
        endCellDrag();
        repaint();
        return;
    }

    released_cell = under;
    // The pack backup is dropped before any swap or copy.
    dropPackBackup (*store);

    // Without Ctrl at press the two cells swap; with Ctrl the pressed cell is copied.
    if (! ctrl_at_press)
    {
        const int a = pressed_cell->id, b = released_cell->id;
        if (a != b)
        {
            // The colours as they were: each flash shows the sound that arrived there.
            const float pressedHue = juce::Colour ((uint32_t) pressed_cell->colour).getHue();
            const float releasedHue = juce::Colour ((uint32_t) released_cell->colour).getHue();
            // Whatever swapPositions returns, the view and group follow the released cell; only a
            // true result makes the two cells flash.
            const bool ok = swapPositions (a, b, 0);
            store->view.setMode (released_cell->position + 3);
            store->groups.select (released_cell->group, true);
            if (record != nullptr && record->hasPosition())
                store->main_instance = record->instance_index % POSITION_COUNT;
            if (ok)
            {
                // Each cell flashes with the hue of the sound that moved into it, so the pressed
                // cell gets the released cell's earlier hue.
                flash (releasedHue, pressed_cell->bounds);
                flash (pressedHue, released_cell->bounds);
            }
        }
        // Both cells are refreshed, even when a equals b, and the gaps are checked again for the
        // pack button.
        refreshCell (pressed_cell);
        refreshCell (released_cell);
        relaxedStore (store->refresh_toolbar, 1);
        checkGaps();
    }
    else if (copyPosition())
    {
        // After a copy, both cells flash with their colours as read after copyPosition has run.
        flash (juce::Colour ((uint32_t) pressed_cell->colour).getHue(), pressed_cell->bounds);
        flash (juce::Colour ((uint32_t) released_cell->colour).getHue(), released_cell->bounds);
    }

    repaint();
    endCellDrag();
}

void INSTANCES_SETUP::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (store->sets.sets_view)
        return;
    // A double click on a group label edits that group, and labels are checked before cells.
    for (int i = 0; i < GROUP_COUNT; ++i)
        if (group_label_rects[i].contains (e.position))
        {
            editGroup (i);
            return;
        }
    auto* cell = findCell (e.position);
    // Only a cell whose slot is in use selects an instance; the selection then hides the panel,
    // refreshes the toolbar and calls on_repaint when it is set.
    if (cell == nullptr || ! store->slots[cell->id].in_use)
        return;
    store->selectInstance (cell->id);
    setVisible (false);
    relaxedStore (store->refresh_toolbar, 1);
    if (on_repaint)
        on_repaint();
}
