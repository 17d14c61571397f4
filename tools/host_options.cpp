/*
 * Walks the arguments after the program name in pairs, matching each name exactly against the
 * options and storing the argument after it in that option's text.
 */
#include "tools/host_options.h"

bool readOptions (int argc, char** argv, std::initializer_list<std::pair<const char*, juce::String*>> options)
{
    for (int i = 1; i < argc; i += 2)
    {
        // An odd count leaves a name without its value: false, though earlier pairs are already
        // stored.
        if (i + 1 >= argc)
            return false;
        const juce::String name (argv[i]);
        const auto known = std::find_if (options.begin(), options.end(), [&] (const auto& o) { return name == o.first; });
        if (known == options.end())
            return false;
        *known->second = juce::String (argv[i + 1]);
    }
    return true;
}
