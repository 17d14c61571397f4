// The name and colour dialog of groups and sets: a title, a name field with the name rules'
// input filter, a colour space and hue strip, "Apply" and "Cancel", 350 x 350 centred on
// the owner's window. A thin shell: it opens modal and returns at once, and the caller
// applies the answer through its store function when the dialog closes. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TNAME_COLOUR_RESULT
{
    bool applied = false;   // "Apply" (or Return); false for "Cancel"
    juce::String name;      // as typed
    juce::Colour colour;    // as chosen
};

// `closed` gets the answer when the dialog closes, but only while the owner still exists
// (the host may close the editor meanwhile).
void openNameColourDialog (juce::Component& owner, const juce::String& title, const juce::String& label,
                           const juce::String& name, juce::Colour colour,
                           std::function<void (const TNAME_COLOUR_RESULT&)> closed);
