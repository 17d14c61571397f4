// The toolbar's life cycle, layout, painting, cell refresh and the settings-page hooks.
#include "editor/toolbar/toolbar.h"

#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/sound_store.h"
#include "views/direct_pixels.h"

// The store pointer and the cell names are taken once here; paint and the cell helpers use store
// without a null check, so they rely on this lookup.
TOOLBAR::TOOLBAR()
    : store (getSoundStore()),
      cell_names (toolbarCellNames())
{
    // Paint fills the whole bounds with an opaque colour, which is what setOpaque promises; the
    // buffered image keeps the toolbar's pixels until it repaints itself, so a parent repaint does
    // not rerun paint.
    setPaintingIsUnclipped (true);
    setBufferedToImage (true);
    setOpaque (true);
}

TOOLBAR::~TOOLBAR() = default;

// ---- callbacks and small helpers --------------------------------------------------------------

void TOOLBAR::fireRepaint()
{
    // Runs the editor's repaint callback if one is installed; the editor sets it to repaintScope
    // (false).
    if (on_repaint)
        on_repaint();
}

void TOOLBAR::fireInvalidate()
{
    // Same as fireRepaint for on_invalidate, which the editor maps to repaintScope (true).
    if (on_invalidate)
        on_invalidate();
}

void TOOLBAR::sendHelp (const juce::String& text, int level)
{
    // Without a record the help text is dropped.
    if (record != nullptr)
        record->message (text, level);
}

bool TOOLBAR::ownEditorShown() const
{
    // hasPosition is checked before slots is indexed, since an instance without a position has no
    // slot there.
    return record != nullptr && record->hasPosition() && store->slots[record->instance_index].editor_shown != 0;
}

int TOOLBAR::positionId (int cell) const
{
    // The current group's first position plus the cell wrapped into the group by positiveModulo,
    // so the id falls in the group on screen.
    return store->currentGroup() * GROUP_SIZE + positiveModulo (cell, GROUP_SIZE);
}

int TOOLBAR::selectedPositionId() const
{
    return positionId (store->view.selected_position);
}

TTOOLBAR_CELL_STATE TOOLBAR::cellState() const noexcept
{
    // Scale press, hovered cell and mouse press bundled for toolbarCellColour.
    return { scale_pressed != 0, hovered_cell, mouse_down != 0 };
}

// ---- cells ------------------------------------------------------------------------------------

void TOOLBAR::refreshCell (int cell)
{
    // Cells outside the table are ignored. Without a record the label is empty but the colour is
    // still computed, and only this cell's bounds repaint.
    if (cell < 0 || cell >= TOOLBAR_CELLS)
        return;
    auto& c = cells[cell];
    c.label = record != nullptr ? toolbarCellLabel (*store, cell) : juce::String();
    c.colour = (int32_t) toolbarCellColour (*store, cell, cellState());
    repaint (c.bounds);
}

void TOOLBAR::refreshCells()
{
    for (int i = 0; i < TOOLBAR_CELLS; ++i)
        refreshCell (i);
}

// ---- layout and paint -------------------------------------------------------------------------

void TOOLBAR::resized()
{
    // Size and bounds are cached for paint, which draws from these fields instead of asking the
    // component.
    const int w = getWidth(), h = getHeight();
    local_bounds = { 0, 0, w, h };
    width = w;
    height = h;

    if (record != nullptr)
    {
        // The menu font scale follows the skin's text scale times the editor's UI scale; without a
        // record the previous scale stays.
        menu_scale = store->skin_main.text_scale * record->ui_scale;
        store->fonts.setScale (menu_scale);
    }

    // Sixteen columns over two rows; positions and sizes truncate, so with width 810 each cell is
    // 50 wide at x = 0, 50, 101, and so on, and a pixel may stay uncovered between cells.
    const float cw = (float) w * 0.0625f;
    const float ch = (float) h * 0.5f;
    for (int i = 0; i < TOOLBAR_CELLS; ++i)
    {
        cells[i].bounds = { (int) ((float) (i % TOOLBAR_COLUMNS) * cw), (int) ((float) (i / TOOLBAR_COLUMNS) * ch),
                            (int) cw, (int) ch };
        cells[i].label = cell_names[i];
    }

    const auto skin = cells[CELL_SKIN].bounds;
    // The hue strip is the skin cell's right fifth: a cell at x 100 of width 50 gives x 140 and
    // width 10; jmax keeps the width from going negative.
    const int x = (int) ((float) skin.getX() + 0.8f * (float) skin.getWidth());
    hue_strip = { x, skin.getY(), juce::jmax (0, skin.getWidth() - (x - skin.getX())), skin.getHeight() };

    // Runs after the new bounds are set, so each label and colour is recomputed and repainted
    // where the cell now lies.
    refreshCells();
}

