#include "framework/ui/windows/ToneWindows.h"

#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/windows/CHistControl.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/CToneCurveWindow.h"
#include "platform/powerplant/URegistrar.h"

#include <iterator>

void RegisterToneWindowClasses()
{
    RegisterClass_(CLVSlider);
    RegisterClass_(CHistControl);
    RegisterClass_(CBriContWindow);
    RegisterClass_(CGammaWindow);
    RegisterClass_(CHistWindow);
    RegisterClass_(CToneCurveWindow);
    RegisterClass_(CAfterHistWindow);
    RegisterClass_(CHalftoneWindow);
}

// Handles (shadow and slider, midtone, highlight), eyedroppers (black, middle, white), the gamma
// legend; brightness and contrast legends (bright, dim, high, low), the threshold's white and
// black, the grey eyedropper, and the histogram and after-adjustment legends.
const int32_t kToneWindowIcons[] = {20108, 20109, 20110, 20111, 20112, 20113, 20114, 30000, 30001,
                                    30002, 30003, 30010, 30020, 30030, 30040, 30050};
const int32_t kToneWindowIconCount = int32_t(std::size(kToneWindowIcons));

void RegisterToneWindowIcons(CIconDB& inRegistry) { inRegistry.RegisterIcons(kToneWindowIconCount, kToneWindowIcons); }
