// The refresh rate of the monitor that shows a component, from the operating system,
// so that a Windows build can answer through its own calls. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace platform
{
    // Hz of the monitor under the component's window, clamped to 30..500; empty while
    // the component has no window or the system does not say.
    std::optional<int> monitorRefreshHz (const juce::Component& component);
}
