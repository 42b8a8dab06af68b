// The preview image view: shows a preview image, zoomed or not, and lets the user act on it with
// the current tool: draw and edit one crop frame or several, drag the image, zoom, and pick
// black, middle, white or grey points for the tone windows. The crop geometry is kept in the
// coordinates the owner gives as the image frame (the whole unrotated image covers it); every
// change is broadcast to the listeners.
//
// Files: CImageView.cpp (life, state and image), CImageViewGeometry.cpp (crop and selection
// conversions, the single crop), CImageViewCrops.cpp (the crop list and crop tracking),
// CImageViewTools.cpp (clicks, zoom, hand, point tools, keys, cursors), CImageViewDrawing.cpp.
#pragma once

#include "framework/engine/CRefCount.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/TArray.h"

#include <cstdint>

class CImage;
class CImageScroller;
class CRectTracker;

// The tool of a preview view.
enum EViewState : int32_t {
    kViewCrop = 0,
    kViewMove = 1,
    kViewZoom = 2,
    kViewBlackPoint = 3,
    kViewMiddlePoint = 4,
    kViewWhitePoint = 5,
    kViewGrayPoint = 6,
    kViewOnly = 7,
};

// The direction of a zoom: by the Option key, in, out.
enum EZoomParam : int32_t {
    kZoomByKey = 0,
    kZoomIn = 1,
    kZoomOut = 2,
};

// One crop of the multiple-crop mode; the view owns the record, its tracker and its shape.
struct SMultiCropDesc {
    enum : uint32_t { kRectangle = 0, kPolygon = 1 };
    uint32_t kind = kRectangle;
    CRectTracker* tracker = nullptr;  // a CMultiRectTracker or a CMultiPolyTracker
    // A TRect<double> (rectangle) or an SPoly (polygon); an SPoly starts with its bounds, so
    // every shape reads as a rectangle.
    TRect<double>* shape = nullptr;
};

// Messages of the view (parameters: crop rectangles are TRect<double> in crop coordinates).
inline constexpr MessageT kMsgCropChanged = 'mCCd';       // the crop
inline constexpr MessageT kMsgCropChanging = 'mCCi';      // the crop being dragged
inline constexpr MessageT kMsgCropViewClicked = 'mCVw';   // none
inline constexpr MessageT kMsgNoRemovalCrop = 'mNRc';     // UInt8: the frame was hit
inline constexpr MessageT kMsgDeselected = 'mDcs';        // an empty rectangle
inline constexpr MessageT kMsgEmptyMultiCrop = 'mEMC';    // none
inline constexpr MessageT kMsgTrackInView = 'mTIV';       // Point, window port
inline constexpr MessageT kMsgScrolledImage = 'mSIV';     // {SInt16 h, SInt16 v} asked
inline constexpr MessageT kMsgZoomed = 'mZom';            // double: the zoom ratio
inline constexpr MessageT kMsgPointChanging = 'mPCi';     // Point in crop coordinates, or null
inline constexpr MessageT kMsgShowPixel = 'mSPx';         // Point in crop coordinates, or null
inline constexpr MessageT kMsgPointSelected = 'mPSL';     // TRect<double>, the picked area
inline constexpr MessageT kMsgDoubleClick = 'mDbl';       // Point in crop coordinates

// The cursors of the tools.
inline constexpr SInt16 kCursorCrop = 16000;
inline constexpr SInt16 kCursorHand = 16001;
inline constexpr SInt16 kCursorZoomIn = 16002;
inline constexpr SInt16 kCursorZoomOut = 16003;
inline constexpr SInt16 kCursorZoomLimit = 16004;
inline constexpr SInt16 kCursorBlackPoint = 16010;
inline constexpr SInt16 kCursorMiddlePoint = 16011;
inline constexpr SInt16 kCursorWhitePoint = 16012;

class CImageView : public LView, public LBroadcaster, public LPeriodical, public LCommander {
public:
    static constexpr ClassIDT class_ID = 'ImgV';
    static constexpr SInt16 kZoomCount = 5;
    static constexpr SInt16 kScrollBarWidth = 15;
    static const double sZoomRatio[kZoomCount];

