// The name and colour dialog of groups and sets (name_colour_dialog.h).
#include "editor/panels/name_colour_dialog.h"
#include "widgets/modal_dialog.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// The dialog owns its colour selector, so both go when the dialog has closed.
struct TNAME_COLOUR_WINDOW : juce::AlertWindow
{
    TNAME_COLOUR_WINDOW (const juce::String& title, juce::Component& owner)
        : juce::AlertWindow (title, {}, juce::MessageBoxIconType::QuestionIcon, &owner)
    {
    }

    // The colour space and hue strip only: no preview, no alpha, no sliders.
    juce::ColourSelector selector { juce::ColourSelector::editableColour | juce::ColourSelector::showColourspace };
};
}

void openNameColourDialog (juce::Component& owner, const juce::String& title, const juce::String& label,
                           const juce::String& name, juce::Colour colour,
                           std::function<void (const TNAME_COLOUR_RESULT&)> closed)
{
    auto window = std::make_unique<TNAME_COLOUR_WINDOW> (title, owner);
    window->addTextEditor ("text", name.trimEnd(), label);
    if (auto* text = window->getTextEditor ("text"))
        applyNameFilter (*text);

    auto& selector = window->selector;
    selector.setCurrentColour (colour.withAlpha ((uint8_t) 0xff));
    selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector.setBounds (60, 160, 180, 150);
    window->addAndMakeVisible (selector);

    window->addButton ("Apply", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    showDialogCentred (std::move (window), owner, 350, [closed] (juce::AlertWindow& dialog, int result)
    {
        TNAME_COLOUR_RESULT answer;
        answer.applied = result != 0;
        answer.name = dialog.getTextEditorContents ("text");
        answer.colour = static_cast<TNAME_COLOUR_WINDOW&> (dialog).selector.getCurrentColour().withAlpha ((uint8_t) 0xff);
        if (closed)
            closed (answer);
    });
}
