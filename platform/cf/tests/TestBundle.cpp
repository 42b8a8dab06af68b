// The code of the test bundle: one data symbol and one function, found by name.

#include "platform/core/MacTypes.h"

extern "C" {

__attribute__((visibility("default"))) SInt32 sTestBundleTable[4] = {11, 22, 33, 44};

__attribute__((visibility("default"))) SInt32 TestBundleAdd(SInt32 a, SInt32 b) { return a + b; }

}
