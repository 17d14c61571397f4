// The message loop the test host, the demo scenes and the tests run while they wait: the
// framework's messages (timers, repaints, input, the callbacks of closed menus, dialogs
// and choosers) dispatched for a while. The framework is built without modal loops, so it
// offers no such call of its own. Threads: the message thread only.
#pragma once

// Dispatches messages for `milliseconds` (at least one pass); false once the message
// manager has been told to stop.
bool runMessageLoopFor (int milliseconds);
