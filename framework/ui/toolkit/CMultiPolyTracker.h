// The crop frame of a photo lying rotated on the glass: a four-cornered outline that is shown,
// found under the pointer and focused like the other multiple-crop frames, but neither moved
// nor resized. Its rectangle selection stays empty; the polygon comes through SetSelPoly.
#pragma once

#include "framework/ui/toolkit/CMultiRectTracker.h"
#include "framework/ui/toolkit/TRect.h"

class CMultiPolyTracker : public CMultiRectTracker {
public:
    CMultiPolyTracker(LView* inView, LCommander* inCommander);

    // The crop polygon: its corners are kept, the zones emptied; with inRedraw its region is
    // refreshed (not the old one).
    void SetSelPoly(const SPoly& inPoly, Boolean inRedraw);
    // A rectangle (what the base's track hands on) leaves the corners as they are.
    void SetSelRect(const Rect* inRect, Boolean inRedraw) override;
    // The closed polygon through the corners (cut to integers), grown by 2 pixels all round.
    void GetCropRegion(RgnHandle outRgn) override;
    void GetSelRegion(RgnHandle outRgn) override { GetCropRegion(outRgn); }
    Boolean AdjustCursor(Point inPortPt) override;
    void MoveCropSelf(const Rect&) override {}
    void Draw() override;

    const TPoint<double>& GetCorner(int inIndex) const { return mCorners[inIndex]; }
    // True when the slope from a to b is negative (a vertical edge going up counts so).
    static bool GetPatDirection(const TPoint<double>& a, const TPoint<double>& b);
    static SInt16 ForwardPattern(SInt32 inPhase);
    static SInt16 ReversePattern(SInt32 inPhase);

protected:
    Boolean HitAtStart() const override;

private:
    bool InPolygon(Point inLocalPt) const;
    void MakePolygonRegion(RgnHandle outRgn) const;

    TPoint<double> mCorners[4];
};
