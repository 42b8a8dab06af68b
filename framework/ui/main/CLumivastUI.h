// The main scanning window, as far as the toolkit needs it: an edit field in it activates
// without drawing while the window holds back its screen updates. (Seam: the main window's
// issue builds the window; this declares only its update-suspension counter and the monitor gamma of its tone record.)
#pragma once

#include "framework/ui/toolkit/CLVWindow.h"

class CLumivastUI : public CLVWindow {
public:
    explicit CLumivastUI(LStream* inStream) : CLVWindow(inStream) {}

    // The four monitor gamma values of the tone record (448 bytes), or of the advanced tone
    // panel's default tone record when toneRecord is null.
    static void GetInfoToMonitorGamma(double* values, void* toneRecord);

    // Non-zero while the window holds back its screen updates.
    SInt32 IsDisableUpdate() const { return mDisableUpdate; }

protected:
    SInt32 mDisableUpdate = 0;
};
