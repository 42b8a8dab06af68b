// The histogram after adjustment: shows the values of the pixel under the pointer. Declared as
// far as the scanning window calls it (until the window is built CToneWindowsSeam.cpp stands in).
#pragma once

#include "framework/ui/windows/CToneWindow.h"

class CAfterHistWindow : public CToneWindow {
public:
    void OnShowPixel(const Point* inPoint);
};
