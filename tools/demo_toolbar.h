// `make demo`: the toolbar scene. Three instances of the VST3 build in one process (so they
// share one store), two of them renamed and one switched off through their state blocks, all
// playing; the first one's editor is captured, with its toolbar enlarged below it.
// Needs an X display (xvfb-run). Message thread.
#pragma once

#include <juce_core/juce_core.h>

// Writes the picture to `out`; false, with the reason on stderr, when it could not.
bool writeToolbarDemo (const juce::File& bundle, const juce::File& out);
