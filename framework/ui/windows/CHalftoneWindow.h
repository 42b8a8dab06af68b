// The black-and-white threshold window. Declared as far as the scanning window calls it (until
// the window is built CToneWindowsSeam.cpp stands in).
#pragma once

#include "framework/ui/windows/CToneWindow.h"

class CHalftoneWindow : public CToneWindow {
public:
    // With apply clear the value is applied later, once.
    void SetThreshold(unsigned long inValue, unsigned char inApply);
};
