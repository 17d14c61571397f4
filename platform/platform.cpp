// The platform answers that read the same on every system.
#include "platform/platform.h"

namespace platform
{
juce::File trelvikFolder()
{
    auto docs = documentsFolder();
    return docs == juce::File() ? juce::File() : docs.getChildFile ("Trelvik");
}

juce::String hostProgramName()
{
    // The file name between the last separator and the last dot after it.
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension();
}
}
