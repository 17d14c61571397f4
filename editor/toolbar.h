// The strip of 2 x 16 cells at the bottom of the editor. Until its cells are built it is
// a plain bar that holds the editor's five callbacks and the record pointer, so the
// editor's wiring and layout are final. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TSOUND_STORE;
struct DATA_MANAGER;

class TOOLBAR : public juce::Component
{
public:
    TOOLBAR();

    TSOUND_STORE* store = nullptr;
    std::function<void()> on_open_gl_changed;
    std::function<void()> on_repaint;
    std::function<void()> on_invalidate;
    std::function<void()> on_open_instances;
    std::function<void()> on_toggle_meters;
    DATA_MANAGER* record = nullptr;
    float menu_scale = 1.2f;  // TSKIN3::text_scale x DATA_MANAGER::ui_scale

    static constexpr int METERS_CELL = 30;

    // Recomputes one cell's label and colour from the store, or all of them.
    void refreshCell (int cell);
    void refreshCells();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TOOLBAR)
};
