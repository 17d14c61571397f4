// The Xlib entry points (tools/host_xlib.h).
#include "tools/host_xlib.h"

#include <dlfcn.h>

namespace
{
template <typename FN>
bool load (void* library, const char* name, FN& fn)
{
    // No null check on the handle here: loadXlib tests it before the first lookup.
    fn = reinterpret_cast<FN> (dlsym (library, name));
    return fn != nullptr;
}
} // namespace

bool loadXlib (TXLIB& x)
{
    // The handle is never closed, so the pointers stay valid; each call opens the library again
    // and raises its reference count.
    void* xlib = dlopen ("libX11.so.6", RTLD_LAZY);   // kept open for the life of the process
    // The chain stops at the first missing symbol, leaving that entry and every later one as they
    // were.
    return xlib != nullptr && load (xlib, "XOpenDisplay", x.open_display) && load (xlib, "XCloseDisplay", x.close_display)
        && load (xlib, "XDefaultRootWindow", x.default_root) && load (xlib, "XInternAtom", x.intern_atom)
        && load (xlib, "XCreateSimpleWindow", x.create_window) && load (xlib, "XChangeProperty", x.change_property)
        && load (xlib, "XGetWindowProperty", x.get_property) && load (xlib, "XFree", x.free)
        && load (xlib, "XSelectInput", x.select_input)
        && load (xlib, "XGetSelectionOwner", x.get_owner) && load (xlib, "XSetSelectionOwner", x.set_owner)
        && load (xlib, "XGrabServer", x.grab_server) && load (xlib, "XUngrabServer", x.ungrab_server)
        && load (xlib, "XSync", x.sync) && load (xlib, "XPending", x.pending) && load (xlib, "XNextEvent", x.next_event)
        && load (xlib, "XConnectionNumber", x.connection_number);
}
