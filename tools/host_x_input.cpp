/*
 * Loads libX11 and libXtst at run time into a table of entry points and opens a display connection
 * only when every entry point resolved. It then injects pointer motion, button and key events
 * through the server's test extension, each played a given delay after the one before. Each public
 * call checks the connection, sends its events, then flushes and waits for the server.
 * clickAndCaptureMenu pairs a click with two message-loop timers: one captures the screen and taps
 * Escape while the menu is open, the other ends the wait.
 */
#include "tools/host_x_input.h"
#include "tools/host_message_loop.h"

#include <dlfcn.h>

// The few Xlib and XTest entry points used, with the display left opaque.
struct HOST_X_INPUT::TCALLS
{
    // Every entry starts null; the constructor fills them in order and stops at the first missing
    // symbol, so the later ones stay null when loading fails.
    void* (*open_display) (const char*) = nullptr;
    int (*close_display) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
    int (*sync) (void*, int) = nullptr;
    unsigned long (*default_root) (void*) = nullptr;
    unsigned char (*keysym_to_keycode) (void*, unsigned long) = nullptr;
    int (*fake_motion) (void*, int, int, int, unsigned long) = nullptr;
    int (*fake_button) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*fake_key) (void*, unsigned int, int, unsigned long) = nullptr;
};

namespace
{
template <typename FN>
bool load (void* library, const char* name, FN& fn)
{
    // On glibc a null handle makes dlsym search the global scope, so a library that failed to open
    // is turned straight into a failed load.
    fn = reinterpret_cast<FN> (library != nullptr ? dlsym (library, name) : nullptr);
    return fn != nullptr;
}
}

HOST_X_INPUT::HOST_X_INPUT()
{
    xlib = dlopen ("libX11.so.6", RTLD_LAZY);
    xtest = dlopen ("libXtst.so.6", RTLD_LAZY);
    // The table is allocated even when loading fails, so the destructor can delete it without a
    // check.
    auto* c = new TCALLS();
    // The && chain short-circuits, and display stays null unless all nine symbols were found,
    // which is what every public call tests.
    const bool loaded = load (xlib, "XOpenDisplay", c->open_display) && load (xlib, "XCloseDisplay", c->close_display)
                        && load (xlib, "XFlush", c->flush) && load (xlib, "XSync", c->sync)
                        && load (xlib, "XDefaultRootWindow", c->default_root)
                        && load (xlib, "XKeysymToKeycode", c->keysym_to_keycode)
                        && load (xtest, "XTestFakeMotionEvent", c->fake_motion)
                        && load (xtest, "XTestFakeButtonEvent", c->fake_button)
                        && load (xtest, "XTestFakeKeyEvent", c->fake_key);
    calls = c;
    // A null name makes Xlib take the display from the DISPLAY environment variable; the open can
    // still fail and leave display null.
    if (loaded)
        display = c->open_display (nullptr);
}

HOST_X_INPUT::~HOST_X_INPUT()
{
    // The connection is closed before the libraries are unloaded, because close_display lives in
    // libX11.
    if (display != nullptr)
        calls->close_display (display);
    delete calls;
    if (xtest != nullptr)
        dlclose (xtest);
    if (xlib != nullptr)
        dlclose (xlib);
}

void HOST_X_INPUT::sendMotion (juce::Point<int> screen)
{
    // Screen -1 tells XTest to use the screen the pointer is on; the motion itself has no delay.
    calls->fake_motion (display, -1, screen.x, screen.y, 0);
}

void HOST_X_INPUT::sendButton (int number, bool down, unsigned long delayMs)
{
    calls->fake_button (display, (unsigned int) number, down ? 1 : 0, delayMs);
}

void HOST_X_INPUT::sendKey (unsigned long keysym, bool down, unsigned long delayMs)
{
    // The keysym is mapped to a keycode through this connection's keyboard mapping before the key
    // event is faked.
    calls->fake_key (display, calls->keysym_to_keycode (display, keysym), down ? 1 : 0, delayMs);
}

bool HOST_X_INPUT::sync()
{
    // Flush sends the buffered requests; XSync with discard 0 then waits for the round trip
    // without dropping queued events.
    calls->flush (display);
    calls->sync (display, 0);
    return true;
}

bool HOST_X_INPUT::moveTo (juce::Point<int> screen)
{
    if (display == nullptr)
        return false;
    sendMotion (screen);
    return sync();
}

bool HOST_X_INPUT::button (int number, bool down)
{
    if (display == nullptr)
        return false;
    sendButton (number, down, 0);
    return sync();
}

bool HOST_X_INPUT::key (unsigned long keysym, bool down)
{
    if (display == nullptr)
        return false;
    sendKey (keysym, down, 0);
    return sync();
}

bool HOST_X_INPUT::click (juce::Point<int> screen, int number)
{
    if (display == nullptr)
        return false;
    sendMotion (screen);
    sendButton (number, true, 20);
    // Delays add up, so the release plays about 80 ms after the motion.
    sendButton (number, false, 60);
    return sync();
}

bool HOST_X_INPUT::tap (unsigned long keysym)
{
    if (display == nullptr)
        return false;
    sendKey (keysym, true, 0);
    sendKey (keysym, false, 20);
    return sync();
}

juce::Image HOST_X_INPUT::captureScreenArea (juce::Rectangle<int> area)
{
    if (display == nullptr)
        return {};
    // The root window of the default screen is handed to JUCE as the native window, so the
    // snapshot holds every window on screen, popup menus included.
    auto screen = juce::createSnapshotOfNativeWindow (reinterpret_cast<void*> (calls->default_root (display)));
    if (! screen.isValid())
        return {};
    // Clamps the area to the screen, e.g. (-10, 0, 100, 50) on a 1024 x 768 screen becomes (0, 0,
    // 90, 50).
    area = area.getIntersection (screen.getBounds());
    // getClippedImage shares pixels with the snapshot; createCopy gives the caller an image of its
    // own.
    return area.isEmpty() ? juce::Image() : screen.getClippedImage (area).createCopy();
}

juce::Image clickAndCaptureMenu (juce::Point<int> point, juce::Component& around, const juce::Component* except,
                                 juce::String& error)
{
    HOST_X_INPUT input;
    juce::Image picture;
    bool finished = false;
    // Runs on the message loop 900 ms in, while the menu is up; e.g. around at (100, 100, 400,
    // 300) and a menu at (150, 380, 200, 120) give (100, 100, 400, 400), expanded to (100, 92,
    // 400, 416).
    juce::Timer::callAfterDelay (900, [&] {
        auto area = around.getScreenBounds();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != except && c->isShowing())
                area = area.getUnion (c->getScreenBounds());
        picture = input.captureScreenArea (area.expanded (0, 8));
        input.tap (KEYSYM_ESCAPE);
    });
    // Ends the wait 700 ms after the capture and Escape.
    juce::Timer::callAfterDelay (1600, [&] { finished = true; });
    // The click only queues events at the server; the menu opens once the message loop below
    // handles them.
    if (! input.click (point))
    {
        error = "no test extension on this display";
        return {};
    }

    runMessageLoopUntil ([&finished] { return finished; }, 5000, 50);
    // Closes any menu that Escape left open, then lets the loop run so it can go away.
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoopFor (100);
    if (! picture.isValid())
        error = "no picture";
    return picture;
}
