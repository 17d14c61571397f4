/*
 * Loads libX11 and libXtst at run time, resolves the few entry points into a table, and opens its
 * own display connection only when every one of them resolved. Each input call fakes one motion,
 * button or key event on that connection, then flushes and syncs so the server has handled it
 * before the call returns. Without a display each input call returns at once; the destructor
 * closes the connection before unloading the libraries that hold its functions.
 */
#include "tools/host_pointer.h"

#include <dlfcn.h>

// The few entry points used, with the display left opaque.
struct HOST_POINTER::TCALLS
{
    void* (*open_display) (const char*) = nullptr;
    int (*close_display) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
    int (*sync) (void*, int) = nullptr;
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
    // A library that failed to open gives a null pointer instead of a dlsym call, so the chained
    // loads just stop with false.
    fn = reinterpret_cast<FN> (library != nullptr ? dlsym (library, name) : nullptr);
    return fn != nullptr;
}
}

HOST_POINTER::HOST_POINTER()
{
    xlib = dlopen ("libX11.so.6", RTLD_LAZY);
    xtest = dlopen ("libXtst.so.6", RTLD_LAZY);
    // The table exists even when loading fails, so the destructor deletes it in every case.
    auto* c = new TCALLS();
    const bool loaded = load (xlib, "XOpenDisplay", c->open_display) && load (xlib, "XCloseDisplay", c->close_display)
                        && load (xlib, "XFlush", c->flush) && load (xlib, "XSync", c->sync)
                        && load (xlib, "XKeysymToKeycode", c->keysym_to_keycode)
                        && load (xtest, "XTestFakeMotionEvent", c->fake_motion)
                        && load (xtest, "XTestFakeButtonEvent", c->fake_button)
                        && load (xtest, "XTestFakeKeyEvent", c->fake_key);
    calls = c;
    if (loaded)
        display = c->open_display (nullptr);
}

HOST_POINTER::~HOST_POINTER()
{
    if (display != nullptr)
        calls->close_display (display);
    delete calls;
    if (xtest != nullptr)
        dlclose (xtest);
    if (xlib != nullptr)
        dlclose (xlib);
}

void HOST_POINTER::flush()
{
    calls->flush (display);
    calls->sync (display, 0);
}

void HOST_POINTER::moveTo (juce::Point<int> screen)
{
    if (display == nullptr)
        return;
    // Screen -1 means the pointer's current screen; delay 0 sends the event at once.
    calls->fake_motion (display, -1, screen.x, screen.y, 0);
    flush();
}

void HOST_POINTER::button (int number, bool down)
{
    if (display == nullptr)
        return;
    calls->fake_button (display, (unsigned int) number, down ? 1 : 0, 0);
    flush();
}

void HOST_POINTER::control (bool down)
{
    if (display == nullptr)
        return;
    constexpr unsigned long controlLeft = 0xffe3;   // XK_Control_L
    // The keysym is mapped to this server's keycode on each call, since keycodes depend on the
    // server's keyboard mapping.
    calls->fake_key (display, calls->keysym_to_keycode (display, controlLeft), down ? 1 : 0, 0);
    flush();
}
