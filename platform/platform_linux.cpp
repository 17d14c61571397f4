// Linux answers for the platform layer.
#include "platform/platform.h"

#include <unistd.h>
#include <sys/utsname.h>

namespace platform
{
// HOME must be set and absolute before the framework's answer is trusted.
juce::File documentsFolder()
{
    auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    if (home.isEmpty() || ! juce::File::isAbsolutePath (home))
        return {};

    auto docs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The root and empty paths are refused, so callers never build on "/".
    if (docs == juce::File() || docs.getFullPathName() == "/" || docs.getFullPathName().isEmpty())
        return {};
    return docs;
}

juce::String computerName()
{
    char name[256] = {};
    // Passing size - 1 on a zeroed buffer keeps a terminator even when the name is truncated.
    if (gethostname (name, sizeof (name) - 1) != 0)
        return {};
    return juce::String::fromUTF8 (name);
}

juce::String operatingSystemName()
{
    struct utsname info {};
    // When uname fails, the name is just "Linux"; otherwise the kernel release is appended after a
    // space.
    if (uname (&info) != 0)
        return "Linux";
    return "Linux " + juce::String (info.release);
}
}
