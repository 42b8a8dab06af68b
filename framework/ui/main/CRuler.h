// A ruler along the top or the left edge of the preview view: inches, centimetres or scan
// pixels at the view's zoom, with a marker at the pointer while the crop tool is active. The
// main window makes the two rulers in code.
#pragma once

#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/TArray.h"

enum ERulerType : int32_t { kRulerHorizontal = 0, kRulerVertical = 1 };
enum ERulerUnits : int32_t { kRulerPixel = 0, kRulerInch = 1, kRulerCentimeter = 2 };

class CRuler : public LView, public LPeriodical {
public:
    CRuler(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, LView* inView, ERulerType inType);
    ~CRuler() override;

    void SetUnit(ERulerUnits inUnit) { mUnit = inUnit; }
    ERulerUnits GetUnit() const { return mUnit; }
    void SetResolution(short inResolution) { mResolution = inResolution; }
    void SetViewDPI(double inDPI) { mViewDPI = inDPI; }
    void SetZoom(double inZoom) { mZoom = inZoom; }
    void SetLabel(long inLabel) { mLabel = SInt32(inLabel); }

    void AdjustRuler(bool inRefresh);
    void SetMousePosition(const Point& inPortPt);
    void DrawMousePosition(short inPosition);
    void DrawLabel(unsigned char* inText, short inH, short inV, short inJust);
    void RefreshSiblingRuler();

    void SpendTime(const EventRecord& inMacEvent) override;
    virtual void DrawHorizontalPixelRuler();
    virtual void DrawHorizontalInchRuler();
    virtual void DrawHorizontalCentimeterRuler();
    virtual void DrawVerticalPixelRuler();
    virtual void DrawVerticalInchRuler();
    virtual void DrawVerticalCentimeterRuler();

protected:
    void FinishCreateSelf() override;
    void DrawSelf() override;

    LView* mView = nullptr;
    ERulerType mType = kRulerHorizontal;
    ERulerUnits mUnit = kRulerPixel;
    SInt16 mResolution = 0;
    double mViewDPI = 0;
    double mZoom = 0;
    SInt16 mMarker = -1;
    SInt32 mLabel = 0;

    static TArray<CRuler*> sSiblings;
    static SInt32 sLabelAdjust;
};
