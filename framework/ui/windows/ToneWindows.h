// Registration of the tone windows' classes with the class library, and of their icons with
// the driver's icon registry.
#pragma once

#include <cstdint>

class CIconDB;

// The slider ('LVSd'), the histogram control ('HstC'), the brightness and contrast window
// ('BrCn') and the gamma window ('Gama').
void RegisterToneWindowClasses();

// The handle, eyedropper and legend icons of the tone windows.
extern const int32_t kToneWindowIcons[];
extern const int32_t kToneWindowIconCount;
void RegisterToneWindowIcons(CIconDB& inRegistry);
