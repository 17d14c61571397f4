// Dialogs and message boxes that open without a loop of their own: the window turns modal
// (it takes the pointer and the keys for the whole process) and the call returns at once;
// the host's own messages and timers go on while it is open, and the host may close the
// editor meanwhile. What follows the answer runs in a callback when the window closes.
//
// A window belongs to the component that opened it, its owner: when the owner is deleted
// while the window is open, the window is deleted with it (as a popup menu goes with its
// target), so no dialog of a closed editor stays on screen and keeps every other editor
// from taking clicks. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

struct TSAVE_RESULT;

// Opens `window` modal and returns; the modal manager deletes it once it has closed.
// `closed` gets the window and its result (0 for Cancel or Escape) while `owner` exists;
// a window whose owner went away closes with it, and then (or without an owner) nothing
// is called.
void openModalDialog (std::unique_ptr<juce::AlertWindow> window, juce::Component* owner,
                      std::function<void (juce::AlertWindow&, int)> closed);

// The same, 350 pixels wide and `height` high, centred on the owner's window, with its
// "text" field (when it has one) selected and focused.
void showDialogCentred (std::unique_ptr<juce::AlertWindow> window, juce::Component& owner, int height,
                        std::function<void (juce::AlertWindow&, int)> closed);

// A box with one button "ok" (Return or Escape), owned by `owner` as above. `closed` runs
// once the box has gone, answered or closed with its owner; it must not assume the owner
// still exists.
void showMessageBox (juce::Component* owner, juce::MessageBoxIconType icon, const juce::String& title,
                     const juce::String& text, std::function<void()> closed = {});

// A saver's result (engine/default_files.h) in such a box: the information icon for
// success, the warning icon otherwise.
void showSaveResult (const TSAVE_RESULT& result, juce::Component* owner);

// Gives a dialog's name field its input filter: the characters a name may hold, at most
// NAME_MAX_LENGTH of them (engine/set_operations.h).
void applyNameFilter (juce::TextEditor& editor);
