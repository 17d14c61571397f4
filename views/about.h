// The settings-and-about panel shown over the scope. Until it is built it is an empty
// component that keeps the record pointer the editor hands it. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct DATA_MANAGER;

class ABOUT : public juce::Component
{
public:
    ABOUT() = default;

    DATA_MANAGER* record = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABOUT)
};
