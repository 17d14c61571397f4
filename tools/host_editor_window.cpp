#include "tools/host_editor_window.h"

#ifndef _WIN32
 #include <dlfcn.h>
#endif

namespace
{
// The base class puts the window on screen already: the handler must be there first.
const juce::String& withDisplayErrorsTolerated (const juce::String& title)
{
    tolerateDisplayErrors();
    return title;
}
} // namespace

HOST_EDITOR_WINDOW::HOST_EDITOR_WINDOW (const juce::String& title, juce::Component* content)
    : juce::DocumentWindow (withDisplayErrorsTolerated (title), juce::Colours::black, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setContentOwned (content, true);
    setResizable (false, false);
    setTopLeftPosition (40, 40);
    setVisible (true);
}

void* HOST_EDITOR_WINDOW::nativeHandle() const
{
    auto* peer = getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

#ifdef _WIN32
void tolerateDisplayErrors() {}   // no X server: nothing to tolerate
#else
namespace
{
// Xlib's handler types, with the display and event left opaque.
using X_ERROR_HANDLER = int (*) (void* display, void* event);
using X_SET_ERROR_HANDLER = X_ERROR_HANDLER (*) (X_ERROR_HANDLER);

int ignoreDisplayError (void*, void*) { return 0; }
} // namespace

void tolerateDisplayErrors()
{
    static const bool installed = []
    {
        // The same libX11 the framework loads (and any plug-in's copy of it): the
        // handler is process-wide. Kept open for the life of the process.
        void* xlib = dlopen ("libX11.so.6", RTLD_LAZY);
        if (xlib == nullptr)
            return false;
        auto setHandler = reinterpret_cast<X_SET_ERROR_HANDLER> (dlsym (xlib, "XSetErrorHandler"));
        if (setHandler == nullptr)
            return false;
        setHandler (&ignoreDisplayError);
        return true;
    }();
    juce::ignoreUnused (installed);
}
#endif
