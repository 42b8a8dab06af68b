// Test hook of the operating-system layer: how many times its waits have yielded the processor.
#pragma once

#include "platform/core/MacTypes.h"

UInt32 OSLayerTestYieldCount();
