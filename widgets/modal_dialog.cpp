// Modal windows that answer in a callback and go with their owner (modal_dialog.h).
#include "widgets/modal_dialog.h"
#include "engine/default_files.h"
#include "engine/set_operations.h"

namespace
{
// The modal callback of a window opened for an owner. It watches the owner too: when the
// owner is deleted first, it deletes the window, and the modal manager then finishes it
// as cancelled (asynchronously, once the owner is gone) and deletes this callback.
class TOWNED_WINDOW : public juce::ModalComponentManager::Callback, private juce::ComponentListener
{
public:
    TOWNED_WINDOW (juce::AlertWindow& window, juce::Component* owner,
                   std::function<void (juce::AlertWindow&, int)> answered, std::function<void()> finished)
        : window (&window), owner (owner), answered (std::move (answered)), finished (std::move (finished))
    {
        if (owner != nullptr)
            owner->addComponentListener (this);
    }

    ~TOWNED_WINDOW() override
    {
        if (auto* o = owner.getComponent())
            o->removeComponentListener (this);
    }

    void modalStateFinished (int result) override
    {
        // The window still exists here: the modal manager deletes it after its callbacks.
        if (owner != nullptr && window != nullptr && answered)
            answered (*window, result);
        if (finished)
            finished();
    }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        owner = nullptr;
        delete window.getComponent();
    }

    juce::Component::SafePointer<juce::AlertWindow> window;
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void (juce::AlertWindow&, int)> answered;   // only while the owner exists
    std::function<void()> finished;                           // always, last
};

void openOwned (std::unique_ptr<juce::AlertWindow> window, juce::Component* owner,
                std::function<void (juce::AlertWindow&, int)> answered, std::function<void()> finished)
{
    auto* dialog = window.release();
    dialog->enterModalState (true, new TOWNED_WINDOW (*dialog, owner, std::move (answered), std::move (finished)), true);
}
}

void openModalDialog (std::unique_ptr<juce::AlertWindow> window, juce::Component* owner,
                      std::function<void (juce::AlertWindow&, int)> closed)
{
    if (owner == nullptr)
        closed = nullptr;
    openOwned (std::move (window), owner, std::move (closed), nullptr);
}

void showDialogCentred (std::unique_ptr<juce::AlertWindow> window, juce::Component& owner, int height,
                        std::function<void (juce::AlertWindow&, int)> closed)
{
    auto& dialog = *window;
    if (auto* top = owner.getTopLevelComponent())
        dialog.centreAroundComponent (top, 350, height);
    else
        dialog.setSize (350, height);

    openModalDialog (std::move (window), &owner, std::move (closed));
    if (auto* text = dialog.getTextEditor ("text"))
    {
        text->selectAll();
        if (text->isShowing())
            text->grabKeyboardFocus();
    }
}

void showMessageBox (juce::Component* owner, juce::MessageBoxIconType icon, const juce::String& title,
                     const juce::String& text, std::function<void()> closed)
{
    // Built as the framework builds its own boxes, so it looks like every other box.
    std::unique_ptr<juce::AlertWindow> box (juce::LookAndFeel::getDefaultLookAndFeel()
                                                .createAlertWindow (title, text, "ok", {}, {}, icon, 1, owner));
    openOwned (std::move (box), owner, nullptr, std::move (closed));
}

void showSaveResult (const TSAVE_RESULT& result, juce::Component* owner)
{
    showMessageBox (owner, result.ok ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon,
                    result.title, result.text);
}

void applyNameFilter (juce::TextEditor& editor)
{
    editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (NAME_MAX_LENGTH, NAME_CHARACTERS), true);
}
