/*
 * Choice rows of the settings menus, all sharing the bound index, the item list and on_select from
 * kiv_choice. A combobox shows one caption line and opens its items as a separate async popup,
 * while a listbox or grid lays its items out as cells during resized and picks on press, drag or
 * wheel. Each pick goes the same way: setIndex writes the index and rebuilds the caption, then
 * fireSelect reports it. The list and grid rows can also close every menu, which clears
 * settings_menu_open so that confinePointer stops holding the pointer.
 */
#include "widgets/kiv_choices.h"

namespace
{
void closeAllMenus()
{
    // The flag is cleared before the menus are dismissed, so no drag that is still running
    // confines the pointer to a row that is closing.
    settings_menu_open = 0;
    juce::PopupMenu::dismissAllActiveMenus();
}

juce::Rectangle<int> insetArea (juce::Rectangle<int> bounds)
{
    // The inset rectangle always starts at (8, 2); a bounds width below 16 or a height below 4
    // gives 0 rather than a negative size.
    return { 8, 2, std::max (bounds.getWidth() - 16, 0), std::max (bounds.getHeight() - 4, 0) };
}
}

// ---- kiv_choice ---------------------------------------------------------------------------------

kiv_choice::kiv_choice (juce::String text, int32_t* bound, juce::StringArray choices, std::function<void (int)> onSelect)
    : kiv_item_base (text, {}), index (bound), items (std::move (choices)), on_select (std::move (onSelect)),
      prefix (std::move (text))
{
    // The base got a copy of text and prefix took the moved one. Base classes are built before
    // members, so the copy is made before the move.
    refreshCaption();
}

void kiv_choice::refreshCaption()
{
    // An index outside the list shows the prefix alone (StringArray gives "").
    caption = prefix + items[current()];
}

void kiv_choice::fireSelect (int i)
{
    if (on_select)
        on_select (i);
}

void kiv_choice::setIndex (int i)
{
    writeBound<int32_t> (index, i);
    refreshCaption();
}

int kiv_choice::wheelTarget (float deltaY) const
{
    if (items.isEmpty() || index == nullptr)
        return -1;
    // Wheel up (deltaY > 0) steps to the previous item. With 5 items and index 2, an up notch
    // gives 1 and a down notch gives 3. At index 0 an up notch stays at 0, and deltaY 0 keeps the
    // index.
    return juce::jlimit (0, items.size() - 1, readBound (index) - deltaSign (deltaY));
}

// ---- kiv_combobox -------------------------------------------------------------------------------

kiv_combobox::kiv_combobox (juce::String text, int32_t* bound, juce::StringArray choices, std::function<void (int)> onSelect)
    : kiv_choice (std::move (text), bound, std::move (choices), std::move (onSelect))
{
}

void kiv_combobox::applyListResult (int r)
{
    if (r == 0 || index == nullptr)
        return;
    writeBound<int32_t> (index, r - 1);
    // Only a result that maps into the list refreshes the caption and reports the pick.
    if (r - 1 >= 0 && r - 1 < items.size())
    {
        refreshCaption();
        fireSelect (r - 1);
    }
    repaint();
}

void kiv_combobox::mouseDown (const juce::MouseEvent&)
{
    if (items.isEmpty() || index == nullptr)
        return;

    juce::PopupMenu list;
    list.addSectionHeader (prefix);
    list.addSeparator();
    for (int i = 0; i < items.size(); ++i)
        list.addItem (i + 1, " " + items[i], true, i == readBound (index));

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (getScreenBounds())
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
    // The list closes after the press returned; its page (and this row) may be gone by then.
    juce::Component::SafePointer<kiv_combobox> self (this);
    list.showMenuAsync (options, [self] (int r)
    {
        if (self != nullptr)
            self->applyListResult (r);
    });
}

void kiv_combobox::mouseDrag (const juce::MouseEvent& e)
{
    confinePointer (e);
}

void kiv_combobox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int target = wheelTarget (wheel.deltaY);
    if (target < 0)
        return;
    // Compared before setIndex writes. The write happens every time, but at either end of the list
    // a further notch neither fires on_select nor repaints.
    const bool changed = target != readBound (index);
    setIndex (target);
    if (changed)
    {
        fireSelect (target);
        repaint();
    }
}

void kiv_combobox::resized()
{
    area = getLocalBounds();
}

void kiv_combobox::paint (juce::Graphics& g)
{
    if (hovered)
    {
        g.setColour (juce::Colour (kiv_colours::hover_shade));
        g.fillRect (area);
    }
    const auto b = box();
    g.setColour (juce::Colour (kiv_colours::dark_fill));
    g.fillRect (b);
    g.setColour (juce::Colour (kiv_colours::outline));
    g.drawRect (b, 1);
    g.setColour (juce::Colour (kiv_colours::combo_text));
    g.setFont (font);
    g.drawText (caption, b, juce::Justification::centredLeft, true);
}

// ---- kiv_listbox --------------------------------------------------------------------------------

