// The settings selection on a bare display (tools/host_display_settings.h).
#include "tools/host_display_settings.h"

#ifdef _WIN32
// No X server: no settings to ask for.
void provideDisplaySettings() {}
void holdDisplaySettings (int, const std::function<void (bool)>& ready) { ready (false); }
#else
#include "tools/host_editor_window.h"
#include "tools/host_xlib.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr unsigned long NONE = 0, CURRENT_TIME = 0, XA_CARDINAL = 6;
constexpr int PROP_MODE_REPLACE = 0;
constexpr long STRUCTURE_NOTIFY_MASK = 1L << 17;

// The settings in the manager's format (little-endian): a header, then each setting's type,
// name and serial, and its value; names and strings padded to four bytes.
class TSETTINGS_BLOCK
{
public:
    TSETTINGS_BLOCK& text (const std::string& name, const std::string& value)
    {
        head (1, name);
        card32 ((uint32_t) value.size());
        padded (value);
        return *this;
    }

    TSETTINGS_BLOCK& integer (const std::string& name, int32_t value)
    {
        head (0, name);
        card32 ((uint32_t) value);
        return *this;
    }

    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> all { 0, 0, 0, 0 };   // LSBFirst, padding
        const uint32_t serial = 0;
        append (all, serial);
        append (all, count);
        all.insert (all.end(), body.begin(), body.end());
        return all;
    }

private:
    std::vector<unsigned char> body;
    uint32_t count = 0;

    static void append (std::vector<unsigned char>& to, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            to.push_back ((unsigned char) (value >> (8 * i)));
    }

    void card32 (uint32_t value) { append (body, value); }

    void padded (const std::string& s)
    {
        body.insert (body.end(), s.begin(), s.end());
        body.resize ((body.size() + 3) & ~(size_t) 3, 0);
    }

    void head (unsigned char type, const std::string& name)
    {
        ++count;
        body.push_back (type);
        body.push_back (0);
        body.push_back ((unsigned char) (name.size() & 0xff));
        body.push_back ((unsigned char) (name.size() >> 8));
        padded (name);
        card32 (0);   // last change serial
    }
};

// Who owns the settings, seen from one process.
enum class TSETTINGS_OWNER
{
    this_process,
    another_of_ours,   // a host or test process, or a run's holder
    a_manager,         // a desktop's settings manager: never replaced
};

struct THOST_SETTINGS
{
    TXLIB x;
    void* display = nullptr;
    unsigned long window = NONE;
    unsigned long selection = NONE, marker = NONE;

    THOST_SETTINGS()
    {
        if (! loadXlib (x) || (display = x.open_display (nullptr)) == nullptr)
            return;
        // A child this process starts must not keep the connection, and the selection, alive.
        const int fd = x.connection_number (display);
        ::fcntl (fd, F_SETFD, ::fcntl (fd, F_GETFD) | FD_CLOEXEC);

        selection = x.intern_atom (display, "_XSETTINGS_S0", 0);
        marker = x.intern_atom (display, "_TRELVIK_HOST_SETTINGS", 0);
        const auto settingsAtom = x.intern_atom (display, "_XSETTINGS_SETTINGS", 0);

        // A theme without "dark" in its name and scale 1: what the probes report on a fresh desktop.
        const auto block = TSETTINGS_BLOCK().text ("Net/ThemeName", "Adwaita").integer ("Gdk/WindowScalingFactor", 1).bytes();
        window = x.create_window (display, x.default_root (display), -10, -10, 1, 1, 0, 0, 0);   // never mapped
        x.change_property (display, window, settingsAtom, settingsAtom, 8, PROP_MODE_REPLACE, block.data(), (int) block.size());
        // The marker names the process; it is ours only while this window exists.
        const long pid = (long) ::getpid();
        x.change_property (display, window, marker, XA_CARDINAL, 32, PROP_MODE_REPLACE,
                           reinterpret_cast<const unsigned char*> (&pid), 1);
        x.sync (display, 0);
    }

    bool isOurs (unsigned long owner)
    {
        unsigned long type = NONE, items = 0, after = 0;
        int format = 0;
        unsigned char* data = nullptr;
        const bool ours = x.get_property (display, owner, marker, 0, 1, 0, XA_CARDINAL, &type, &format, &items, &after,
                                          &data) == 0
                       && data != nullptr && type == XA_CARDINAL && format == 32 && items == 1;
        if (data != nullptr)
            x.free (data);
        return ours;
    }

    // Claims the settings where no one owns them, and says who owns them then. Another owner
    // of ours is watched when asked: its end comes as an event.
    TSETTINGS_OWNER claim (bool watchOthers)
    {
        // Nothing reads our events: they only tell a holder to look again.
        alignas (long) unsigned char event[256];
        while (x.pending (display) > 0)
            x.next_event (display, event);

        // Look and claim in one step: two processes starting together must not both take it,
        // and an owner cannot end between the look and the watch.
        x.grab_server (display);
        auto owner = x.get_owner (display, selection);
        if (owner == NONE)
        {
            x.set_owner (display, selection, window, CURRENT_TIME);
            owner = window;
        }
        auto kind = TSETTINGS_OWNER::this_process;
        if (owner != window)
            kind = isOurs (owner) ? TSETTINGS_OWNER::another_of_ours : TSETTINGS_OWNER::a_manager;
        if (kind == TSETTINGS_OWNER::another_of_ours && watchOthers)
            x.select_input (display, owner, STRUCTURE_NOTIFY_MASK);
        x.ungrab_server (display);
        x.sync (display, 0);
        return kind;
    }

    // Until endFd is readable (false) or an event asks to look again (true).
    bool waitForEvent (int endFd)
    {
        pollfd watched[2] = { { x.connection_number (display), POLLIN, 0 }, { endFd, POLLIN, 0 } };
        while (x.pending (display) == 0)
        {
            if (::poll (watched, endFd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
                return false;
            if (watched[1].revents != 0)
                return false;
        }
        return true;
    }
};
} // namespace

void provideDisplaySettings()
{
    tolerateDisplayErrors();
    static THOST_SETTINGS settings;
    if (settings.display != nullptr)
        settings.claim (false);
}

void holdDisplaySettings (int endFd, const std::function<void (bool)>& ready)
{
    tolerateDisplayErrors();
    THOST_SETTINGS settings;
    if (settings.display == nullptr)
    {
        ready (false);
        return;
    }
    bool told = false;
    do
    {
        if (settings.claim (true) == TSETTINGS_OWNER::a_manager)
            break;
        if (! told)
            ready (true);
        told = true;
    } while (settings.waitForEvent (endFd));
    if (! told)
        ready (false);
}
#endif
