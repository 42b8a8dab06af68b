// Processes for tests: each launched process has a name, type and signature, its own AppleEvent
// handlers and a thread that handles the events sent to it, one at a time.
#pragma once

#include "platform/process/AppleEvents.h"

#include <string>

namespace process_test {

ProcessSerialNumber Launch(const std::string& name, OSType type, OSType signature, const FSSpec* appSpec = nullptr);
// Ends a launched process: the event its handler is working on is finished, events still
// queued for it are answered connectionInvalid. procNotFound for an unknown or ended process.
OSErr Quit(const ProcessSerialNumber& psn);
OSErr InstallAEHandler(const ProcessSerialNumber& psn, AEEventClass eventClass, AEEventID eventID,
                       AEEventHandlerUPP handler, SRefCon refcon);
// The name, type and signature of the current process (default: the program's name, 'APPL', '????').
void SetCurrentProcessInfo(const std::string& name, OSType type, OSType signature);
// Quits every launched process, removes the current process's handlers, makes it the front one.
void Reset();

}  // namespace process_test
