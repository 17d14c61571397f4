/*
 * Maps the framework's Windows operating-system types to display names by a linear search of one
 * fixed table; any type not in the table, which includes every non-Windows type, yields "Unknown
 * OS".
 */
#include "platform/os_names.h"

namespace platform
{
juce::String windowsVersionName (juce::SystemStats::OperatingSystemType type)
{
    using OS = juce::SystemStats;
    struct TNAME { OS::OperatingSystemType type; const char* name; };
    // Static, so the table is built once; each type appears in it at most once, so the order of
    // entries does not change the answer.
    static const TNAME names[] = {
        { OS::Win2000,    "Windows 2000" },
        { OS::WinXP,      "Windows XP" },
        { OS::WinVista,   "Windows Vista" },
        { OS::Windows7,   "Windows 7" },
        { OS::Windows8_0, "Windows 8.0" },
        { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10,  "Windows 10" },
        { OS::Windows11,  "Windows 11" },
    };
    for (const auto& entry : names)
        if (entry.type == type)
            return entry.name;
    return "Unknown OS";
}
}
