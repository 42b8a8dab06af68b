// The histogram window: the preview view's point tools report the point under the pointer and
// the area picked. Declared as far as the scanning window calls it (the tone windows' own issue
// builds the window; until then CToneWindowsSeam.cpp stands in).
#pragma once

#include "framework/ui/toolkit/TRect.h"
#include "framework/ui/windows/CToneWindow.h"

class CHistWindow : public CToneWindow {
public:
    void OnPointChanging(const Point* inPoint);
    void OnPointSelected(const TRect<double>* inArea);
};
