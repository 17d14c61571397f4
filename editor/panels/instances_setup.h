// The instances manager: where every instance sits among the 128 positions (8 groups of 16),
// with copy links, group labels and two status lines, and the gestures that reorganise them:
// select (click), select and close (double click), swap (drag), copy (Ctrl + drag), delete a
// copy (right click), "clear copies", pack per group or over all groups with a one-step undo,
// and the group name and colour dialog. It hosts the sets manager and switches between the
// map view and the sets view (TSETS::sets_view).
//
// The moves themselves are store functions (engine/slot_operations.h: the copy rules, the
// swap, copies, packs, undo); this component calls them, reports their outcome on the help
// line, flashes the cells they changed and repaints.
//
// Message thread only (paint may run on the OpenGL render thread under the message-manager lock).
// Source files: instances_setup.cpp (layout, views, operations, group dialog),
// instances_paint.cpp, instances_pointer.cpp.
#pragma once

#include "editor/panels/set_manager.h"
#include "engine/slot_operations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TSOUND_STORE;
struct DATA_MANAGER;

// One position of the map; index = position id.
struct TINSTANCE_CELL
{
    juce::Rectangle<float> bounds;
    int32_t position = 0;
    int32_t group = 0;
    int32_t id = 0;
    int32_t colour = 0;
    juce::String label;
};

// The text the manager shows on hover, built once.
extern const char* const INSTANCES_TOOLTIP;

class INSTANCES_SETUP : public juce::Component
{
public:
    INSTANCES_SETUP();
    ~INSTANCES_SETUP() override;

    // Hands the record to the manager and its sets manager (the editor, at construction).
    void setRecord (DATA_MANAGER* newRecord);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void layout();
    void applyView();
    void refreshCells();
    void refreshCell (TINSTANCE_CELL* cell);
    void checkGaps();
    TINSTANCE_CELL* findCell (juce::Point<float> p);

    // The operations of the gestures: the store's, with the outcome reported and flashed.
    bool swapPositions (int a, int b, int level);
    bool copyPosition();
    void backupForPack();
    void packGroups();
    void packAll();
    void undoPack();
    void clearCopies();
    void deleteCopy (TINSTANCE_CELL& cell);
    // The group name and colour dialog; returns while it is open, and Apply goes through
    // applyGroupEdit when it closes (while this panel exists).
    void editGroup (int group);

    // The two status lines' texts.
    juce::String thisInstanceText();
    juce::String selectedText();

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    SET_MANAGER set_manager;
    std::function<void()> on_repaint;
    TINSTANCE_CELL cells[128];
    uint8_t drag_active = 0;
    TINSTANCE_CELL* pressed_cell = nullptr;
    TINSTANCE_CELL* released_cell = nullptr;
    TINSTANCE_CELL* target_cell = nullptr;
    TINSTANCE_CELL* hovered_cell = nullptr;
    juce::Rectangle<float> floating_rect;
    juce::Rectangle<float> pack_button, undo_button, close_button, view_button, page_button, clear_copies_button;
    uint8_t pack_hovered = 0, undo_hovered = 0, close_hovered = 0, view_hovered = 0, page_hovered = 0, clear_copies_hovered = 0;
    int32_t hovered_group = -1;
    uint8_t ctrl_at_press = 0;
    uint8_t mouse_down = 0;
    juce::Array<juce::Rectangle<float>> moved_rects;
    int32_t fill_colour = (int32_t) 0x90202020;
    int32_t border_colour = (int32_t) 0xff505050;
    int32_t text_colour = (int32_t) 0xff909090;
    float footer_height = 35.0f;
    uint8_t has_gaps = 0;
    int32_t button_height = 20;
    juce::Rectangle<int> sets_view_bounds;
    juce::Rectangle<int> map_view_bounds;
    juce::Rectangle<int> grid;
    juce::Rectangle<float> group_label_rects[8];
    int32_t free_colour = (int32_t) 0xff606060;
    juce::Rectangle<int> local_bounds;
    int32_t width = 0, height = 0;

private:
    void drawMap (juce::Graphics& g);
    void drawCopyLinks (juce::Graphics& g);
    void drawButtons (juce::Graphics& g);
    void drawStatusLines (juce::Graphics& g);
    void drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool hovered);
    void flash (float hue, juce::Rectangle<float> r);
    void repaintArea (juce::Rectangle<float> r);
    void selectOwnInstance();
    void afterPack (const juce::Array<TPACK_MOVE>& moves);
    void endCellDrag();
    bool hoverButton (juce::Rectangle<float> button, uint8_t& hoveredByte, const char* help, juce::Point<float> p);
    void say (const juce::String& text, int level);
    juce::Colour highlightColour() const;
    // Each of red, green and blue moved 2/7 of the way to white, alpha kept.
    static juce::Colour lighten (juce::Colour c);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (INSTANCES_SETUP)
};
