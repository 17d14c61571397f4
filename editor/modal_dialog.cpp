/*
 * Hands the released window to JUCE's modal manager, which deletes it when dismissed, and calls
 * `closed` only while the owner's SafePointer is non-null.
 */
#include "editor/modal_dialog.h"

void openModalDialog (std::unique_ptr<juce::AlertWindow> window, juce::Component* owner,
                      std::function<void (juce::AlertWindow&, int)> closed)
{
    auto* dialog = window.release();
    juce::Component::SafePointer<juce::Component> safe (owner);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe, dialog, closed] (int result)
    {
        if (safe != nullptr && closed)
            closed (*dialog, result);
    }), true);
}
