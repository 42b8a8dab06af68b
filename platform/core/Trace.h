// The process's trace: lines the parts of the driver write about what they found and did, for
// whoever runs the program (the stand-in for the system log a Mac program writes to). They go
// to the file the environment variable VELMORA_TRACE names ("-" for standard error) and
// nowhere while it is unset. A problem the user must act on goes to standard error as well.
#pragma once

#include <source_location>

// One line; the newline is added.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every line (both kinds) besides its usual places; null stops. For tests, and for
// twscan -L, which names the scanner the transport opened.
using TraceCatcher = void (*)(const char* line);
void SetTraceCatcher(TraceCatcher catcher);

// A wait of `ms` milliseconds on the device ("device wait: 500 ms in ScanCtrl::GL_Scan"), named
// by the function that waits or by `where`: what the fixed cost of a scan is made of, for
// whoever times the driver.
void TraceDeviceWait(unsigned ms, const std::source_location& where = std::source_location::current());
void TraceDeviceWait(unsigned ms, const char* where);
