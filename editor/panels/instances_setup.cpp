// The instances manager's layout, its two views, the cell labels and the operations behind
// its gestures: each calls the store function (engine/slot_operations.h), then reports,
// flashes and repaints. The group dialog is a thin shell over applyGroupEdit.
#include "editor/panels/instances_setup.h"
#include "editor/panels/name_colour_dialog.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/set_operations.h"
#include "engine/sound_store.h"

// Shown on the help line when the pointer enters the map; each gesture it names is handled by one
// of the operations below.
const char* const INSTANCES_TOOLTIP = " 2xClic select instance.  Drag: re-organize. 2xClic on group: change name. CTL+Drag: make a copy. Rclic on a copy: delete.";

INSTANCES_SETUP::INSTANCES_SETUP()
    : store (getSoundStore())
{
    set_manager.setOpaque (true);
    addChildComponent (set_manager);
    setOpaque (true);
    // Reserves room up front; packGroups and packAll only clear it with clearQuick, so the storage
    // is reused.
    moved_rects.ensureStorageAllocated (104);
}

INSTANCES_SETUP::~INSTANCES_SETUP() = default;

void INSTANCES_SETUP::setRecord (DATA_MANAGER* newRecord)
{
    record = newRecord;
    set_manager.record = newRecord;
}

void INSTANCES_SETUP::say (const juce::String& text, int level)
{
    if (record != nullptr)
        record->message (text, level);
}

void INSTANCES_SETUP::flash (float hue, juce::Rectangle<float> r)
{
    store->flash.add (hue, r, this);
}

void INSTANCES_SETUP::repaintArea (juce::Rectangle<float> r)
{
    repaint (juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                                      juce::roundToInt (r.getRight()), juce::roundToInt (r.getBottom())));
}

