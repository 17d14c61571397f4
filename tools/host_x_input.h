// Real pointer and key input on the X display, and the screen as the server shows it, for
// tests and `make demo` pictures on the virtual display. The events go through the server's
// test extension, so every window receives them exactly as it would a user's. Loads libX11
// and libXtst at run time, so nothing links against them.
// Threads: one thread per object (the message thread in the tests and scenes); each object
// has a display connection of its own. Every call returns once the server has taken it in.
// The events then wait on the framework's socket: let the message loop run before anything
// asks the server through the framework's connection (a window's isShowing(), the mouse
// position). That round trip reads them into the client's queue, where the event loop, which
// waits on the socket, sees them only once some later event arrives.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

constexpr unsigned long KEYSYM_ESCAPE = 0xff1b;
constexpr unsigned long KEYSYM_CONTROL_LEFT = 0xffe3;

class HOST_X_INPUT
{
public:
    HOST_X_INPUT();
    ~HOST_X_INPUT();

    // Whether the display and its test extension are there; without them every call does
    // nothing and returns false.
    bool isAvailable() const noexcept { return display != nullptr; }

    bool moveTo (juce::Point<int> screen);
    bool button (int number, bool down);     // 1 left, 2 middle, 3 right
    bool key (unsigned long keysym, bool down);
    bool control (bool down) { return key (KEYSYM_CONTROL_LEFT, down); }

    // A whole click at a point: the press 20 ms after the move and the release 60 ms after
    // the press, timed by the server, so a menu that opens on the press is up for the release.
    bool click (juce::Point<int> screen, int number = 1);
    // One key press and its release 20 ms later.
    bool tap (unsigned long keysym);

    // The whole screen (every top-level window, menus included) cropped to `area`; invalid
    // when there is no display or the area lies outside it.
    juce::Image captureScreenArea (juce::Rectangle<int> area);

    HOST_X_INPUT (const HOST_X_INPUT&) = delete;
    HOST_X_INPUT& operator= (const HOST_X_INPUT&) = delete;

private:
    // Sends one event, played by the server `delayMs` after the one before.
    void sendMotion (juce::Point<int> screen);
    void sendButton (int number, bool down, unsigned long delayMs);
    void sendKey (unsigned long keysym, bool down, unsigned long delayMs);
    // Flushes and waits until the server has handled everything sent.
    bool sync();

    void* xlib = nullptr;
    void* xtest = nullptr;
    void* display = nullptr;
    struct TCALLS;
    TCALLS* calls = nullptr;
};

// A real click at `point` that opens a popup menu, the screen captured while it is open
// (the union of `around` and every other window on the desktop but `except`), then Escape.
// Runs the message loop meanwhile (message thread: the menu opens while the click is
// handled in that loop). Invalid, with the reason in `error`, when there is no test
// extension or no picture.
juce::Image clickAndCaptureMenu (juce::Point<int> point, juce::Component& around, const juce::Component* except,
                                 juce::String& error);
