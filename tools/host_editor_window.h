// The host's window around a plug-in editor: a top-level window with the system's
// title bar, so its native window is exactly the editor's area (the VST 2 editor is
// opened straight into it). The host closes it; the close button only hides it.
// Threads: message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HOST_EDITOR_WINDOW : public juce::DocumentWindow
{
public:
    // Takes ownership of content, shows the window and sizes it to the content.
    HOST_EDITOR_WINDOW (const juce::String& title, juce::Component* content);

    void closeButtonPressed() override { setVisible (false); }

    // The native window (an X11 Window id on Linux), or nullptr before it is on screen.
    void* nativeHandle() const;
};

// Makes X errors non-fatal for the whole process. On an X server without a window
// manager (the virtual display the tests run on) the framework sets properties whose
// atoms do not exist; Xlib's default handler would end the process over that, and the
// framework installs its lenient one only in applications of its own. Idempotent.
void tolerateDisplayErrors();