juce::Colour INSTANCES_SETUP::lighten (juce::Colour c)
{
    // Each channel keeps 5/7 of its distance to 255, which moves it 2/7 of the way to white: 0
    // becomes 255 - 255 * 0.714, truncated to 72, and 255 stays 255.
    auto lift = [] (uint8_t v) { return (uint8_t) (int) (255.0f - (255.0f - (float) v) * 0.71428573f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

juce::Colour INSTANCES_SETUP::highlightColour() const
{
    return lighten (juce::Colour ((uint32_t) border_colour));
}

// ---- layout and views ---------------------------------------------------------------------

void INSTANCES_SETUP::resized()
{
    local_bounds = getLocalBounds();
    width = getWidth();
    height = getHeight();
    layout();
    // The sets manager fills the width and stops above the button row plus a 3 pixel margin, so
    // the buttons stay reachable in the sets view.
    set_manager.setBounds (local_bounds.getX(), local_bounds.getY(), width, juce::jmax (0, height - button_height - 3));
}

void INSTANCES_SETUP::layout()
{
    if (record == nullptr)
        return;

    const auto& b = local_bounds;
    // The grid leaves 60 pixels on the left for the group labels and 20 on top; with a 500 pixel
    // wide panel it is 430 wide.
    grid = { b.getX() + 60, b.getY() + 20, juce::jmax (0, b.getWidth() - 70), juce::jmax (0, b.getHeight() - 30) };
    const float gw = (float) grid.getWidth(), gh = (float) grid.getHeight();
    const float cw = gw * 0.0625f;
    // Rows step by a sixteenth of the width and an eighth of the height, while a cell is only half
    // a row tall and never under 20 pixels: with gh = 320 rows step 40 and cells are 20 high.
    const float ch = juce::jmax (20.0f, gh / 16.0f);
    for (int g = 0; g < GROUP_COUNT; ++g)
        for (int c = 0; c < GROUP_SIZE; ++c)
        {
            auto& cell = cells[g * GROUP_SIZE + c];
            cell.bounds = { (float) grid.getX() + gw * (float) c / 16.0f, (float) grid.getY() + gh * (float) g / 8.0f, cw, ch };
            cell.position = c;
            cell.group = g;
            cell.id = g * GROUP_SIZE + c;
            // Colour and label are reset here and refilled by refreshCells below, which does
            // nothing while the panel is hidden.
            cell.colour = 0;
            cell.label.clear();
        }

    // Six buttons of width e sit around the centre with 2 pixel gaps, three on each side; at 800
    // wide e = 100 * 0.975 = 97.5 and the page button starts 298.5 left of centre.
    const float e = (float) (b.getWidth() / 8) * 0.975f;
    const float bh = (float) button_height;
    const float by = (float) (b.getHeight() - button_height - 1);
    const float cx = (float) (b.getX() + b.getWidth() / 2);
    page_button = { cx - 3.0f * e - 6.0f, by, e, bh };
    close_button = { cx - 2.0f * e - 4.0f, by, e, bh };
    view_button = { cx - e - 2.0f, by, e, bh };
    pack_button = { cx, by, e, bh };
    undo_button = { cx + e + 2.0f, by, e, bh };
    clear_copies_button = { cx + 2.0f * e + 4.0f, by, e, bh };

    refreshCells();

    for (int i = 0; i < GROUP_COUNT; ++i)
    {
        const auto& first = cells[i * GROUP_SIZE].bounds;
        const float u = first.getX() - 5.0f;
        const float v = juce::jmin (u, 1.0f);
        // The label spans from x = 1 up to 5 pixels short of the group's first cell; with the grid
        // at x = 60 that is 1 to 55. If the cell sits left of x = 6, the width comes out as 0.
        group_label_rects[i] = { v, first.getY(), u - v, first.getHeight() };
    }
}

void INSTANCES_SETUP::applyView()
{
    const bool setsView = store->sets.sets_view != 0;
    set_manager.setVisible (setsView);
    // In the sets view the opaque sets manager covers the content, so this panel stops claiming
    // opacity.
    setOpaque (! setsView);
    if (setsView)
        setBounds (sets_view_bounds);
    else
    {
        setBounds (map_view_bounds);
        checkGaps();
    }
    // Every view switch goes through dropPackBackup, whichever view it leads to.
    dropPackBackup (*store);
    repaint();
}

void INSTANCES_SETUP::visibilityChanged()
{
    applyView();
}

void INSTANCES_SETUP::refreshCell (TINSTANCE_CELL* cell)
{
    if (record == nullptr || cell == nullptr)
        return;
    const auto& s = *store;
    const int id = cell->id;
    const auto& slot = s.slots[id];
    cell->colour = (int32_t) s.skin_main.getColor (soundStrokeColourId (s.skin_main.first_sound_colour_id, id));
    // A copy's label carries a leading star, so a copy of "Bass" reads "*Bass".
    cell->label = s.isCopy (id) ? "*" + slot.name : slot.name;
    if (! slot.in_use)
        cell->colour = free_colour;
}

void INSTANCES_SETUP::refreshCells()
{
    if (record == nullptr || ! isVisible())
        return;
    for (auto& cell : cells)
        refreshCell (&cell);
}

void INSTANCES_SETUP::checkGaps()
{
    has_gaps = hasGaps (*store) ? 1 : 0;
}

TINSTANCE_CELL* INSTANCES_SETUP::findCell (juce::Point<float> p)
{
    // The first match in id order wins, so wherever cells overlap, the lower id takes the point.
    for (auto& cell : cells)
        if (cell.bounds.contains (p))   // left and top inclusive, right and bottom exclusive
            return &cell;
    return nullptr;
}

// ---- operations ---------------------------------------------------------------------------

void INSTANCES_SETUP::selectOwnInstance()
{
    if (record != nullptr && record->hasPosition())
    {
        store->selectInstance (record->instance_index);
        store->main_instance = record->instance_index % POSITION_COUNT;
    }
    checkGaps();
}

bool INSTANCES_SETUP::swapPositions (int a, int b, int level)
{
    // The store does the swap; a refusal with empty text fails silently, without touching the help
    // line.
    const auto move = ::swapPositions (*store, a, b);
    if (! move.done)
    {
        if (move.refusal.isNotEmpty())
            say (move.refusal, level);
        return false;
    }
    // The destination b becomes the selection, then the main instance is set back to this editor's
    // own position.
    store->selectInstance (b);
    if (record != nullptr && record->hasPosition())
        store->main_instance = record->instance_index % POSITION_COUNT;
    say (" Swap done ok.", 0);
    return true;
}

bool INSTANCES_SETUP::copyPosition()
{
    // Both ends of the gesture must have landed on a cell; a press or release outside the grid
    // makes it a no-op.
    if (pressed_cell == nullptr || released_cell == nullptr)
        return false;
    const auto move = ::copyPosition (*store, pressed_cell->id, released_cell->id);
    if (! move.done)
    {
        say (move.refusal, 1);
        return false;
    }
    refreshCell (pressed_cell);
    refreshCell (released_cell);
    // Flags the toolbar for a refresh, since copying changes what the toolbar shows.
    relaxedStore (store->refresh_toolbar, 1);
    checkGaps();
    say (" Ok copied..", 1);
    repaint();
    return true;
}

void INSTANCES_SETUP::backupForPack()
{
    ::backupForPack (*store);
}

void INSTANCES_SETUP::afterPack (const juce::Array<TPACK_MOVE>& moves)
{
    int lastEmptied = -1;
    for (const auto& move : moves)
    {
        // Every move's source rectangle is kept, so undoPack can flash the same cells later.
        moved_rects.add (cells[move.from].bounds);
        if (move.flash >= 0)
            flash (0.5f, cells[move.flash].bounds);
        if (move.to >= 0)
            lastEmptied = move.from;
    }
    // Each swap selects the position it emptied and reports; the press then selects the own
    // instance, so only the last selection and the last report are seen. A removed second
    // appearance is no swap.
    if (lastEmptied >= 0)
    {
        store->selectInstance (lastEmptied);
        say (" Swap done ok.", 0);
    }
    relaxedStore (store->refresh_toolbar, 1);
    refreshCells();
    repaint();
}

void INSTANCES_SETUP::packGroups()
{
    // Cleared before each pack, so an undo flashes only the cells that the latest pack moved.
    moved_rects.clearQuick();
    afterPack (::packGroups (*store));
}

void INSTANCES_SETUP::packAll()
{
    moved_rects.clearQuick();
    afterPack (::packAll (*store));
}

void INSTANCES_SETUP::undoPack()
{
    // Without a backup, nothing is undone and nothing is repainted.
    if (! store->groups.pack_undo_available)
        return;
    if (::undoPack (*store))
    {
        for (const auto& r : moved_rects)
            flash (0.5f, r);
        refreshCells();
        // An undo can change the selection, so the own instance is selected again and the gap
        // state recomputed.
        selectOwnInstance();
    }
    repaint();
}

void INSTANCES_SETUP::clearCopies()
{
    // Flashes each position that the store reports as cleared.
    for (int id : ::clearCopies (*store))
        flash (0.5f, cells[id].bounds);
    relaxedStore (store->refresh_toolbar, 1);
    refreshCells();
    repaint();
}

void INSTANCES_SETUP::deleteCopy (TINSTANCE_CELL& cell)
{
    if (! ::deleteCopy (*store, cell.id))
        return;
    refreshCell (&cell);
    // Only the deleted cell's area is repainted, not the whole panel.
    repaintArea (cell.bounds);
    say (" Copy deleted ok..", 1);
    flash (0.5f, cell.bounds);
}

// ---- status lines -------------------------------------------------------------------------

namespace
{
juce::String groupName (const TSOUND_STORE& s, int group)
{
    // Any out-of-range group is clamped to the nearest valid one, so a bad index still yields a
    // name.
    return s.groups.group_names[juce::jlimit (0, GROUP_COUNT - 1, group)];
}
}

juce::String INSTANCES_SETUP::thisInstanceText()
{
    if (record == nullptr || ! record->hasPosition())
        return {};
    const int n = record->instance_index;
    // The group is the index divided by GROUP_SIZE and the slot is the remainder; with 16 per
    // group, 37 reads "[<group 2>-5]". The label is the cell's as last refreshed.
    return "This instance: " + juce::String (n) + " [" + groupName (*store, n / GROUP_SIZE) + "-"
           + juce::String (n % GROUP_SIZE) + "] | " + cells[n].label;
}

juce::String INSTANCES_SETUP::selectedText()
{
    // Both indexes are clamped, so a stale selection still points at a valid cell.
    const int g = juce::jlimit (0, GROUP_COUNT - 1, store->groups.current_group);
    const int p = juce::jlimit (0, GROUP_SIZE - 1, store->view.selected_position);
    return "Selected: " + juce::String (g * GROUP_SIZE + p) + " [" + groupName (*store, g) + "-" + juce::String (p)
           + "] | " + cells[g * GROUP_SIZE + p].label;
}

// ---- group dialog -------------------------------------------------------------------------

void INSTANCES_SETUP::editGroup (int group)
{
    if (group < 0 || group >= GROUP_COUNT)
        return;
    auto& groups = store->groups;
    // The dialog returns at once; the lambda runs when it closes and captures this and the group
    // index.
    openNameColourDialog (*this, "Edit group #" + juce::String (group) + " name", "Enter group name: ",
                          groups.group_names[group], juce::Colour ((uint32_t) groups.group_colours[group]),
                          [this, group] (const TNAME_COLOUR_RESULT& answer)
                          {
                              if (! answer.applied)
                                  return;
                              applyGroupEdit (*store, group, answer.name, answer.colour);
                              // The hue comes from the colour stored after applyGroupEdit, not
                              // from the dialog's answer.
                              flash (juce::Colour ((uint32_t) store->groups.group_colours[group]).getHue(),
                                     group_label_rects[group]);
                              repaint();
                          });
}
