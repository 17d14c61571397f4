// The test host programs' command lines: "--name value" pairs.
#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

// Fills each named text from its "--name value" pair. False when an argument is no known
// name or lacks its value; names not given leave their texts as they were.
bool readOptions (int argc, char** argv, std::initializer_list<std::pair<const char*, juce::String*>> options);
