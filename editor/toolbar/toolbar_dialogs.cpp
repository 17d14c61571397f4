// The value and name dialogs: their rules (toolbar_dialogs.h) and the modal shells.
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

#include <cmath>

// ---- rules ----------------------------------------------------------------------------------

double valueDialogResult (int result, const juce::String& text, double current,
                          double minimum, double maximum, double sampleRate)
{
    if (result == VALUE_CANCEL)
        return current;

    double v = text.getDoubleValue();
    if (result == VALUE_MS)
        v = v * sampleRate / 1000.0;
    // A text such as "1e999" reads as infinity; it takes the nearest end like any other.
    if (std::isnan (v))
        v = 0.0;
    return std::min (std::max (v, minimum), maximum);
}

juce::String nameDialogLabel (const TSOUND_STORE& store)
{
    juce::String label ("Name: ");
    if (store.use_daw_text)
        label << "! use daw txt on - daw will override !";
    return label;
}

juce::String nameDialogText (const TSOUND_STORE& store, int positionId)
{
    if (positionId < 0 || positionId >= POSITION_COUNT)
        return {};
    return store.slots[positionId].name.trimEnd();
}

void applyNameFilter (juce::TextEditor& editor)
{
    editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (NAME_MAX_LENGTH, NAME_CHARACTERS), true);
}

void applySoundName (DATA_MANAGER& record, int positionId, const juce::String& typed)
{
    if (positionId < 0 || positionId >= POSITION_COUNT)
        return;
    auto& store = *record.store;
    record.setSoundName (positionId, typed);
    store.slots[positionId].name = typed;
    relaxedStore (store.refresh_toolbar, 1);
}

// ---- modal shells ---------------------------------------------------------------------------

void showDialogCentred (juce::AlertWindow& window, juce::Component& owner, int height)
{
    if (auto* top = owner.getTopLevelComponent())
        window.centreAroundComponent (top, 350, height);
    else
        window.setSize (350, height);
    window.setVisible (true);
    if (auto* text = window.getTextEditor ("text"))
    {
        text->selectAll();
        text->grabKeyboardFocus();
    }
}

double TOOLBAR::askValue (const juce::String& title, double current, double minimum, double maximum)
{
    juce::AlertWindow window (title, {}, juce::MessageBoxIconType::NoIcon, this);
    window.addTextEditor ("text", valueDialogText (current), valueDialogLabel (minimum, maximum));
    window.addButton ("Samples", VALUE_SAMPLES, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Ms", VALUE_MS, juce::KeyPress (juce::KeyPress::numberPad2));
    window.addButton ("Cancel", VALUE_CANCEL, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogCentred (window, *this, 250);

    const int result = window.runModalLoop();
    const auto* text = window.getTextEditor ("text");
    return valueDialogResult (result, text != nullptr ? text->getText() : juce::String(), current,
                              minimum, maximum, store->sample_rate);
}

void TOOLBAR::editSoundName (int positionId)
{
    if (record == nullptr || positionId < 0 || positionId >= POSITION_COUNT)
        return;

    juce::AlertWindow window ("Edit sound name", {}, juce::MessageBoxIconType::NoIcon, this);
    window.addTextEditor ("text", nameDialogText (*store, positionId), nameDialogLabel (*store));
    if (auto* text = window.getTextEditor ("text"))
        applyNameFilter (*text);
    window.addButton ("Apply", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogCentred (window, *this, 250);

    if (window.runModalLoop() == 0)
        return;
    const auto* text = window.getTextEditor ("text");
    applySoundName (*record, positionId, text != nullptr ? text->getText() : juce::String());
    refreshCells();
    repaint();
}
