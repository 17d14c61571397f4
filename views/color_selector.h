// The skin editor panel shown over the scope. Until it is built it is an empty component
// that keeps the record pointer and the skin-changed callback. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct DATA_MANAGER;

class COLOR_SELECTOR : public juce::Component
{
public:
    COLOR_SELECTOR() = default;

    DATA_MANAGER* record = nullptr;
    std::function<void()> on_skin_changed;  // set by the scope: refresh the toolbar, repaint the views

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (COLOR_SELECTOR)
};
