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

// Work only one audio thread at a time may do (a position's recording, the group sum: each
// block works out what it records from the group and the positions, and while they are
// switched two blocks on two audio threads can both take the same work for theirs). Whoever
// finds it busy skips the work for that block; nobody waits. Taking it acquires what the last
// holder wrote; leaving it releases.
struct TEXCLUSIVE
{
    std::atomic<uint8_t> busy { 0 };
};

// Audio thread: holds a TEXCLUSIVE for the length of a scope when it is wanted and free
// (a block that does not want it leaves it alone, so it never makes the one that does skip).
class TEXCLUSIVE_USE
{
public:
    TEXCLUSIVE_USE (TEXCLUSIVE& e, bool wanted) noexcept
        : exclusive (e), ok (wanted && e.busy.exchange (1, std::memory_order_acquire) == 0) {}
    ~TEXCLUSIVE_USE()
    {
        if (ok)
            exclusive.busy.store (0, std::memory_order_release);
    }
    bool granted() const noexcept { return ok; }

    TEXCLUSIVE_USE (const TEXCLUSIVE_USE&) = delete;
    TEXCLUSIVE_USE& operator= (const TEXCLUSIVE_USE&) = delete;

private:
    TEXCLUSIVE& exclusive;
    bool ok;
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
