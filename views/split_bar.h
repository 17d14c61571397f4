// The split bar between the scope and the right meters panel: KIV_RESIZE, a border
// resizer on the scope's right edge (double click opens or closes the side view), and
// KIV_CONT, its bounds constrainer, which tells the editor when a drag starts and moves.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

struct DATA_MANAGER;

class KIV_CONT : public juce::ComponentBoundsConstrainer
{
public:
    KIV_CONT() = default;

    std::function<void()> on_split_changed;   // set by the editor
    std::function<void()> on_resize_start;    // set by the editor
    uint8_t resizing = 0;                      // a drag of the split bar is under way

    void resizeStart() override;
    void resizeEnd() override;
};

class KIV_RESIZE : public juce::ResizableBorderComponent
{
public:
    KIV_RESIZE (juce::Component* componentToResize, KIV_CONT* constrainer);

    std::function<void()> on_mouse_enter;     // set by the editor
    juce::MouseCursor cursor;                  // written by the editor's mouse tracking
    uint8_t pressed = 0;
    uint8_t hovered = 0;
    uint8_t side_open = 0;                     // written by SCOPE::resized
    std::function<void()> on_double_click;     // set by SCOPE: toggleSideView
    DATA_MANAGER* record = nullptr;            // set by the editor: receives the help texts

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // The 8-pixel strip at the right edge where the bar is drawn.
    juce::Rectangle<int> barStrip() const { return { getWidth() - 8, 0, 8, getHeight() }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIV_RESIZE)
};
