// Linux: the framework's display list knows each monitor's vertical frequency when the
// X server reports one (XRandR); a server that does not (Xvfb) leaves it unknown.
#include "platform/display.h"
#include "engine/setting_ranges.h"

namespace platform
{
std::optional<int> monitorRefreshHz (const juce::Component& component)
{
    // The editor's own window when it sits on the desktop, else the host's window around it.
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return std::nullopt;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (peer->getBounds());
    if (display == nullptr || ! display->verticalFrequencyHz.has_value())
        return std::nullopt;

    const double hz = *display->verticalFrequencyHz;
    if (! std::isfinite (hz) || hz <= 0.0)
        return std::nullopt;
    return clampToRange ((int64_t) juce::roundToInt (hz), RANGE_MONITOR_HZ);
}
}
