#include "editor/menus/settings_menu.h"
#include "engine/data_manager.h"
#include "engine/fft_config.h"
#include "engine/sound_store.h"

int32_t fft_size_choice = FFT_ORDER_DEFAULT - FFT_ORDER_MIN;
int32_t fft_window_choice = 2;

kiv_item_base* TMENU_PAGE::find (const juce::String& label) const
{
    for (auto* widget : widgets)
        if (widget->label() == label)
            return widget;
    return nullptr;
}

void openSettingsPage (TMENU_PAGE& page, const TMENU_CONTEXT& context, int itemWidth, int itemHeight, int leftOffset)
{
    settings_menu_open = 1;
    page.menu.clear();
    page.item_width = itemWidth;
    page.item_height = itemHeight;
    page.standard_height = itemHeight;
    page.left_offset = leftOffset;

    // The help line goes to the record's console line, when the record has one installed.
    auto* record = context.record;
    page.help = [record] (const juce::String& text, int level)
    {
        if (record != nullptr)
            record->message (juce::String (text), level);
    };
}

void showMenu (TMENU_PAGE& page, const TMENU_CONTEXT& context, std::function<void()> closed)
{
    // The target component first: setting it also sets the area, which the cell then replaces.
    auto options = juce::PopupMenu::Options();
    if (context.target != nullptr)
        options = options.withTargetComponent (context.target);
    options = options.withTargetScreenArea (context.cell_area.translated (-page.left_offset, 0))
                  .withStandardItemHeight (page.standard_height)
                  .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
    // The result is not used: the widgets wrote their values while the menu was open.
    page.menu.showMenuAsync (options, [closed = std::move (closed)] (int)
    {
        if (closed)
            closed();
    });
}

bool showPage (void (*build) (TMENU_PAGE&, const TMENU_CONTEXT&), const TMENU_CONTEXT& context,
               std::function<void()> afterClose)
{
    if (context.store == nullptr)
        return false;
    // The widgets are the open menu's rows: the page lives until the menu has closed (a menu
    // that never shows drops its callback, and the page with it).
    auto page = std::make_shared<TMENU_PAGE>();
    build (*page, context);
    showMenu (*page, context, [page, afterClose = std::move (afterClose), opener = context.on_closed]() mutable
    {
        if (afterClose)
            afterClose();
        if (opener)
            opener();
        page.reset();
    });
    return true;
}

void refreshOwnCell (const TMENU_CONTEXT& context)
{
    if (context.refresh_cell)
        context.refresh_cell (context.own_cell);
}

void repaintScope (const TMENU_CONTEXT& context)
{
    if (context.on_repaint)
        context.on_repaint();
}

void refreshCellAndScope (const TMENU_CONTEXT& context, int cell)
{
    if (context.refresh_cell)
        context.refresh_cell (cell);
    repaintScope (context);
}

void invalidateWaves (const TMENU_CONTEXT& context)
{
    if (context.on_invalidate)
        context.on_invalidate();
}

TOOLBAR* liveToolbar (const TMENU_CONTEXT& context)
{
    return context.toolbar ? context.toolbar() : nullptr;
}

void spectrumRedraw (TSOUND_STORE& store)
{
    store.fft.redraw = 1;
}

void axisRebuild()
{
    // Any size no real area has: the spectrum layer rebuilds its axis tables on its next paint.
    fft_axis_cache.setSize (1, 1);
}
