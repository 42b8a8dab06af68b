#include "libs/gradation/AgParam.h"

#include "libs/gradation/Wexlow.h"

uint32_t gdwFullLevel;
uint32_t gdwKneeLevel;
double gdDensity[3];
double gdGainStep;
double gdCommonCapPos;
double gdCommonCapNeg;
double gdSeparateCapPos;
double gdSeparateCapNeg;
double gdTargetLevel;
uint32_t gdwMinimumMaximum;

void LoadParam(void)
{
    gdwFullLevel = 64000;
    gdwKneeLevel = 0xF700;  // 63,232
    gdDensity[0] = 6.7;
    gdDensity[1] = 9.0;
    gdDensity[2] = 9.8;
    gdGainStep = 0.5;
    gdCommonCapPos = 1.0;
    gdCommonCapNeg = 2.0;
    gdSeparateCapPos = 2.0;
    gdSeparateCapNeg = 4.0;
    gdTargetLevel = 60000.0;
    gdwMinimumMaximum = 20000;
}

namespace {
// Exported routines may be called before the first DoAgFunc.
struct LoadAtStart {
    LoadAtStart() { LoadParam(); }
} sLoadAtStart;
}  // namespace

// Kept for callers of the original library; nothing here depends on byte order.
void ChangeEndian(void) {}

int32_t DllMain(void*, uint32_t, void*)
{
    return 1;
}
