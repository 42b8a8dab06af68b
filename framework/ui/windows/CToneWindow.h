// The floating tone windows of the advanced page (brightness and contrast, gamma, histogram,
// tone curve, histogram after adjustment, threshold). The scanning window holds the six in
// creation order and by type; one whose latent-visible flag is set shows again with the window.
#pragma once

#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/TRect.h"

class CToneWindow : public CLVWindow {
public:
    UInt8 GetLatentVisible() const { return mLatentVisible; }
    void SetLatentVisible(unsigned char inVisible) { mLatentVisible = inVisible; }

protected:
    UInt8 mLatentVisible = 0;
};

class CBriContWindow;
class CGammaWindow;
class CToneCurveWindow;

// The histogram window: the preview view's point tools report the point under the pointer and
// the area picked.
class CHistWindow : public CToneWindow {
public:
    void OnPointChanging(const Point* inPoint);
    void OnPointSelected(const TRect<double>* inArea);
};

// The histogram after adjustment: shows the values of the pixel under the pointer.
class CAfterHistWindow : public CToneWindow {
public:
    void OnShowPixel(const Point* inPoint);
};

// The black-and-white threshold window.
class CHalftoneWindow : public CToneWindow {
public:
    // With apply clear the value is applied later, once.
    void SetThreshold(unsigned long inValue, unsigned char inApply);
};
