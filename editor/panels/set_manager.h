// The sets manager: the 32 stored sets as a grid of 8 x 2 cells over two pages, inside the
// instances manager's sets view. A click recalls a set, a right click stores the current
// state into it, a drag of more than 5 pixels swaps two sets, a double click opens the name
// and colour dialog. What each gesture does to the store lives in engine/set_operations.h;
// this component holds only view state.
//
// Message thread only (paint may run on the OpenGL render thread under the message-manager lock).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TSOUND_STORE;
struct DATA_MANAGER;
struct TSET_PRESS;

class SET_MANAGER : public juce::Component
{
public:
    SET_MANAGER();
    ~SET_MANAGER() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Recomputes `cells` from `area`; also after a page change.
    void layoutCells();
    // The set under a point among the visible page's, -1 for none.
    int setAt (juce::Point<float> p) const;
    // The name and colour dialog of set s; returns while it is open, and Apply goes through
    // applySetEdit when it closes (while this panel exists).
    void editSet (int s);

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    std::function<void()> on_repaint;
    uint8_t dragging = 0;
    int32_t drag_source = -1;
    int32_t drag_target = -1;
    juce::Rectangle<float> drag_origin;
    juce::Rectangle<float> drag_ghost;
    juce::Rectangle<float> area;
    int32_t page = 0;
    int32_t cells_per_page = 16;
    int32_t pages = 2;
    int32_t columns = 8;
    int32_t rows = 2;
    juce::Rectangle<float> cells[32];
    uint8_t pressed = 0;
    uint8_t right_pressed = 0;
    int32_t hovered = -1;

private:
    void flashRecall (int s, const TSET_PRESS& press);
    void drawName (juce::Graphics& g, int s, juce::Rectangle<float> cell, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SET_MANAGER)
};
