// The rules of the toolbar's two small dialogs, as pure functions: what the value dialog
// shows and what its answer becomes, and the name dialog's label, input filter and what an
// applied name changes. The dialogs (TOOLBAR::askValue, TOOLBAR::editSoundName) are thin
// shells over these; they open without a loop of their own and answer in a callback.
// Message thread.
#pragma once

#include "engine/set_operations.h"
#include "views/overlay_format.h"   // valueDialogLabel, valueDialogText: one home for both value dialogs

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;
struct DATA_MANAGER;

// The value dialog's buttons, by the result the window returns.
enum TVALUE_DIALOG_RESULT : int { VALUE_CANCEL = 0, VALUE_SAMPLES = 1, VALUE_MS = 2 };

// What the dialog returns: `current` on Cancel; otherwise the text read as a decimal number
// (0 without one), for "Ms" converted to samples at the sample rate, kept in min..max.
double valueDialogResult (int result, const juce::String& text, double current,
                          double minimum, double maximum, double sampleRate);

// The characters a name may hold and how many: NAME_CHARACTERS, NAME_MAX_LENGTH
// (engine/set_operations.h).

// "Name: ", with the warning that the host's track name will win when "use daw txt" is on.
juce::String nameDialogLabel (const TSOUND_STORE& store);

// The name as the dialog's field starts with it: the position's name without trailing space.
juce::String nameDialogText (const TSOUND_STORE& store, int positionId);

// Gives a text editor the name dialog's input filter (allowed characters, at most 16).
void applyNameFilter (juce::TextEditor& editor);

// An applied name: through the record's setter (original and copies) and onto the position
// itself; the toolbar relabels on the next frame. Ids outside 0..127 change nothing.
void applySoundName (DATA_MANAGER& record, int positionId, const juce::String& typed);

// Opens a dialog 350 pixels wide centred on the owner's window, its "text" field selected
// and focused, as openModalDialog does (editor/modal_dialog.h): it returns at once, and
// `closed` gets the window and its result while the owner still exists.
void showDialogCentred (std::unique_ptr<juce::AlertWindow> window, juce::Component& owner, int height,
                        std::function<void (juce::AlertWindow&, int)> closed);
