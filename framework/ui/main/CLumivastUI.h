// The main scanning window, as far as the toolkit needs it: an edit field in it activates
// without drawing while the window holds back its screen updates. (Seam: the main window's
// issue builds the window; this declares only its update-suspension counter.)
#pragma once

#include "framework/ui/toolkit/CLVWindow.h"

class CLumivastUI : public CLVWindow {
public:
    explicit CLumivastUI(LStream* inStream) : CLVWindow(inStream) {}

    // Non-zero while the window holds back its screen updates.
    SInt32 IsDisableUpdate() const { return mDisableUpdate; }

protected:
    SInt32 mDisableUpdate = 0;
};
