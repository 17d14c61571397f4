// The message loop the test host, the demo scenes and the tests run while they wait: the
// framework's messages (timers, repaints, input, the callbacks of closed menus, dialogs
// and choosers) dispatched for a while. The framework is built without modal loops, so it
// offers no such call of its own. Threads: the message thread only.
#pragma once

#include <functional>

// Dispatches messages for `milliseconds` (at least one pass); false once the message
// manager has been told to stop.
bool runMessageLoopFor (int milliseconds);

// Dispatches messages in steps of `stepMs` until `done` answers true or `timeoutMs` have
// passed; returns what `done` answers then.
bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs, int stepMs = 10);
