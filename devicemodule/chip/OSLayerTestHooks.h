// Test hooks of the operating-system layer: how many times its waits have yielded the processor,
// and where trace lines go (nowhere unless a sink is installed).
#pragma once

#include "platform/core/MacTypes.h"

UInt32 OSLayerTestYieldCount();

// Receives each formatted trace line (at most 255 characters); null discards them again.
using TraceSink = void (*)(const char* line);
void SetTraceSinkForTests(TraceSink sink);
