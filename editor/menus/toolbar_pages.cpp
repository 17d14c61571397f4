/*
 * Connects the toolbar to its settings pages. installSettingsPages gives each page a hook. When
 * the toolbar calls a hook with a close callback, the hook builds a TMENU_CONTEXT from the toolbar
 * and the page's cell and passes it to that page's show function. The context copies the store,
 * record and menu scale. Every call back into the toolbar goes through a SafePointer check, so a
 * page left open after the toolbar is deleted reaches nothing.
 */
#include "editor/menus/toolbar_pages.h"
#include "editor/menus/fft_menu.h"
#include "editor/menus/channels_menu.h"
#include "editor/menus/meters_menu.h"
#include "editor/menus/paint_menu.h"
#include "editor/menus/spectrogram_menu.h"
#include "editor/menus/sync_menu.h"
#include "editor/menus/values_menu.h"
#include "editor/plugin_editor.h"
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "views/scope.h"

TMENU_CONTEXT menuContextForCell (TOOLBAR& toolbar, int cell, std::function<void()> closed)
{
    TMENU_CONTEXT context;
    context.store = toolbar.store;
    context.record = toolbar.record;
    context.menu_scale = toolbar.menu_scale;
    // Menus attach to the record's editor when both the record and its editor exist; otherwise
    // they attach to the toolbar's parent, which is null while the toolbar is not in a parent.
    context.target = toolbar.record != nullptr && toolbar.record->editor != nullptr
                         ? static_cast<juce::Component*> (toolbar.record->editor)
                         : toolbar.getParentComponent();
    // cell_area is filled only for an index inside the toolbar's cells, so a negative or too large
    // cell skips the lookup into cells.
    if (cell >= 0 && cell < TOOLBAR_CELLS)
        context.cell_area = toolbar.localAreaToGlobal (toolbar.cells[cell].bounds);
    // A hovered cell takes priority over the cell that opened the page; `cell` is used only when
    // hovered_cell is below 0.
    context.own_cell = toolbar.hovered_cell >= 0 ? toolbar.hovered_cell : cell;

    // Each lambda captures this SafePointer instead of the toolbar. It reads as null once the
    // toolbar component is deleted, so a late callback from an open page does nothing.
    juce::Component::SafePointer<TOOLBAR> safe (&toolbar);
    context.refresh_cell = [safe] (int c)
    {
        if (safe != nullptr)
            safe->refreshCell (c);
    };
    context.on_repaint = [safe]
    {
        if (safe != nullptr && safe->on_repaint)
            safe->on_repaint();
    };
    context.on_invalidate = [safe]
    {
        if (safe != nullptr && safe->on_invalidate)
            safe->on_invalidate();
    };
    context.relayout_editor = [safe]
    {
        if (safe != nullptr)
            if (auto* editor = safe->getParentComponent())
                editor->resized();
    };
    // Gives null after the toolbar is gone, so callers must check the result.
    context.toolbar = [safe]() -> TOOLBAR* { return safe.getComponent(); };
    context.on_closed = std::move (closed);
    // The skin editor belongs to the scope, the toolbar's sibling in the editor.
    context.show_skin_editor = [safe]
    {
        if (safe == nullptr)
            return;
        if (auto* editor = safe->getParentComponent())
            if (auto* scope = dynamic_cast<SCOPE*> (editor->findChildWithID ("scope")))
                scope->showSkinEditor();
    };
    return context;
}

namespace
{
// The hook of the page `show` opens from `cell`.
TTOOLBAR_PAGE pageHook (void (*show) (const TMENU_CONTEXT&), int cell)
{
    // The hook captures the show function and the cell by value and builds a fresh context at each
    // opening, so the context reflects the toolbar as it is at that moment.
    return [show, cell] (TOOLBAR& toolbar, std::function<void()> closed)
    {
        show (menuContextForCell (toolbar, cell, std::move (closed)));
    };
}
}

void installSettingsPages (TOOLBAR& toolbar)
{
    // Each page's hook is bound to its own cell constant, and it replaces whatever hook the
    // toolbar held for that page before.
    toolbar.pages.meters = pageHook (showMetersMenu, METERS_PAGE_CELL);
    toolbar.pages.spectrogram = pageHook (showSpectrogramMenu, SPECTROGRAM_PAGE_CELL);
    toolbar.pages.fft = pageHook (showFftMenu, FFT_PAGE_CELL);
    toolbar.pages.paint = pageHook (showPaintMenu, PAINT_PAGE_CELL);
    toolbar.pages.channels = pageHook (showChannelsMenu, CHANNELS_PAGE_CELL);
    toolbar.pages.values = pageHook (showValuesMenu, VALUES_PAGE_CELL);
    toolbar.pages.sync = pageHook (showSyncMenu, SYNC_PAGE_CELL);
}
