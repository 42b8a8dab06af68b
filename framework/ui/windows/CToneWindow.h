// The floating tone windows of the advanced page (brightness and contrast, gamma, histogram,
// tone curve, histogram after adjustment, threshold). The scanning window holds the six in
// creation order and by type; one whose latent-visible flag is set shows again with the window.
#pragma once

#include "framework/ui/toolkit/CLVWindow.h"

class CToneWindow : public CLVWindow {
public:
    UInt8 GetLatentVisible() const { return mLatentVisible; }
    void SetLatentVisible(unsigned char inVisible) { mLatentVisible = inVisible; }

protected:
    UInt8 mLatentVisible = 0;
};

class CBriContWindow;
class CGammaWindow;
class CHistWindow;
class CToneCurveWindow;
class CAfterHistWindow;
class CHalftoneWindow;
