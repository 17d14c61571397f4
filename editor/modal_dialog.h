// Dialogs that open without a loop of their own: the window turns modal (it takes the
// pointer and the keys) and the call returns at once; the host's own messages and timers
// go on while it is open, and the host may close the editor meanwhile. What follows the
// answer runs in a callback when the window closes, and only while the component that
// opened it still exists. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Opens `window` modal and returns; the modal manager deletes it once it has closed.
// `closed` gets the window and its result (0 for Cancel, Escape or the window closed)
// while `owner` exists; after the owner went away (or without one) nothing is called.
void openModalDialog (std::unique_ptr<juce::AlertWindow> window, juce::Component* owner,
                      std::function<void (juce::AlertWindow&, int)> closed);
