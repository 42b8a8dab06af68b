// The tone-curve editor: the user shapes one curve for the master channel and one each for
// red, green and blue by dragging up to 15 control points (h the input level, v the output,
// 0 to 255); each curve becomes a 256-entry 8-bit and a 65536-entry 16-bit table. A point
// dragged onto another's input, or out of the view, goes when released; Control-click removes
// a middle point. Listeners hear 'mCCv' when a point is added, grabbed or removed and 'mACv'
// (with the channel's 8-bit table) when a drag or a removal ends.
#pragma once

#include "framework/ui/toolkit/TRefreshOnLook.h"
#include "framework/ui/toolkit/CSpline.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LView.h"

#include <memory>

class CCurveEditView : public TRefreshOnLook<LView>, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'CvEV';
    static constexpr MessageT msg_CurveChanging = 'mCCv';
    static constexpr MessageT msg_CurveChanged = 'mACv';
    static constexpr int kChannels = 4;  // master, red, green, blue
    static constexpr int kMaxPoints = 15;
    static constexpr SInt16 kRemovedOutput = -100;

    explicit CCurveEditView(LStream* inStream);
    ~CCurveEditView() override;

    // Point editing; nothing is drawn or recomputed.
    void Reset(SInt16 inChannel);
    void AddPoint(SInt16 inChannel, const Point& inPoint);
    // outIndex: where the point lies after sorting, -1 when the channel was full.
    void AddPoint(SInt16 inChannel, const Point& inPoint, SInt16* outIndex);
    void DeletePoint(SInt16 inChannel, SInt16 inIndex);
    void ChangePoint(SInt16 inChannel, SInt16 inIndex, const Point& inPoint);
    void SetPoints(SInt16 inChannel, const Point* inPoints, SInt16 inCount);
    SInt16 GetPoints(SInt16 inChannel, const Point** outPoints) const;

    void GenerateCurve(SInt16 inChannel, Boolean inRedraw);
    static void GenerateCurve16(unsigned short* outTable, const Point* inPoints, SInt32 inCount);
    const unsigned char* GetGraphData(SInt16 inChannel) const;
    const unsigned short* GetGraphData16(SInt16 inChannel) const;

    void SetActiveChannel(SInt16 inChannel);
    SInt16 GetActiveChannel() const { return mActiveChannel; }
    SInt16 GetSelected() const { return mSelected; }
    void DeselectHandle();
    // Near: a point of the active channel less than 3 pixels away across (device coordinates).
    Boolean IsNearCurvePoint(const Point& inDevicePt, SInt16* outIndex) const;

    // Curve to device and back, within the plotting area (its top-left at 0, 0).
    void LPtoDP(Point& ioPoint) const;
    void DPtoLP(Point& ioPoint) const;

    // The track of a mouse-down, in local coordinates (the class library's click runs them).
    void StartTrack(Point inLocalPt);
    void ContinueTrack(Point inLocalPt);
    void EndTrack(Point inLocalPt);
    void ControlClick(Point inLocalPt);

protected:
    void FinishCreateSelf() override;
    void DrawSelf() override;
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void AdjustMouseSelf(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn) override;

private:
    bool ValidChannel(SInt16 inChannel) const { return inChannel >= 0 && inChannel < kChannels; }
    void SortPoints(SInt16 inChannel);
    // The plotting area: the frame inset by 2 (local coordinates).
    Rect PlotArea() const;
    // The local point as a device position (less the area's top-left).
    Point DeviceOf(Point inLocalPt) const;
    SInt16 AreaRight() const;
    SInt16 AreaBottom() const;
    void RegenerateAndDraw();
    void DrawNow();
    void PaintChannel(SInt16 inChannel, const RGBColor& inColor) const;
    void DrawHandles() const;

    Point mPoints[kChannels][kMaxPoints] = {};
    SInt16 mCount[kChannels] = {};
    unsigned char mTable[kChannels][256] = {};
    std::unique_ptr<unsigned short[]> mTable16;  // kChannels x 65536
    SInt16 mActiveChannel = 0;
    SInt16 mSelected = -1;
    CSpline mSpline;
};
