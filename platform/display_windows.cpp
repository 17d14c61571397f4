// Windows: the monitor under the editor's window and its current mode, asked of the
// system with the ANSI calls (their structures are 72 and 156 bytes).
#include "platform/display.h"
#include "engine/setting_ranges.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

static_assert (sizeof (MONITORINFOEXA) == 72, "GetMonitorInfoA's extended structure");
static_assert (sizeof (DEVMODEA) == 156, "EnumDisplaySettingsA's structure");

namespace
{
// The monitor's current refresh rate in Hz, or empty when the system does not say.
std::optional<int> refreshHzOf (HMONITOR monitor)
{
    MONITORINFOEXA info {};
    info.cbSize = sizeof (info);
    if (monitor == nullptr || ! GetMonitorInfoA (monitor, &info))
        return std::nullopt;

    DEVMODEA mode {};
    mode.dmSize = sizeof (mode);
    if (! EnumDisplaySettingsA (info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        return std::nullopt;
    return clampToRange ((int64_t) mode.dmDisplayFrequency, RANGE_MONITOR_HZ);
}
} // namespace

namespace platform
{
std::optional<int> monitorRefreshHz (const juce::Component& component)
{
    // The editor's own window when it sits on the desktop, else the host's window around it.
    auto* peer = component.getPeer();
    auto* window = peer != nullptr ? static_cast<HWND> (peer->getNativeHandle()) : nullptr;
    if (window == nullptr)
        return std::nullopt;
    return refreshHzOf (MonitorFromWindow (window, MONITOR_DEFAULTTONEAREST));
}
}
