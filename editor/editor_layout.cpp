// The editor's layout: the scope above the toolbar and the console line, the meters panel
// beside the scope, the instances manager over everything but the console, and the shares
// of width and height that the split drags leave in the store.
#include "editor/plugin_editor.h"
#include "engine/relaxed.h"
#include "engine/log.h"
#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "views/split_shares.h"

void TrelvikAudioProcessorEditor::layoutEditor()
{
    const int width = getWidth(), height = getHeight();

    // 1. A pointer near the editor means the user drags its size: a forced resize otherwise.
    const auto pointer = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()).roundToInt();
    const bool userResize = getLocalBounds().expanded (10).contains (pointer);
    if (userResize)
        noteMouseActivity();
    else
        writeLog ("Resize forced start");

    // 2.
    content_area = { 0, 0, width, height };
    content_width = width;
    content_height = height;

    // 3. Bars; full screen hides them.
    const float ui_scale = record->ui_scale;
    int toolbar_h = (int) (ui_scale * 35.0f);
    int console_h = (int) (ui_scale * 16.0f);
    const bool fullScreen = record->preset.view.full_screen != 0;
    if (fullScreen)
        toolbar_h = console_h = 0;
    toolbar.setVisible (! fullScreen);
    console.setVisible (! fullScreen);
    const int avail = height - toolbar_h - console_h;

    // 4. From the first editor that opens with a fresh state block, the scope keeps the
    // stored share of the width.
    if (record->preset_applied.pending())
        store->forced_resize = 1;
    if (store->forced_resize == 0)
    {
        scope.setBounds (0, 0, width, juce::jmax (0, avail));
        updateSplitRatios();
    }
    else
    {
        scope.setBounds (0, 0, scopeWidthPixel (width, store->scope_width), juce::jmax (0, avail));
    }

    // 5. The minimum size is where hosts park a window; it is not remembered.
    if (width != MIN_WIDTH && height != MIN_HEIGHT)
    {
        relaxedStore (record->editor_width, width);    // read by an audio block's MIDI flash
        relaxedStore (record->editor_height, height);
    }

    // 6. Instances manager: above the toolbar in the sets view, else over the whole display.
    instances_setup.button_height = (int) ((float) toolbar_h * 0.6f);
    const int setsY = (int) ((float) avail - 2.3f * (float) toolbar_h);
    instances_setup.sets_view_bounds = { 0, setsY, width, avail - setsY };
    instances_setup.map_view_bounds = { 0, 0, width, juce::jmax (0, height - console_h) };
    instances_setup.setBounds (store->sets.sets_view ? instances_setup.sets_view_bounds : instances_setup.map_view_bounds);

    // 7. The split bar may narrow the scope to 250 pixels and widen it to the editor.
    scope.constrainer.setMinimumWidth (250);
    scope.constrainer.setMaximumWidth (juce::jmax (width, 250));
    scope.constrainer.setMinimumHeight (avail);
    scope.constrainer.setMaximumHeight (avail);
    scope.constrainer.setMinimumOnscreenAmounts (2048, 2048, 16777215, 16777215);

    // 8.
    const juce::BorderSize<int> border (0, 0, 0, 8);
    if (scope.resizer.getBorderThickness() != border)
    {
        scope.resizer.setBorderThickness (border);
        scope.resizer.repaint();
    }
    scope.layoutResizeBorder();
    scope.resizer.setOpaque (false);
    scope.resizer.toFront (false);

    // 9. - 11.
    const int scopeRight = scope.getRight();
    right_panel.setBounds (scopeRight, juce::jmin (avail, 0), juce::jmax (0, width - scopeRight), juce::jmax (0, avail));
    layoutLayers();
    record->height_scale = (float) height / 240.0f;

    // 12. - 13.
    toolbar.setBounds (0, height - toolbar_h - console_h, width, toolbar_h);
    console.setBounds (0, height - console_h, width, console_h);
    console.font = juce::Font ("arial", ui_scale * 12.0f, juce::Font::bold | juce::Font::italic);

    // 14.
    fullscreen_icon = { width - 27, 1, 18, 15 };
    snapshot_icon = { width - 27, 17, 18, 15 };

    // 15.
    if (! userResize)
    {
        writeLog ("Resize forced end OK");
        writeLog (LOG_STARS);
        writeLog ("instances manager to back after delay");
        send_setup_back = 1;
    }
}

void TrelvikAudioProcessorEditor::layoutLayers()
{
    scope.layoutLayers (true);
}

void TrelvikAudioProcessorEditor::updateSplitRatios()
{
    // A share is taken back from the layout only when its pixel differs from the one the
    // stored share gives (a drag moved it), and as the share that gives that pixel again:
    // otherwise the setting would change at every layout, and the split creep.
    // Transformed bounds, so a rotated or scaled layer is measured as it shows.
    const int scopeWidth = scope.getBoundsInParent().getWidth();
    if (scopeWidth != scopeWidthPixel (content_width, store->scope_width))
        store->scope_width = scopeWidthShare (content_width, scopeWidth);

    // Without a split line the layers do not use the share: there is nothing to take back.
    const int waveHeight = scope.wave_layer.getBoundsInParent().getHeight();
    const int layersHeight = scope.layers_area.getHeight();
    if (store->split_present != 0 && waveHeight != waveSplitPixel (layersHeight, store->wave_split))
        store->wave_split = waveSplitShare (layersHeight, waveHeight);
}
