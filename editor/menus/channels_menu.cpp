/*
 * Builds the channels page: a six-entry list bound to a file-level mirror of the store's channel
 * mode, and a stack/overlay toggle bound to the store itself. Each change is applied through the
 * live toolbar, if one exists.
 */
#include "editor/menus/channels_menu.h"
#include "editor/toolbar/toolbar.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

// Starts at 2 ("M"), but each page build overwrites it from the store before the list reads it.
int32_t channel_choice = 2;

namespace
{
// Redraws the views and the "LR" cell's label, through the toolbar while it exists.
void applyChannelMode (const TMENU_CONTEXT& context)
{
    if (auto* toolbar = liveToolbar (context))
        toolbar->applyChannelMode();
}
}

void buildChannelsPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    const float s = context.menu_scale;
    const int w = (int) (100.0f * s);
    const int listHeight = (int) (180.0f * s);
    openSettingsPage (page, context, w, listHeight, 0);
    auto& store = *context.store;

    // Clamped before the list binds to it, so an out-of-range stored mode still selects a valid
    // row.
    channel_choice = clampToRange (store.channel_mode, RANGE_CHANNEL_MODE);

    static const juce::StringArray channel_choices { "L", "R", "M", "S", "LR", "MS" };

    auto& menu = page.menu;
    menu.addSectionHeader ("Channels:");
    menu.addSeparator();
    page.addSized<kiv_listbox> (menu, w, listHeight, false,
                                "What channel to monitor. (L: left R:right M:mono sum S:Side", " Channel: ",
                                &channel_choice, channel_choices, 0, [context, &store] (int i)
                                {
                                    // The clamp is repeated on the list's index, so the store only
                                    // receives a mode inside the range.
                                    relaxedStore (store.channel_mode, clampToRange (i, RANGE_CHANNEL_MODE));
                                    applyChannelMode (context);
                                });
    menu.addSeparator();
    page.addSized<kiv_bool> (menu, w, (int) (30.0f * s), false,
                             "When using dual modes like LR or MS, if stacked or overlaped", "LR/MS stack/over",
                             &store.dual_stacked, [context] { applyChannelMode (context); });
}

void showChannelsMenu (const TMENU_CONTEXT& context)
{
    showPage (buildChannelsPage, context, [context] { applyChannelMode (context); });
}
