// The rules of the toolbar's two small dialogs, as pure functions: what the value dialog
// shows and what its answer becomes, and the name dialog's label, input filter and what an
// applied name changes. The modal windows (TOOLBAR::askValue, TOOLBAR::editSoundName) are
// thin shells over these. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;
struct DATA_MANAGER;

// The value dialog's buttons, by the result the window returns.
enum TVALUE_DIALOG_RESULT : int { VALUE_CANCEL = 0, VALUE_SAMPLES = 1, VALUE_MS = 2 };

// "Enter value: " + minimum and maximum with one decimal.
juce::String valueDialogLabel (double minimum, double maximum);

// The current value as the text field starts with it: a whole number, never in exponent
// form (16777215, not 1.67772e+07); a value that is no number shows as 0.
juce::String valueDialogText (double current);

// What the dialog returns: `current` on Cancel; otherwise the text read as a decimal number
// (0 without one), for "Ms" converted to samples at the sample rate, kept in min..max.
double valueDialogResult (int result, const juce::String& text, double current,
                          double minimum, double maximum, double sampleRate);

// The characters a position, group or set name may hold, and how many.
extern const char* const NAME_CHARACTERS;
constexpr int NAME_MAX_LENGTH = 16;

// "Name: ", with the warning that the host's track name will win when "use daw txt" is on.
juce::String nameDialogLabel (const TSOUND_STORE& store);

// The name as the dialog's field starts with it: the position's name without trailing space.
juce::String nameDialogText (const TSOUND_STORE& store, int positionId);

// Gives a text editor the name dialog's input filter (allowed characters, at most 16).
void applyNameFilter (juce::TextEditor& editor);

// An applied name: through the record's setter (original and copies) and onto the position
// itself; the toolbar relabels on the next frame. Ids outside 0..127 change nothing.
void applySoundName (DATA_MANAGER& record, int positionId, const juce::String& typed);
