/*
 * Sends pointer and key events through the X server and reads back its screen. Xlib and XTest are
 * loaded at run time with dlopen, so a display without them only makes each call return false or
 * an invalid image. xTest resolves the entry points once, and withDisplay wraps every action in
 * its own open, act, flush and close on the default display. clickAndCaptureMenu joins a fake
 * click, timed screen capture and Escape while it runs the message loop, so a menu opened by the
 * click can be pictured and then closed.
 */
#include "tools/host_screen_input.h"

#include <dlfcn.h>

namespace
{
// The few Xlib and XTest entry points used, with the display left opaque.
struct TX_TEST
{
    void* (*open_display) (const char*) = nullptr;
    int (*close_display) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
    unsigned char (*keysym_to_keycode) (void*, unsigned long) = nullptr;
    int (*motion) (void*, int, int, int, unsigned long) = nullptr;
    int (*button) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*key) (void*, unsigned int, int, unsigned long) = nullptr;

    // Every entry point is needed: one missing library or symbol leaves a null pointer and
    // disables all input.
    bool ready() const { return open_display && close_display && flush && keysym_to_keycode && motion && button && key; }
};

const TX_TEST& xTest()
{
    // The static lambda runs once, and C++ makes that initialisation thread-safe; a failed lookup
    // is kept too, so later calls see the same empty table.
    static const TX_TEST api = [] {
        TX_TEST t;
        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        void* xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (x11 == nullptr || xtst == nullptr)
            return t;
        t.open_display = reinterpret_cast<decltype (t.open_display)> (dlsym (x11, "XOpenDisplay"));
        t.close_display = reinterpret_cast<decltype (t.close_display)> (dlsym (x11, "XCloseDisplay"));
        t.flush = reinterpret_cast<decltype (t.flush)> (dlsym (x11, "XFlush"));
        t.keysym_to_keycode = reinterpret_cast<decltype (t.keysym_to_keycode)> (dlsym (x11, "XKeysymToKeycode"));
        t.motion = reinterpret_cast<decltype (t.motion)> (dlsym (xtst, "XTestFakeMotionEvent"));
        t.button = reinterpret_cast<decltype (t.button)> (dlsym (xtst, "XTestFakeButtonEvent"));
        t.key = reinterpret_cast<decltype (t.key)> (dlsym (xtst, "XTestFakeKeyEvent"));
        return t;
    }();
    return api;
}

template <typename F>
bool withDisplay (F&& f)
{
    const auto& x = xTest();
    if (! x.ready())
        return false;
    // A null name makes Xlib use the DISPLAY environment variable.
    void* display = x.open_display (nullptr);
    if (display == nullptr)
        return false;
    f (x, display);
    // The flush sends the queued fake events to the server before the connection closes.
    x.flush (display);
    x.close_display (display);
    return true;
}
}

bool fakeClick (int x, int y, int button)
{
    return withDisplay ([&] (const TX_TEST& t, void* d) {
        // Screen -1 means the pointer's current screen; the last argument is the server-side delay
        // in milliseconds, so the press waits 20 ms and the release another 60 ms.
        t.motion (d, -1, x, y, 0);
        t.button (d, (unsigned int) button, 1, 20);
        t.button (d, (unsigned int) button, 0, 60);
    });
}

bool fakeKey (unsigned long keysym)
{
    return withDisplay ([&] (const TX_TEST& t, void* d) {
        // XKeysymToKeycode gives 0 when no key in the current keyboard map produces the keysym.
        const unsigned int code = t.keysym_to_keycode (d, keysym);
        t.key (d, code, 1, 0);
        t.key (d, code, 0, 20);
    });
}

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    const auto& x = xTest();
    static auto defaultRoot = reinterpret_cast<unsigned long (*) (void*)> (
        dlsym (dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL), "XDefaultRootWindow"));
    if (! x.ready() || defaultRoot == nullptr)
        return {};
    void* display = x.open_display (nullptr);
    if (display == nullptr)
        return {};
    // Only the root window's id is needed, so the connection is closed before the snapshot.
    const auto root = defaultRoot (display);
    x.close_display (display);

    auto screen = juce::createSnapshotOfNativeWindow (reinterpret_cast<void*> (root));
    if (! screen.isValid())
        return {};
    // For example, area (1200, 900, 200, 200) on a 1280 x 1024 screen becomes (1200, 900, 80,
    // 124).
    area = area.getIntersection (screen.getBounds());
    // getClippedImage shares the snapshot's pixels; createCopy gives the caller an image of its
    // own.
    return area.isEmpty() ? juce::Image() : screen.getClippedImage (area).createCopy();
}

juce::Image clickAndCaptureMenu (juce::Point<int> point, juce::Component& around, const juce::Component* except,
                                 juce::String& error)
{
    juce::Image picture;
    bool finished = false;
    // The timers are set before the click because the menu's modal loop may run inside the click,
    // and timers still fire there: capture at 900 ms, then `finished` at 1600 ms.
    juce::Timer::callAfterDelay (900, [&] {
        auto area = around.getScreenBounds();
        auto& desktop = juce::Desktop::getInstance();
        // Popup menus are desktop components, so the union takes in the open menu even where it
        // lies outside `around`.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != except && c->isShowing())
                area = area.getUnion (c->getScreenBounds());
        // 8 pixels are added above and below the union.
        picture = captureScreenArea (area.expanded (0, 8));
        fakeKey (KEYSYM_ESCAPE);
    });
    juce::Timer::callAfterDelay (1600, [&] { finished = true; });
    if (! fakeClick (point.x, point.y))
    {
        error = "no test extension on this display";
        return {};
    }

    // 5000 ms caps the wait if `finished` is never set.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! finished && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // This closes any menu that Escape did not reach, then gives the dispatch loop 100 ms to
    // remove it.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    if (! picture.isValid())
        error = "no picture";
    return picture;
}