kiv_listbox::kiv_listbox (juce::String text, int32_t* bound, juce::StringArray choices, int horizontalFlag,
                          std::function<void (int)> onSelect)
    : kiv_choice (std::move (text), bound, std::move (choices), std::move (onSelect)), horizontal (horizontalFlag)
{
}

int kiv_listbox::cellAt (juce::Point<int> p) const
{
    // Bounded by both sizes: layout can leave fewer cells than items (cells too small), and a grid
    // can hold more cells than items.
    for (int i = 0; i < items.size() && i < cells.size(); ++i)
        if (cells.getReference (i).contains (p))
            return i;
    return -1;
}

void kiv_listbox::layoutCells()
{
    const int n = items.size();
    if (n <= 0)
        return;
    if (horizontal != 0)
    {
        // Integer split with the remainder left unused. With a width of 100 and 3 items, cw = 33
        // and the cells start at x 8, 41 and 74. With more items than pixels, cw is 0, no cell is
        // made, and clicks find nothing.
        const int cw = area.getWidth() / n;
        for (int i = 0; i < n; ++i)
            if (cw > 0 && area.getHeight() > 0)
                cells.add ({ 8 + i * cw, 2, cw, area.getHeight() });
    }
    else
    {
        const int ch = area.getHeight() / n;
        for (int i = 0; i < n; ++i)
            if (ch > 0 && area.getWidth() > 0)
                cells.add ({ 8, 2 + i * ch, area.getWidth(), ch });
    }
}

void kiv_listbox::resized()
{
    area = insetArea (getLocalBounds());
    // layoutCells only appends, so without this clear each resize would add a second set of cells
    // behind the first.
    cells.clearQuick();
    layoutCells();
}

void kiv_listbox::mouseMove (const juce::MouseEvent& e)
{
    hover_cell = cellAt (e.getPosition());
    repaint();
}

void kiv_listbox::mouseExit (const juce::MouseEvent&)
{
    hover_cell = -1;
    hovered = false;
    repaint();
}

void kiv_listbox::mouseDown (const juce::MouseEvent& e)
{
    const int cell = cellAt (e.getPosition());
    if (cell < 0)
        return;
    setIndex (cell);
    fireSelect (cell);
    repaint();
    // A right click still selects first, then closes the whole menu.
    if (e.mods.isRightButtonDown())
        closeAllMenus();
}

void kiv_listbox::mouseDrag (const juce::MouseEvent& e)
{
    confinePointer (e);
    if (! drag_selects)
        return;
    const int cell = cellAt (e.getPosition());
    // Reports only when the pointer enters a different cell, so dragging inside one cell does not
    // fire on_select over and over.
    if (cell >= 0 && cell != current())
    {
        setIndex (cell);
        fireSelect (cell);
        repaint();
    }
}

void kiv_listbox::mouseDoubleClick (const juce::MouseEvent&)
{
    // The first press of the double click has already selected through mouseDown; this only closes
    // the menus.
    closeAllMenus();
}

void kiv_listbox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const int target = wheelTarget (wheel.deltaY);
    if (target < 0)
        return;
    // Unlike the combobox, this writes, reports and repaints even when the clamped target equals
    // the current index.
    setIndex (target);
    fireSelect (target);
    repaint();
}

void kiv_listbox::paint (juce::Graphics& g)
{
    if (hovered)
    {
        g.setColour (juce::Colour (kiv_colours::hover_shade));
        g.fillRect (area);
    }
    g.setColour (juce::Colour (kiv_colours::dark_fill));
    // Every cell gets the dark fill first. Grid cells with no item keep only this fill, with no
    // outline and no text.
    for (const auto& cell : cells)
        g.fillRect (cell);

    g.setFont (font);
    for (int i = 0; i < items.size() && i < cells.size(); ++i)
    {
        const auto cell = cells.getReference (i);
        const bool chosen = i == current();
        if (chosen)
        {
            g.setColour (juce::Colour (kiv_colours::bar_fill));
            g.fillRect (cell);
        }
        g.setColour (juce::Colour (kiv_colours::outline));
        g.drawRect (cell, 1);
        g.setColour (juce::Colour (chosen ? kiv_colours::green_text : kiv_colours::grey_text));
        g.drawText (items[i], cell, juce::Justification::centred, true);
        // The hover shade is drawn last, so it lies over the chosen fill and the text.
        if (i == hover_cell)
        {
            g.setColour (juce::Colour (kiv_colours::hover_shade));
            g.fillRect (cell);
        }
    }
}

// ---- kiv_mx -------------------------------------------------------------------------------------

kiv_mx::kiv_mx (juce::String text, int32_t* bound, juce::StringArray choices, std::function<void (int)> onSelect)
    : kiv_listbox (std::move (text), bound, std::move (choices), 1, std::move (onSelect))
{
}

void kiv_mx::layoutCells()
{
    // The grid always has rows * columns cells, whatever the number of items. Items beyond that
    // count have no cell and can only be reached with the wheel.
    const int cw = area.getWidth() / columns;
    const int ch = area.getHeight() / rows;
    if (cw <= 0 || ch <= 0)
        return;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.add ({ 8 + c * cw, 2 + r * ch, cw, ch });
}
