// The name and colour dialog of groups and sets (name_colour_dialog.h).
#include "editor/panels/name_colour_dialog.h"
#include "editor/toolbar/toolbar_dialogs.h"

#include <juce_gui_extra/juce_gui_extra.h>

TNAME_COLOUR_RESULT runNameColourDialog (juce::Component& owner, const juce::String& title, const juce::String& label,
                                         const juce::String& name, juce::Colour colour)
{
    juce::AlertWindow window (title, {}, juce::MessageBoxIconType::QuestionIcon, &owner);
    window.addTextEditor ("text", name.trimEnd(), label);
    if (auto* text = window.getTextEditor ("text"))
        applyNameFilter (*text);

    // The colour space and hue strip only: no preview, no alpha, no sliders.
    juce::ColourSelector selector (juce::ColourSelector::editableColour | juce::ColourSelector::showColourspace);
    selector.setCurrentColour (colour.withAlpha ((uint8_t) 0xff));
    selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector.setBounds (60, 160, 180, 150);
    window.addAndMakeVisible (selector);

    window.addButton ("Apply", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialogCentred (window, owner, 350);

    TNAME_COLOUR_RESULT result;
    result.applied = window.runModalLoop() != 0;
    if (const auto* text = window.getTextEditor ("text"))
        result.name = text->getText();
    result.colour = selector.getCurrentColour().withAlpha ((uint8_t) 0xff);
    return result;
}
