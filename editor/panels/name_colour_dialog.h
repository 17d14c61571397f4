// The modal name and colour dialog of groups and sets: a title, a name field with the name
// rules' input filter, a colour space and hue strip, "Apply" and "Cancel", 350 x 350 centred
// on the owner's window. A thin shell: the caller applies the result through its store
// function. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct TNAME_COLOUR_RESULT
{
    bool applied = false;   // "Apply" (or Return); false for "Cancel"
    juce::String name;      // as typed
    juce::Colour colour;    // as chosen
};

TNAME_COLOUR_RESULT runNameColourDialog (juce::Component& owner, const juce::String& title, const juce::String& label,
                                         const juce::String& name, juce::Colour colour);
