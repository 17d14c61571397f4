// The value and name dialogs: their rules (toolbar_dialogs.h) and the shells that show them.
#include "widgets/modal_dialog.h"
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

#include <cmath>

// ---- rules ----------------------------------------------------------------------------------

double valueDialogResult (int result, const juce::String& text, double current,
                          double minimum, double maximum, double sampleRate)
{
    // Cancel returns the current value without reading the text.
    if (result == VALUE_CANCEL)
        return current;

    // getDoubleValue reads 0 for text without a number. "Ms" then multiplies by sampleRate / 1000,
    // so 10 ms at 48000 Hz becomes 480 samples.
    double v = text.getDoubleValue();
    if (result == VALUE_MS)
        v = v * sampleRate / 1000.0;
    // A text such as "1e999" reads as infinity; it takes the nearest end like any other.
    if (std::isnan (v))
        v = 0.0;
    // The clamp comes after the ms conversion, so the limits are in samples.
    return std::min (std::max (v, minimum), maximum);
}

juce::String nameDialogLabel (const TSOUND_STORE& store)
{
    juce::String label ("Name: ");
    // The warning is appended to the label only while use_daw_text is on.
    if (store.use_daw_text)
        label << "! use daw txt on - daw will override !";
    return label;
}

juce::String nameDialogText (const TSOUND_STORE& store, int positionId)
{
    if (positionId < 0 || positionId >= POSITION_COUNT)
        return {};
    // Trailing whitespace is stripped, so the field starts without padding.
    return store.slots[positionId].name.trimEnd();
}

void applySoundName (DATA_MANAGER& record, int positionId, const juce::String& typed)
{
    if (positionId < 0 || positionId >= POSITION_COUNT)
        return;
    auto& store = *record.store;
    // The record's setter runs first, then the slot's own name is set. refresh_toolbar asks for a
    // relabel on a later frame instead of relabelling here.
    record.setSoundName (positionId, typed);
    store.slots[positionId].name = typed;
    relaxedStore (store.refresh_toolbar, 1);
}

// ---- shells ---------------------------------------------------------------------------------

void TOOLBAR::askValue (const juce::String& title, double current, double minimum, double maximum,
                        std::function<void (double)> answered)
{
    auto window = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("text", valueDialogText (current), valueDialogLabel (minimum, maximum));
    window->addButton ("Samples", VALUE_SAMPLES, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Ms", VALUE_MS, juce::KeyPress (juce::KeyPress::numberPad2));
    window->addButton ("Cancel", VALUE_CANCEL, juce::KeyPress (juce::KeyPress::escapeKey));

    auto* s = store;
    // Only the store pointer is captured, and sample_rate is read when the answer arrives, not
    // when the dialog opens.
    showDialogCentred (std::move (window), *this, 250, [s, current, minimum, maximum, answered] (juce::AlertWindow& dialog, int result)
    {
        // On Cancel `answered` is not called at all, even though valueDialogResult would return
        // `current`.
        if (result == VALUE_CANCEL)
            return;
        const double value = valueDialogResult (result, dialog.getTextEditorContents ("text"), current, minimum, maximum,
                                                s->sample_rate);
        if (answered)
            answered (value);
    });
}

void TOOLBAR::editSoundName (int positionId, std::function<void()> closed)
{
    // With no record, or with an id outside 0..POSITION_COUNT − 1, no dialog opens, but `closed`
    // still runs so the caller's end-of-click work still happens.
    if (record == nullptr || positionId < 0 || positionId >= POSITION_COUNT)
    {
        if (closed)
            closed();
        return;
    }

    auto window = std::make_unique<juce::AlertWindow> ("Edit sound name", juce::String(), juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("text", nameDialogText (*store, positionId), nameDialogLabel (*store));
    // applyNameFilter is applied to the field before the dialog is shown.
    if (auto* text = window->getTextEditor ("text"))
        applyNameFilter (*text);
    window->addButton ("Apply", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The instance asked about: a restore may move it and the host may remove it meanwhile.
    const auto instance = instanceAt (*store, positionId);
    showDialogCentred (std::move (window), *this, 250, [this, positionId, instance, closed] (juce::AlertWindow& dialog, int result)
    {
        // The instance is looked up again when the answer arrives. A negative id drops the name,
        // yet `closed` still runs.
        const int id = findInstance (*store, instance, positionId);
        if (result != 0 && record != nullptr && id >= 0)
        {
            applySoundName (*record, id, dialog.getTextEditorContents ("text"));
            refreshCells();
            repaint();
        }
        if (closed)
            closed();
    });
}
