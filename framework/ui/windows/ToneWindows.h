// Registration of the tone windows' classes with the class library, and of their icons with
// the driver's icon registry.
#pragma once

#include <cstdint>

class CIconDB;

// The slider ('LVSd'), the histogram control ('HstC') and the six tone windows: brightness and
// contrast ('BrCn'), gamma ('Gama'), histogram ('Hist'), tone curve ('TCrv'), histogram after
// adjustment ('AHst') and threshold ('Hftn').
void RegisterToneWindowClasses();

// The handle, eyedropper and legend icons of the tone windows.
extern const int32_t kToneWindowIcons[];
extern const int32_t kToneWindowIconCount;
void RegisterToneWindowIcons(CIconDB& inRegistry);
