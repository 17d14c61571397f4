// Windows answers for the platform layer.
#include "platform/platform.h"
#include "platform/os_names.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace platform
{
juce::File documentsFolder()
{
    // The framework asks the shell for its "personal" folder (CSIDL_PERSONAL).
    auto docs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (docs == juce::File() || docs.getFullPathName().isEmpty() || docs.isRoot())
        return {};
    return docs;
}

juce::String computerName()
{
    // The physical DNS host name, at most 127 characters.
    WCHAR name[128] = {};
    DWORD size = (DWORD) std::size (name);
    if (! GetComputerNameExW (ComputerNamePhysicalDnsHostname, name, &size))
        return {};
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)),
                         (size_t) std::min<DWORD> (size, (DWORD) std::size (name) - 1));
}

juce::String operatingSystemName()
{
    return windowsVersionName (juce::SystemStats::getOperatingSystemType());
}
}
