// The strip of 2 x 16 cells at the bottom of the editor, above the console line. The top row
// shows the 16 positions of the current group, the bottom row the tools. The toolbar writes
// the store directly and tells the editor through five callbacks (each called only when set).
//
// Message thread only (paint may also run on the OpenGL render thread, which holds the
// message-manager lock). What the audio threads read changes by the store's rules: single
// bytes and values; position moves through engine/slot_operations.h; sweep restarts as
// requests each instance's audio thread takes; analyser and image clears and resizes inside
// their THANDOVER_REBUILD (docs/threads.md).
//
// Source files: toolbar.cpp (life cycle, layout, paint), toolbar_cells.cpp (labels, colours,
// help texts), toolbar_pointer.cpp (mouse handlers), toolbar_apply.cpp (apply helpers,
// clears, sweep restarts), toolbar_dialogs.cpp (value and name dialogs), wav_bounce.cpp.
#pragma once

#include "editor/toolbar/toolbar_cells.h"
#include "editor/toolbar/toolbar_dialogs.h"
#include "engine/slot_operations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

struct TSOUND_STORE;
struct DATA_MANAGER;
class kiv_slider;
class TOOLBAR;

// Where a latency value goes: the offset of the instance a position showed (the one the
// sound view shows), or the global offset (-1, every other view). An answer that comes
// later follows the instance (findInstance) and goes nowhere once it is gone.
struct TLATENCY_TARGET
{
    int position_id = -1;
    TINSTANCE_REF instance;
};

// A settings page the cells open: it builds the page anew, shows it and returns while it is
// open; once it has closed (after the page's own after-close action) it calls `closed`.
using TTOOLBAR_PAGE = std::function<void (TOOLBAR&, std::function<void()> closed)>;

// The seven settings pages. Each page's code installs its hook; an empty hook opens nothing.
// Message thread.
struct TTOOLBAR_PAGES
{
    TTOOLBAR_PAGE meters;       // "meters", right button
    TTOOLBAR_PAGE spectrogram;  // "Img", right button
    TTOOLBAR_PAGE fft;          // "FFT", left button
    TTOOLBAR_PAGE paint;        // "skin"
    TTOOLBAR_PAGE channels;     // "LR", left button
    TTOOLBAR_PAGE values;       // "show"
    TTOOLBAR_PAGE sync;         // "beat", left button
};

class TOOLBAR : public juce::Component
{
public:
    TOOLBAR();
    ~TOOLBAR() override;

    TSOUND_STORE* store = nullptr;
    std::function<void()> on_open_gl_changed;
    std::function<void()> on_repaint;
    std::function<void()> on_invalidate;
    std::function<void()> on_open_instances;
    std::function<void()> on_toggle_meters;
    DATA_MANAGER* record = nullptr;
    kiv_slider* hz_slider = nullptr;   // the sync page's "Hz" slider while that page is open
    float menu_scale = 1.2f;           // TSKIN3::text_scale x DATA_MANAGER::ui_scale
    juce::Rectangle<int> local_bounds;
    int32_t width = 0, height = 0;
    juce::Rectangle<int> hover_rect;
    juce::Rectangle<int> hue_strip;
    uint8_t hue_drag = 0;
    uint8_t scale_pressed = 0;
    uint8_t mouse_down = 0;
    uint8_t mouse_inside = 0;
    uint8_t hovering = 0;
    int32_t hovered_cell = -1;
    int32_t last_help_cell = -1;
    juce::StringArray cell_names;
    TTOOLBAR_CELL cells[TOOLBAR_CELLS];
    uint8_t drag_armed = 0;
    uint8_t drag_visible = 0;
    int32_t drag_source = 0;
    int32_t drag_target = 0;
    int32_t drag_start_group = 0;
    int32_t drag_group = 0;
    juce::Rectangle<int> drag_rect;
    double latency_drag_rest = 0.0;   // the part of a latency drag not yet a whole sample
    TTOOLBAR_PAGES pages;
    std::unique_ptr<juce::FileChooser> bounce_chooser;   // the bounce's chooser while it is open

    static constexpr int METERS_CELL = 30;

    // Recomputes one cell's label and colour from the store (indices outside 0..31 are
    // ignored), or all of them, and repaints their bounds.
    void refreshCell (int cell);
    void refreshCells();

    // Apply helpers, also called by the settings pages (toolbar_apply.cpp).
    void applyLatency();
    void applySyncLength();
    void applyChannelMode();
    void applyViewMode();
    void applyGroupChange();
    void applyNoteHz();
    void restartSweeps();

    // The clears of the "clear" cell: of what the current view shows, or of everything.
    void clearView();
    void clearAll();

    // Dialogs (toolbar_dialogs.cpp, wav_bounce.cpp): shells over the pure functions of
    // toolbar_dialogs.h and wav_bounce.h. Each opens and returns at once; what follows the
    // answer runs when the dialog or chooser closes, and only while this toolbar exists.
    // askValue answers the new value; Cancel answers nothing.
    void askValue (const juce::String& title, double current, double minimum, double maximum,
                   std::function<void (double)> answered);
    // The sound-name dialog of a position; `closed` runs after it, applied or not. The name
    // goes to the instance the position showed at the open, wherever it is by then.
    void editSoundName (int positionId, std::function<void()> closed = {});
    void bounceToWav();

    // The settings pages: each runs its hook from `pages` and returns while the page is open.
    // `closed` runs once the page has closed (at once without a hook), and only while this
    // toolbar still exists.
    void showMetersMenu (std::function<void()> closed = {});
    void showSpectrogramMenu (std::function<void()> closed = {});
    void showFftMenu (std::function<void()> closed = {});
    void showPaintMenu (std::function<void()> closed = {});
    void showChannelsMenu (std::function<void()> closed = {});
    void showValuesMenu (std::function<void()> closed = {});
    void showSyncMenu (std::function<void()> closed = {});

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The state the cell colours read besides the store.
    TTOOLBAR_CELL_STATE cellState() const noexcept;

private:
    void fireRepaint();
    void fireInvalidate();
    void sendHelp (const juce::String& text, int level);
    juce::Point<int> hoverAt (const juce::MouseEvent& e);
    bool ownEditorShown() const;
    int positionId (int cell) const;
    int selectedPositionId() const;
    // The latency field of the current view (latencyTarget), or of a target fixed earlier.
    TLATENCY_TARGET latencyTarget() const;
    int32_t& latencyValue (TLATENCY_TARGET target);
    int32_t& latencyValue();
    void setLatency (TLATENCY_TARGET target, int64_t value);
    void setLatency (int64_t value);
    void finishPositionDrag();
    void dragPosition (const juce::MouseEvent& e);
    void dragHue (float s);
    // The press on a cell; `finish` is the rest of the click, called once.
    void pressCell (int cell, const juce::MouseEvent& e, const std::function<void()>& finish);
    void showAbout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TOOLBAR)
};
