// The signals that ask a program to end (SIGTERM, SIGHUP, SIGINT), delivered into the event loop.
// The handler itself only writes the signal's number into a pipe; a socket notifier on the other
// end calls back on the thread that installed it, where any work may run.
#pragma once
#include <functional>

namespace quitsignals {

// Installs the handlers (once per process; a later call only replaces the callback). Needs a
// running QCoreApplication's thread. False when the pipe or a handler could not be set up.
bool install(std::function<void(int signal)> onSignal);

} // namespace quitsignals
