// A real pointer and keyboard on the X display, through the server's test extension: what
// a user does with the mouse, seen by every window as real input. Used by the overlay's
// window test and its `make demo` scene. Loads libX11 and libXtst at run time, so nothing
// links against them. Message thread; one display connection of its own.
#pragma once

#include <juce_graphics/juce_graphics.h>

class HOST_POINTER
{
public:
    HOST_POINTER();
    ~HOST_POINTER();

    // Whether the display and its test extension are there.
    bool isAvailable() const noexcept { return display != nullptr; }

    void moveTo (juce::Point<int> screen);
    void button (int number, bool down);   // 1 left, 2 middle, 3 right
    void control (bool down);              // the left Ctrl key

    HOST_POINTER (const HOST_POINTER&) = delete;
    HOST_POINTER& operator= (const HOST_POINTER&) = delete;

private:
    void flush();

    void* xlib = nullptr;
    void* xtest = nullptr;
    void* display = nullptr;
    struct TCALLS;
    TCALLS* calls = nullptr;
};
