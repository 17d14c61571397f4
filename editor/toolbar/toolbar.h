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

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TSOUND_STORE;
struct DATA_MANAGER;
class kiv_slider;
class TOOLBAR;

// The seven settings pages the cells open. Each page's code installs its hook; an empty
// hook opens nothing. A hook builds its page anew and shows it modally (message thread).
struct TTOOLBAR_PAGES
{
    std::function<void (TOOLBAR&)> meters;       // "meters", right button
    std::function<void (TOOLBAR&)> spectrogram;  // "Img", right button
    std::function<void (TOOLBAR&)> fft;          // "FFT", left button
    std::function<void (TOOLBAR&)> paint;        // "skin"
    std::function<void (TOOLBAR&)> channels;     // "LR", left button
    std::function<void (TOOLBAR&)> values;       // "show"
    std::function<void (TOOLBAR&)> sync;         // "beat", left button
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

    // Dialogs (toolbar_dialogs.cpp, wav_bounce.cpp): modal shells over the pure functions of
    // toolbar_dialogs.h and wav_bounce.h.
    double askValue (const juce::String& title, double current, double minimum, double maximum);
    void editSoundName (int positionId);
    void bounceToWav();

    // The settings pages: each runs its hook from `pages`.
    void showMetersMenu();
    void showSpectrogramMenu();
    void showFftMenu();
    void showPaintMenu();
    void showChannelsMenu();
    void showValuesMenu();
    void showSyncMenu();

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
    int32_t& latencyValue();
    void setLatency (int64_t value);
    void finishPositionDrag();
    void dragPosition (const juce::MouseEvent& e);
    void dragHue (float s);
    void pressCell (int cell, const juce::MouseEvent& e);
    void showAbout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TOOLBAR)
};
