/*
 * Holds at most one loaded icon suite and plots it where the derived class's CalcIconLocation puts
 * it.
 */
#include "platform/powerplant/LGAIconSuiteMixin.h"

#include "platform/ui/IconServices.h"

LGAIconSuiteMixin::LGAIconSuiteMixin() = default;

LGAIconSuiteMixin::~LGAIconSuiteMixin()
{
    if (mIconSuiteH)
        DisposeIconSuite(mIconSuiteH, true);
}

void LGAIconSuiteMixin::SetIconResourceID(ResIDT inResID)
{
    if (mIconSuiteH) {
        DisposeIconSuite(mIconSuiteH, true);
        mIconSuiteH = nullptr;
    }
    mIconResID = 0;
    if (inResID == 0 || inResID == 32767)
        return;
    // The id stays set even when loading fails; the suite is then null and drawing does nothing.
    mIconResID = inResID;
    Handle suite = nullptr;
    if (GetIconSuite(&suite, inResID, kSelectorAllAvailableData) == noErr)
        mIconSuiteH = suite;
}

void LGAIconSuiteMixin::CalcLocalIconRect(Rect& outRect)
{
    Point at{0, 0};
    CalcIconLocation(at);
    // Size 12 is wider than high: at h 10, v 20 the rectangle runs from 10 to 26 across and 20 to
    // 32 down.
    const SInt16 width = mSizeSelector == 12 ? 16 : mSizeSelector;
    outRect = Rect{at.v, at.h, SInt16(at.v + mSizeSelector), SInt16(at.h + width)};
}

void LGAIconSuiteMixin::DrawIconSuiteGraphic()
{
    if (!mIconSuiteH)
        return;
    Rect r;
    CalcLocalIconRect(r);
    PlotIconSuite(&r, kAlignNone, mTransform, mIconSuiteH);
}
