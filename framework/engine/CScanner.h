// The scanner object's class-wide model selection: whether the driver serves the second
// scanner model, which selects string list 16061 in place of 16060.
#pragma once

#include "platform/core/MacTypes.h"

class CScanner {
public:
    static bool Is2ndScanner() { return sIs2ndScannerSelected != 0; }
    static void Set2ndDeviceMode(bool second) { sIs2ndScannerSelected = second ? 1 : 0; }

private:
    static UInt8 sIs2ndScannerSelected;
};
