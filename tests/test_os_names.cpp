// The operating-system names of the log's host line: the Windows table, carried by every
// build so that it can be checked here.
#include "platform/os_names.h"

#include <gtest/gtest.h>

TEST (OsNames, WindowsVersionsHaveTheirHostLineNamesAndAnythingElseIsUnknown)
{
    using OS = juce::SystemStats;
    const std::pair<OS::OperatingSystemType, const char*> cases[] = {
        { OS::Win2000, "Windows 2000" },    { OS::WinXP, "Windows XP" },
        { OS::WinVista, "Windows Vista" },  { OS::Windows7, "Windows 7" },
        { OS::Windows8_0, "Windows 8.0" },  { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10, "Windows 10" },    { OS::Windows11, "Windows 11" },
        { OS::Windows, "Unknown OS" },      { OS::Linux, "Unknown OS" },
        { OS::MacOSX_10_15, "Unknown OS" }, { OS::UnknownOS, "Unknown OS" },
        { OS::Android, "Unknown OS" },      { OS::iOS, "Unknown OS" },
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ (platform::windowsVersionName (type), name) << (int) type;
}
