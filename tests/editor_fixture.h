// Helpers for the editor tests: processors with their editors in this process (no host,
// no window unless a test puts one on the desktop), synthetic pointer events, waits for
// what the message loop delivers and rendering a component into an image.
#pragma once

#include "editor/plugin_editor.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tests/fixture.h"
#include "tools/host_editor_window.h"
#include "tools/host_message_loop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A pointer event at p in the component's coordinates, with these buttons held, pressed
// at `down` (at p itself when not given).
inline juce::MouseEvent pointerEvent (juce::Component& component, juce::Point<int> p,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                      juce::Point<int> down = { -1, -1 })
{
    if (down.x < 0)
        down = p;
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, down.toFloat(), now, 1, false);
}

// What the component paints, at scale 1.
inline juce::Image renderComponent (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Pixels of the image area that are within `tolerance` of the colour in every channel.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= tolerance
                && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

// Answers the component that is modal `delayMs` from now (a dialog or a file chooser's
// box): `answer` may fill it in, or delete its owner, before it closes with `result`. A
// box that went with its owner is not closed again.
inline void answerModalLater (int result, std::function<void (juce::Component&)> answer = {}, int delayMs = 50)
{
    juce::Timer::callAfterDelay (delayMs, [result, answer]
    {
        juce::Component::SafePointer<juce::Component> modal (juce::Component::getCurrentlyModalComponent());
        if (modal == nullptr)
            return;
        if (answer)
            answer (*modal);
        if (modal != nullptr)
            modal->exitModalState (result);
    });
}

// Runs the message loop until every message posted before the call has been handled, for
// at most `timeoutMs`; true when they were. A dialog, list or menu posts its callbacks as it
// closes, and the loop handles messages in the order they were posted.
inline bool runPostedMessages (int timeoutMs = 5000)
{
    // Shared: a mark handled only after the deadline must not write into a finished test.
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    return runMessageLoopUntil ([handled] { return *handled; }, timeoutMs);
}

// Runs the message loop until nothing is modal and the callbacks of what closed have run,
// for at most `timeoutMs` each; true when nothing is modal any more.
inline bool runUntilNoModal (int timeoutMs = 5000)
{
    auto* modals = juce::ModalComponentManager::getInstance();
    runMessageLoopUntil ([modals] { return modals->getNumModalComponents() == 0; }, timeoutMs);
    runPostedMessages (timeoutMs);
    return modals->getNumModalComponents() == 0;
}

// What a component has been told of the pointer (in its own coordinates, its children's
// events included), so a test can wait for each real input until it has arrived. A listener
// hears an event after the component itself has handled it.
struct TPOINTER_SEEN : juce::MouseListener
{
    explicit TPOINTER_SEEN (juce::Component& c) : component (c) { component.addMouseListener (this, true); }
    ~TPOINTER_SEEN() override { component.removeMouseListener (this); }

    juce::Point<int> position { -1, -1 };
    bool down = false;

    // Whether the last event was at p, with the button held or not.
    bool lastWas (juce::Point<int> p, bool held) const { return position == p && down == held; }

    void mouseEnter (const juce::MouseEvent& e) override { note (e); }
    void mouseMove (const juce::MouseEvent& e) override { note (e); }
    void mouseDrag (const juce::MouseEvent& e) override { note (e); }
    void mouseDown (const juce::MouseEvent& e) override { note (e); down = true; }
    void mouseUp (const juce::MouseEvent& e) override { note (e); down = false; }

    TPOINTER_SEEN (const TPOINTER_SEEN&) = delete;
    TPOINTER_SEEN& operator= (const TPOINTER_SEEN&) = delete;

private:
    void note (const juce::MouseEvent& e) { position = e.getEventRelativeTo (&component).getPosition(); }
    juce::Component& component;
};

// The text typed into a dialog's "text" field.
inline void typeInto (juce::Component& dialog, const juce::String& text)
{
    if (auto* window = dynamic_cast<juce::AlertWindow*> (&dialog))
        if (auto* editor = window->getTextEditor ("text"))
            editor->setText (text);
}

// The file named in a file chooser's box (the framework's own: this machine has no native
// one); false when the box holds no file browser.
inline bool nameFileIn (juce::Component& box, const juce::File& file)
{
    std::function<juce::FileBrowserComponent* (juce::Component&)> find = [&] (juce::Component& c) -> juce::FileBrowserComponent*
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&c))
            return browser;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    auto* browser = find (box);
    if (browser == nullptr)
        return false;
    browser->setFileName (file.getFullPathName());
    return true;
}

// An X display is there (the test run uses xvfb-run); windows need one, and the lenient
// X error handler a host would have.
inline bool haveDisplay()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;
    tolerateDisplayErrors();
    return true;
}

// A window a test shows only to have it showing, as a host shows an editor: put on the
// display below its visible area, so that whatever size a block gives it, it never covers
// the window a screenshot test of the same parallel run is capturing.
inline void showOffScreen (juce::Component& window)
{
    window.addToDesktop (0);
    window.setTopLeftPosition (0, 4096);
    window.setVisible (true);
}