    // The standard view data only.
    explicit CImageView(LStream* inStream);
    CImageView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    ~CImageView() override;

    // ---- Added operations (their slots follow the view's).
    void SpendTime(const EventRecord& inMacEvent) override;
    virtual void SetMultiCropMode(bool inMode, bool inRefresh);
    virtual void SetCropTARect(const TArray<Rect>& inRects, bool inDraw);
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // Called after every crop drag.
    virtual void FinishTracking() {}

    // ---- Overrides of the view.
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void Click(SMouseDownEvent& inMouseDown) override;
    Boolean ScrollPinnedImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh) override;

    // ---- The image.
    void SetImage(CImage* inImage);
    // Draws at once only the rows [inFirst, inLast) of the offscreen a running preview has just
    // delivered (the row before too), cut to the offscreen.
    void SetImage(CImage* inImage, unsigned long inFirst, unsigned long inLast);
    CImage* GetImage() const { return mImage; }

    // ---- Tools.
    void SetViewState(EViewState inState);
    EViewState GetViewState() const { return mViewState; }
    EViewState GetbeforeState() const { return mBeforeState; }
    static bool IsPointToolMode(EViewState inState) { return inState >= kViewBlackPoint && inState <= kViewGrayPoint; }
    void SetFetchPixelMode(unsigned char inOn);
    UInt8 GetFetchPixelMode() const { return mFetchPixelMode; }

    // ---- Orientation and frame.
    void SetRotate(long inRotation);
    void ResetRotate(bool inRefresh);
    long GetRotate() const { return mRotation; }
    void SetMirror(unsigned char inMirror) { mMirror = inMirror ? 1 : 0; }
    UInt8 GetMirror() const { return mMirror; }
    void SetImageFrame(const TRect<double>& inFrame) { mImageFrame = inFrame; }
    void GetImageFrame(TRect<double>& outFrame) const { outFrame = mImageFrame; }
    // The fixed aspect ratios: the one used while the view is turned a quarter, the other one.
    void SetDimensionsRatio(double inRotatedRatio, double inRatio)
    {
        mRotatedRatio = inRotatedRatio;
        mRatio = inRatio;
    }
    void GetDimensionsRatio(double& outRotatedRatio, double& outRatio) const
    {
        outRotatedRatio = mRotatedRatio;
        outRatio = mRatio;
    }
    const double* GetDimensionsRatio() const { return IsQuarterTurned() ? &mRotatedRatio : &mRatio; }

    // ---- Zoom.
    double GetZoomRatio() const { return sZoomRatio[mZoomIndex]; }
    SInt16 GetZoomIndex() const { return mZoomIndex; }
    void HandleZoom(Point inLocal, EZoomParam inParam);
    void ExecZoom(unsigned char inIn);
    void ResetZoom(bool inRefresh);
    void CalcImageRect(unsigned char inRefresh);
    CImageScroller* GetScroller() const { return mScroller; }

    // ---- The single crop and the focused crop.
    void SetCropRect(const TRect<double>& inCrop, bool inDraw);
    void SetCropRect(const Rect& inCrop, bool inDraw);
    // Single mode: the crop; multiple-crop mode: the focused crop's shape, all zero when none.
    void GetCropRect(TRect<double>& outCrop) const;
    // The single crop cut to integers (in either mode).
    void GetCropRect(Rect& outCrop) const;
    void InvalidateCrop() { mCropInvalid = 1; }
    void SetCropSize(double inWidth, double inHeight, bool inDraw);
    CRectTracker* GetTracker() const { return mTracker; }
    CRectTracker* GetFocusTracker() const { return mFocusTracker; }

    // ---- Multiple crops.
    bool GetMultiCropMode() const { return mMultiCropMode != 0; }
    void SetPolyCrop(const TArray<SPoly>& inPolys, bool inDraw);
    void GetCropTARect(TArray<Rect>& outRects) const;
    void GetPolyCrop(TArray<SPoly>& outPolys) const;
    const TArray<SMultiCropDesc*>& GetCrops() const { return mCrops; }
    // 1-based index of the crop nearest to the origin, 0 when none.
    ArrayIndexT FindNearestCropIndex() const;
    // Multiple-crop mode: the nearest crop's outline (a rectangle's four corners), an empty
    // outline when none; single mode: the crop's.
    void GetNearestCrop(SPoly* outCrop) const;
    void ReleaseMultiCrops();
    // Switches the single frame's removal on a click off, whatever the argument.
    void SetRemovalCropMode(unsigned char inMode);

    // ---- Conversions between crop coordinates and the view's selection.
    void CalcSelRect(const TRect<double>& inCrop, TRect<double>& outSel) const;
    void CalcSelPoly(const SPoly& inCrop, SPoly& outSel) const;
    void CalcCropRect(const Rect& inSel, TRect<double>& ioCrop, const Rect* inOld) const;
    // A global point to crop coordinates (cut to integers).
    void GlobalPointToImagePoint(Point& ioPoint) const;

    // Raised while the view must not draw itself (StDisableDrawSelf); the drawing it skips
    // comes at the next refresh after the guard.
    CRefCount& DrawLock() { return mDrawLock; }

    // ---- Class-wide.
    static void SetFocusImageView(CImageView* inView) { sFocusImageView = inView; }
    static CImageView* GetFocusImageView() { return sFocusImageView; }
    static CImageView* GetPointedImageView() { return sPointedImageView; }
    static void CropCallbackFunc(const Rect* inSel, void* inView);

