// Memory blocks for the framework's work buffers: zero-filled, locked, never moving, and
// released by kDisposePtr. kNewPtr answers null when no memory is left (MemError says why).
#pragma once

#include "platform/core/MacTypes.h"

char* kNewPtr(SInt32 size);
void kDisposePtr(char* p);