void TOOLBAR::paint (juce::Graphics& g)
{
    auto& s = *store;
    const auto& skin = s.skin_main;
    const auto off = toolbarOffColour (s);

    // The buttons' area over the opaque background leaves one colour everywhere: one fill.
    const auto background = skin.getColour (COLOUR_BACKGROUND).withAlpha ((juce::uint8) 0xff);
    g.fillAll (background);
    g.setColour (colourOverOpaque (skin.getColour (COLOUR_BUTTONS_AREA), background));
    g.fillRect (local_bounds);

    for (int i = 0; i < TOOLBAR_CELLS; ++i)
    {
        const auto& c = cells[i];
        g.setColour (juce::Colour ((uint32_t) c.colour));
        // The first row shows the positions of the current group: an enabled slot's label is bold
        // and centred, a disabled one's italic at the top, and an inverted slot gets a 5 by 5 mark
        // at the cell's top left in the cell colour.
        if (i < TOOLBAR_COLUMNS)
        {
            const auto& slot = s.slots[positionId (i)];
            if (slot.enabled)
            {
                g.setFont (s.fonts.font_12_bold);
                g.drawText (c.label, c.bounds, juce::Justification::centred, false);
            }
            else
            {
                g.setFont (s.fonts.font_11_italic);
                g.drawText (c.label, c.bounds, juce::Justification::centredTop, false);
            }
            if (slot.invert)
                g.fillRect (c.bounds.getX(), c.bounds.getY(), 5, 5);
        }
        else
        {
            g.setFont (s.fonts.font_12_bold);
            g.drawText (c.label, c.bounds, juce::Justification::centred, false);
        }
    }

    // A thin arrow 2 px above a cell's bottom, inset 5 px each side, marks scrolling: the beat
    // cell for the wave, the image cell for the spectrogram.
    auto arrow = [&g, off] (juce::Rectangle<int> r)
    {
        g.setColour (off);
        const float y = (float) (r.getBottom() - 2);
        g.drawArrow ({ (float) r.getX() + 5.0f, y, (float) r.getRight() - 5.0f, y }, 1.0f, 4.0f, 4.0f);
    };
    if (s.scroll)
        arrow (cells[CELL_BEAT].bounds);
    if (s.fft.spectro.scroll)
        arrow (cells[CELL_IMG].bounds);

    // The hue strip is outlined only in sum or sound views without a gradient, half transparent in
    // both cases.
    if ((s.view.is_sum || s.view.is_sound) && ! s.use_gradient)
    {
        g.setColour (s.view.is_sum ? skin.getColour (COLOUR_SUM_STROKE).withAlpha ((juce::uint8) 0x80)
                                   : toolbarSelectedColour (s, 0x80 / 255.0f));
        g.drawRect (hue_strip, 1);
    }

    // Underlines this instance's cell, only when it has a position in the group on screen; the
    // index modulo GROUP_SIZE picks the column.
    if (s.show_instance_id && record != nullptr && record->hasPosition()
        && record->instance_index / GROUP_SIZE == s.currentGroup())
    {
        const auto r = cells[record->instance_index % GROUP_SIZE].bounds;
        g.setColour (juce::Colour (0xffaaaa00));
        g.drawLine ((float) r.getX(), (float) r.getBottom(), (float) r.getRight(), (float) r.getBottom(), 1.0f);
    }

    if (hovering)
    {
        g.setColour (skin.getColour (COLOUR_BUTTONS_BORDER));
        g.drawRect (hover_rect, 1);
    }

    // The current view's cell gets an outline, by priority sum, layers, stack, then sound; sound
    // mode 3 maps to cell 0 and mode 5 to cell 2, and modes outside the first row clamp to its
    // ends. With no view flag cell 0 is outlined.
    int viewCell = 0;
    if (s.view.is_sum)
        viewCell = CELL_SUM;
    else if (s.view.is_layers)
        viewCell = CELL_LAYERS;
    else if (s.view.is_stack)
        viewCell = CELL_STACK;
    else if (s.view.is_sound)
        viewCell = juce::jlimit (0, TOOLBAR_COLUMNS - 1, s.view.mode - 3);
    g.setColour (juce::Colour ((uint32_t) cells[viewCell].colour));
    g.drawRect (cells[viewCell].bounds, 1);

    if (width > 0)
    {
        // The line between the two rows uses the off colour at a quarter of its alpha: 255 gives
        // 64, 200 gives 50.
        const int alpha = juce::jmin (255, juce::roundToInt (off.getAlpha() * 0.25f));
        g.setColour (off.withAlpha ((juce::uint8) alpha));
        g.fillRect (0, (int) ((float) height * 0.5f), width, 1);
    }

    // While a drag is shown its rectangle is tinted, the target cell clamped into the first row
    // gets a 2 px frame, and the current group's name is written in a band of the same size
    // starting half the toolbar's height lower.
    if (drag_visible)
    {
        const juce::Colour overlay (0x8000aaaa);
        g.setColour (overlay);
        g.fillRect (drag_rect);
        g.drawRect (cells[juce::jlimit (0, TOOLBAR_COLUMNS - 1, drag_target)].bounds, 2);
        const juce::Rectangle<int> label (drag_rect.getX(), drag_rect.getY() + (int) ((float) height * 0.5f),
                                          drag_rect.getWidth(), drag_rect.getHeight());
        g.setColour (juce::Colour (0x80202020));
        g.fillRect (label);
        g.setColour (juce::Colour (0xe000eeee));
        g.setFont (s.fonts.font_12_bold);
        g.drawText (s.groups.group_names[positiveModulo (s.currentGroup(), GROUP_COUNT)], label,
                    juce::Justification::centred, true);
    }
}

