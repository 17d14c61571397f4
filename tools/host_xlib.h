// The Xlib entry points the test host and the tests use for the display's settings, loaded at
// run time (no link against libX11), with the display and events left opaque. Linux only.
// Threads: loadXlib on any thread; the entry points as Xlib allows on one connection.
#pragma once

struct TXLIB
{
    void* (*open_display) (const char*) = nullptr;
    int (*close_display) (void*) = nullptr;
    unsigned long (*default_root) (void*) = nullptr;
    unsigned long (*intern_atom) (void*, const char*, int) = nullptr;
    unsigned long (*create_window) (void*, unsigned long, int, int, unsigned, unsigned, unsigned, unsigned long,
                                    unsigned long) = nullptr;
    int (*change_property) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int) = nullptr;
    int (*get_property) (void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                         unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free) (void*) = nullptr;
    int (*select_input) (void*, unsigned long, long) = nullptr;
    unsigned long (*get_owner) (void*, unsigned long) = nullptr;
    int (*set_owner) (void*, unsigned long, unsigned long, unsigned long) = nullptr;
    int (*grab_server) (void*) = nullptr;
    int (*ungrab_server) (void*) = nullptr;
    int (*sync) (void*, int) = nullptr;
    int (*pending) (void*) = nullptr;
    int (*next_event) (void*, void*) = nullptr;
    int (*connection_number) (void*) = nullptr;
};

// Fills every entry point; false when libX11 or one of them is missing.
bool loadXlib (TXLIB& x);
