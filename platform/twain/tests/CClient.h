// The C application's one call, for the test that runs it (CClient.c is compiled as C).
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens the manager and the named source, reads ICAP_PIXELTYPE's enumeration, sets another pixel
// type through a handle of its own and reads it back, then closes. Answers 1 on success, else 0
// with what went wrong in message.
int RunCClient(const char* sourceName, char* message, size_t capacity);

#ifdef __cplusplus
}
#endif
