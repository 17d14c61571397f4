// The goniometer with width and pan bars in the right panel. Until it is built it is an
// empty, opaque component with the record pointer and the hover callback.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct DATA_MANAGER;

class CORROLOMETER : public juce::Component
{
public:
    CORROLOMETER() { setOpaque (true); }

    std::function<void()> on_mouse_enter;
    DATA_MANAGER* record = nullptr;

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CORROLOMETER)
};