// ---- settings pages -----------------------------------------------------------------------------

namespace
{
void openPage (const TTOOLBAR_PAGE& page, TOOLBAR& toolbar, std::function<void()> closed)
{
    // An empty page still calls closed at once, so the caller's clean-up runs either way.
    if (! page)
    {
        if (closed)
            closed();
        return;
    }
    // The host may close the editor while the page is open.
    juce::Component::SafePointer<TOOLBAR> self (&toolbar);
    // The close callback reaches closed only while the toolbar is alive.
    page (toolbar, [self, closed = std::move (closed)]
    {
        if (self != nullptr && closed)
            closed();
    });
}
}

// Each settings page opens through openPage with its caller's close callback.
void TOOLBAR::showMetersMenu (std::function<void()> closed)      { openPage (pages.meters, *this, std::move (closed)); }
void TOOLBAR::showSpectrogramMenu (std::function<void()> closed) { openPage (pages.spectrogram, *this, std::move (closed)); }
void TOOLBAR::showFftMenu (std::function<void()> closed)         { openPage (pages.fft, *this, std::move (closed)); }
void TOOLBAR::showPaintMenu (std::function<void()> closed)       { openPage (pages.paint, *this, std::move (closed)); }
void TOOLBAR::showChannelsMenu (std::function<void()> closed)    { openPage (pages.channels, *this, std::move (closed)); }
void TOOLBAR::showValuesMenu (std::function<void()> closed)      { openPage (pages.values, *this, std::move (closed)); }

void TOOLBAR::showSyncMenu (std::function<void()> closed)
{
    // The page's "Hz" slider lives only while the page is open. Its close runs after the
    // menu has gone, when a newer page may have put its own slider here: only this page's
    // slider (the one it set while it was built) is cleared.
    struct TOPENED
    {
        bool built = false;
        kiv_slider* slider = nullptr;
    };
    // Shared so the close callback can read what is recorded after openPage returns, even once
    // this method has ended.
    auto opened = std::make_shared<TOPENED>();
    openPage (pages.sync, *this, [this, opened, closed = std::move (closed)]
    {
        if (! opened->built || hz_slider == opened->slider)
            hz_slider = nullptr;
        if (closed)
            closed();
    });
    // Set only after openPage returns: a close that runs inside openPage, as an empty page's does,
    // sees built false and clears hz_slider whatever it holds.
    opened->built = true;
    opened->slider = hz_slider;
}

void TOOLBAR::showAbout()
{
    // Finds the scope by the id the editor gives it, then the scope's child with id about; if
    // either is missing nothing is shown.
    auto* parent = getParentComponent();
    auto* scope = parent != nullptr ? parent->findChildWithID ("scope") : nullptr;
    if (auto* about = scope != nullptr ? scope->findChildWithID ("about") : nullptr)
        about->setVisible (true);
}
