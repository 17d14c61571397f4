// Real pointer and key input for tests and pictures on the virtual display: the events go
// through the X server (its test extension), so the framework receives them exactly as it
// would a user's. Works when libXtst is there and a display is open; each call says so.
// Threads: any; each call opens and closes its own connection to the server.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A left (1) or right (3) click at a point of the screen.
bool fakeClick (int x, int y, int button = 1);
// One key press and release, by X keysym (Escape is 0xff1b).
bool fakeKey (unsigned long keysym);
constexpr unsigned long KEYSYM_ESCAPE = 0xff1b;

// The whole screen as the X server shows it (every top-level window, menus included),
// cropped to `area`; invalid when there is no display.
juce::Image captureScreenArea (juce::Rectangle<int> area);

// A real click at `point` that opens a popup menu, the screen captured while it is open
// (the union of `around` and every other window on the desktop but `except`), then Escape.
// Runs the message loop meanwhile (message thread: the menu's modal loop runs inside the
// click). Invalid, with the reason in `error`, when there is no test extension or no picture.
juce::Image clickAndCaptureMenu (juce::Point<int> point, juce::Component& around, const juce::Component* except,
                                 juce::String& error);
