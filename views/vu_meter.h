// The level meter under the correlation meter. Until it is built it is an empty, opaque
// component with the record pointer, the hover callback and the bar rectangle that the
// frame tick repaints. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct DATA_MANAGER;

class VU_METER : public juce::Component
{
public:
    VU_METER() { setOpaque (true); }

    std::function<void()> on_mouse_enter;
    DATA_MANAGER* record = nullptr;
    juce::Rectangle<int> bar_rect { 0, 0, 250, 15 };  // the bar rows, set by each paint

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VU_METER)
};