protected:
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void AdjustMouseSelf(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn) override;
    void DrawSelf() override;
    void FinishCreateSelf() override;
    void ShowSelf() override { LView::ShowSelf(); }
    void HideSelf() override { LView::HideSelf(); }

    void HandleCrop(Point inPortPt);
    void HandleMoveImage(Point inLocal);
    void HandlePointColor(Point inPortPt);
    void HandleDoubleClick(const SMouseDownEvent& inMouseDown);
    void UpdateCropStatus(const Rect* inSel);
    void PointChanging(Point inPortPt);
    void DrawCrop(bool inDraw);
    void SetCropSizeSelf(const Rect& inNew, const Rect& inOld, TRect<double>& ioCrop, double inWidth,
                         double inHeight) const;
    // Broadcasts the crop as changed and clears the invalid flag.
    void CropChanged(const TRect<double>& inCrop);

    // The unrotated image size: the view image's, exchanged for quarter turns.
    void UnrotatedSize(double& outWidth, double& outHeight) const;
    bool IsQuarterTurned() const { return mRotation == 1 || mRotation == 3; }
    SMultiCropDesc* FindCrop(const CRectTracker* inTracker) const;
    void RemoveCrop(ArrayIndexT inIndex);
    void AddCrop(uint32_t inKind, const TRect<double>* inRect, const SPoly* inPoly);
    // Whether the view's repeater should run: a point tool or fetch-pixel mode.
    bool WantsPointer() const { return IsPointToolMode(mViewState) || mFetchPixelMode; }

    CImage* mImage = nullptr;
    EViewState mViewState = kViewCrop;
    EViewState mBeforeState = kViewCrop;
    SInt16 mZoomIndex = 0;
    CImageScroller* mScroller = nullptr;
    CRectTracker* mTracker = nullptr;
    CRectTracker* mFocusTracker = nullptr;
    SInt32 mRotation = 0;
    UInt8 mMirror = 0;
    UInt8 mCropInvalid = 0;
    Rect mDragStart{0, 0, 0, 0};
    double mRotatedRatio = 0.0;
    double mRatio = 0.0;
    TRect<double> mImageFrame;
    TRect<double> mCrop;
    UInt8 mFetchPixelMode = 0;
    UInt8 mPointReported = 0;
    TArray<SMultiCropDesc*> mCrops;
    UInt8 mMultiCropMode = 0;
    CRefCount mDrawLock;

    static CImageView* sFocusImageView;
    static CImageView* sPointedImageView;
};
