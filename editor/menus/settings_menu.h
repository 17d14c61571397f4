// What the settings pages share: how a page is opened, built, sized, anchored and shown,
// how its widgets are bound and how their help reaches the console, the pages' own choice
// variables and the effects their callbacks have in common.
//
// A page is two functions: buildXxxPage fills a TMENU_PAGE with its rows (a test calls it
// headless, finds a widget by its caption and fires it), and showXxxMenu opens the page:
// builds it, shows it anchored on the cell that opened it and returns while it is open;
// when its menu closes, the page's after-close action runs. Every change applies the
// moment a widget moves; closing keeps it.
//
// Message thread only. An open page is modal (it takes the pointer and the keys) but runs
// no loop of its own: the frame tick and the host's own timers go on meanwhile, and the
// host may close the editor before the page closes. Audio threads read the values the
// widgets write without locks; every reconfiguration a callback runs (FFT order, window,
// tables, images, clears) takes fft_handover (docs/threads.md).
#pragma once

#include "widgets/kiv_buttons.h"
#include "widgets/kiv_choices.h"
#include "widgets/kiv_sliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

struct TSOUND_STORE;
struct DATA_MANAGER;
class TOOLBAR;

// Mirrors of settings that the FFT page's lists show; refreshed at each opening.
extern int32_t fft_size_choice;     // fft_order - 10
extern int32_t fft_window_choice;   // fft_window_type

// Who opened the page and what it may call back. The toolbar fills it for its cell; a test
// fills only what it needs. Every callback is called only when set.
struct TMENU_CONTEXT
{
    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    float menu_scale = 1.2f;                     // s: the skin's text scale x the UI scale
    juce::Component* target = nullptr;           // the record's editor, the menus' target
    juce::Rectangle<int> cell_area;              // the opening cell, in screen coordinates
    int own_cell = -1;                           // the cell that opened the page
    std::function<void (int)> refresh_cell;      // TOOLBAR::refreshCell
    std::function<void()> on_repaint;            // the editor repaints the scope
    std::function<void()> on_invalidate;         // the waveform cache is redrawn in full
    std::function<void()> relayout_editor;       // the editor lays its children out again
    std::function<TOOLBAR*()> toolbar;           // the opening toolbar while it still exists, else null
    std::function<void()> show_skin_editor;      // the scope shows its skin editor
    std::function<void()> on_closed;             // the opener's own work once the page has closed
};

// One page while it is open: its widgets (owned here, in row order) and its menu, whose
// items refer to them. The menu goes first on destruction, so no item outlives its widget.
// An opened page lives on the heap until its menu has closed.
struct TMENU_PAGE
{
    juce::OwnedArray<kiv_item_base> widgets;
    juce::PopupMenu menu;
    int item_width = 100;
    int item_height = 30;
    int standard_height = 30;
    int left_offset = 0;
    std::function<void (const juce::String&, int)> help;

    // Builds a widget, gives it its help text (when there is one) and adds it to `into`
    // as a custom item of the page's size that does not close the menu when clicked.
    template <typename W, typename... Args>
    W& add (juce::PopupMenu& into, const juce::String& helpText, Args&&... args)
    {
        return addSized<W> (into, item_width, item_height, false, helpText, std::forward<Args> (args)...);
    }

    // The same with a size of the row's own; a row that `closes` ends the menu when clicked.
    template <typename W, typename... Args>
    W& addSized (juce::PopupMenu& into, int width, int height, bool closes, const juce::String& helpText,
                 Args&&... args)
    {
        auto& widget = build<W> (helpText, std::forward<Args> (args)...);
        into.addCustomItem (1, widget, width, height, closes);
        return widget;
    }

    // Builds a widget with its help text without adding it to any menu (a row a build leaves out).
    template <typename W, typename... Args>
    W& build (const juce::String& helpText, Args&&... args)
    {
        auto* widget = new W (std::forward<Args> (args)...);
        widgets.add (widget);
        if (helpText.isNotEmpty())
            widget->setHelp (help, helpText);
        return *widget;
    }

    // The first widget whose caption (for a choice widget its prefix) is `label`.
    kiv_item_base* find (const juce::String& label) const;
    template <typename W>
    W* findAs (const juce::String& label) const { return dynamic_cast<W*> (find (label)); }
};

// The start of every page: settings_menu_open := 1, the menu emptied, the help route to the
// record's console line, and the sizes for s = menu_scale.
void openSettingsPage (TMENU_PAGE& page, const TMENU_CONTEXT& context, int itemWidth, int itemHeight, int leftOffset);

// Shows the built page, anchored on the context's cell moved left by the page's offset,
// popping upwards, and returns at once; `closed` runs when the menu has closed. The page
// must outlive its menu.
void showMenu (TMENU_PAGE& page, const TMENU_CONTEXT& context, std::function<void()> closed);

// A page built by `build` on the heap and shown as above; false (nothing shown, nothing run)
// without a store. When its menu closes, `afterClose` (the page's own after-close action)
// runs, then the context's on_closed, and then the page and its widgets are freed.
bool showPage (void (*build) (TMENU_PAGE&, const TMENU_CONTEXT&), const TMENU_CONTEXT& context,
               std::function<void()> afterClose = {});

// The effects the page callbacks share.
void refreshOwnCell (const TMENU_CONTEXT& context);
void repaintScope (const TMENU_CONTEXT& context);
// The after-close action of the FFT and spectrogram pages: their cell, then the scope.
void refreshCellAndScope (const TMENU_CONTEXT& context, int cell);
void invalidateWaves (const TMENU_CONTEXT& context);
void spectrumRedraw (TSOUND_STORE& store);
// The toolbar that opened the page, when it still exists (null headless or after it went away).
TOOLBAR* liveToolbar (const TMENU_CONTEXT& context);
void axisRebuild();
