// The process's trace: lines the parts of the driver write about what they found and did, for
// whoever runs the program (the stand-in for the system log a Mac program writes to). They go
// to the file the environment variable VELMORA_TRACE names ("-" for standard error) and
// nowhere while it is unset. A problem the user must act on goes to standard error as well.
#pragma once

// One line; the newline is added.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every line (both kinds) besides its usual places; null stops. For tests, and for
// twscan -L, which names the scanner the transport opened.
using TraceCatcher = void (*)(const char* line);
void SetTraceCatcher(TraceCatcher catcher);
