// The one hand-over between the message / host threads and the audio threads.
// See docs/threads.md for the rules every reconfiguring operation follows.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// Guards one thing the audio thread reads and the message thread rebuilds
// (an analyser's buffers, the FFT tables, a meter's arrays, a record that may go away).
struct THANDOVER
{
    std::atomic<int32_t> blocked { 0 };  // > 0 while a rebuild is under way (nested rebuilds count)
    std::atomic<int32_t> users { 0 };    // audio threads inside a use right now
};

// Audio thread: tries to use the guarded thing for the length of a scope.
// Never waits: when a rebuild is under way, granted() is false and the caller skips.
class THANDOVER_USE
{
public:
    explicit THANDOVER_USE (THANDOVER& h) noexcept : handover (h)
    {
        handover.users.fetch_add (1);
        ok = handover.blocked.load() == 0;
    }
    ~THANDOVER_USE() { handover.users.fetch_sub (1); }
    bool granted() const noexcept { return ok; }

    THANDOVER_USE (const THANDOVER_USE&) = delete;
    THANDOVER_USE& operator= (const THANDOVER_USE&) = delete;

private:
    THANDOVER& handover;
    bool ok = false;
};

// Message or host thread: holds audio users off for the length of a scope and
// waits (briefly: one audio frame at most) until the last user has left.
// Never used on an audio thread.
class THANDOVER_REBUILD
{
public:
    explicit THANDOVER_REBUILD (THANDOVER& h) noexcept : handover (h)
    {
        handover.blocked.fetch_add (1);
        while (handover.users.load() != 0)
            std::this_thread::yield();
    }
    ~THANDOVER_REBUILD() { handover.blocked.fetch_sub (1); }

    THANDOVER_REBUILD (const THANDOVER_REBUILD&) = delete;
    THANDOVER_REBUILD& operator= (const THANDOVER_REBUILD&) = delete;

private:
    THANDOVER& handover;
};

// A request raised on one thread and taken on another: a single byte.
// raise() may be called from any thread; take() clears it and says whether it was set.
struct TREQUEST
{
    std::atomic<uint8_t> flag { 0 };
    void raise() noexcept { flag.store (1); }
    bool pending() const noexcept { return flag.load() != 0; }
    bool take() noexcept { return flag.exchange (0) != 0; }
};
