// The icon part of a control that draws itself: an icon suite loaded by resource id, its
// transform (0 none, 1 disabled, 0x4000 selected) and size (12 mini, 16 small, 32 large).
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

class LGAIconSuiteMixin {
public:
    LGAIconSuiteMixin();
    LGAIconSuiteMixin(const LGAIconSuiteMixin&) = delete;
    LGAIconSuiteMixin& operator=(const LGAIconSuiteMixin&) = delete;
    // Disposes the suite it loaded.
    virtual ~LGAIconSuiteMixin();

    Handle GetIconSuiteH() const { return mIconSuiteH; }
    ResIDT GetIconResourceID() const { return mIconResID; }
    // Loads the suite of the id; 0 and 32767 mean no icon.
    virtual void SetIconResourceID(ResIDT inResID);
    SInt16 GetIconTransform() const { return mTransform; }
    virtual void SetIconTransform(SInt16 inTransform) { mTransform = inTransform; }
    SInt16 GetIconSize() const { return mSizeSelector; }
    void SetIconSize(SInt16 inSize) { mSizeSelector = inSize; }

    virtual void CalcIconLocation(Point& outLocation) = 0;
    // The icon's rectangle from its location and size.
    virtual void CalcLocalIconRect(Rect& outRect);
    // Plots the suite in the icon rectangle with the transform.
    void DrawIconSuiteGraphic();

protected:
    Handle mIconSuiteH = nullptr;
    ResIDT mIconResID = 0;
    SInt16 mTransform = 0;
    SInt16 mSizeSelector = 32;
};
