// Which OS threads run the client's own code, for services that act only there (the event loop's
// timers fire on these threads alone, as on the Mac, never on a task or a POSIX worker).
#pragma once

namespace threads {

// True on the application thread (the Thread Manager's first caller; while it has none, the
// process's main thread) and on the cooperative threads.
bool IsClientThread();

}  // namespace threads
