// The rules of the toolbar's two small dialogs, as pure functions: what the value dialog
// shows and what its answer becomes, and the name dialog's label, input filter and what an
// applied name changes. The dialogs (TOOLBAR::askValue, TOOLBAR::editSoundName) are thin
// shells over these; they open without a loop of their own and answer in a callback.
// Message thread.
#pragma once

#include "engine/set_operations.h"
#include "views/overlay_format.h"   // valueDialogLabel, valueDialogText: one home for both value dialogs
#include "widgets/modal_dialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;
struct DATA_MANAGER;

// The value dialog's buttons, by the result the window returns.
enum TVALUE_DIALOG_RESULT : int { VALUE_CANCEL = 0, VALUE_SAMPLES = 1, VALUE_MS = 2 };

// What the dialog returns: `current` on Cancel; otherwise the text read as a decimal number
// (0 without one), for "Ms" converted to samples at the sample rate, kept in min..max.
double valueDialogResult (int result, const juce::String& text, double current,
                          double minimum, double maximum, double sampleRate);

// The name field's input filter, shared with the managers' dialog: applyNameFilter
// (widgets/modal_dialog.h), from NAME_CHARACTERS and NAME_MAX_LENGTH (engine/set_operations.h).

// "Name: ", with the warning that the host's track name will win when "use daw txt" is on.
juce::String nameDialogLabel (const TSOUND_STORE& store);

// The name as the dialog's field starts with it: the position's name without trailing space.
juce::String nameDialogText (const TSOUND_STORE& store, int positionId);

// An applied name: through the record's setter (original and copies) and onto the position
// itself; the toolbar relabels on the next frame. Ids outside 0..127 change nothing.
void applySoundName (DATA_MANAGER& record, int positionId, const juce::String& typed);
