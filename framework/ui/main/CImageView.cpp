// The preview view's life, its tool state, its image and its orientation.
#include "framework/ui/main/CImageView.h"

#include "framework/image/CImage.h"
#include "framework/ui/main/CImageScroller.h"
#include "framework/ui/toolkit/CRectTracker.h"

const double CImageView::sZoomRatio[kZoomCount] = {1.0, 1.5, 2.0, 3.0, 4.0};
CImageView* CImageView::sFocusImageView = nullptr;
CImageView* CImageView::sPointedImageView = nullptr;

CImageView::CImageView(LStream* inStream) : LView(inStream), LCommander(LCommander::GetDefaultCommander()) {}

CImageView::CImageView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo)
    : LView(inPaneInfo, inViewInfo), LCommander(LCommander::GetDefaultCommander())
{
}

// The crops go while the view's members still exist, since removing them uses the list and the
// focus tracker. The class-wide pointers are cleared only if they name this view; another view may
// hold them by now.
CImageView::~CImageView()
{
    ReleaseMultiCrops();
    delete mTracker;
    mTracker = nullptr;
    if (sFocusImageView == this)
        sFocusImageView = nullptr;
    if (sPointedImageView == this)
        sPointedImageView = nullptr;
}

void CImageView::FinishCreateSelf()
{
    LView::FinishCreateSelf();
    // The cast gives null when the view does not sit directly in a CImageScroller, so mScroller
    // must be tested before use.
    mScroller = dynamic_cast<CImageScroller*>(GetSuperView());
    if (mScroller)
        mScroller->HideScrollBars();
    if (!mTracker)
        mTracker = new CRectTracker(this);
}

void CImageView::SetImage(CImage* inImage)
{
    // The view only borrows the image: neither this call nor the destructor deletes the old one.
    mImage = inImage;
    Refresh();
}

// Only crossing the border between point tools and the others starts or stops the repeater. Going
// from black to white point changes the state alone, so mBeforeState still holds the tool used
// before the first point tool.
void CImageView::SetViewState(EViewState inState)
{
    const bool wasPoint = IsPointToolMode(mViewState);
    const bool isPoint = IsPointToolMode(inState);
    if (wasPoint && !isPoint) {
        // Fetch-pixel mode needs the same repeater, so it keeps running while that mode is on.
        if (!mFetchPixelMode)
            StopRepeating();
        if (sPointedImageView == this)
            sPointedImageView = nullptr;
        BroadcastMessage(kMsgPointChanging, nullptr);
    } else if (!wasPoint && isPoint) {
        mBeforeState = mViewState;
        StartRepeating();
    }
    mViewState = inState;
}

void CImageView::SetFetchPixelMode(unsigned char inOn)
{
    const bool wasOn = mFetchPixelMode != 0;
    mFetchPixelMode = inOn ? 1 : 0;
    if (mFetchPixelMode) {
        StartRepeating();
        return;
    }
    // A point tool still needs the repeater after fetch-pixel mode ends.
    if (!IsPointToolMode(mViewState))
        StopRepeating();
    if (wasOn)
        BroadcastMessage(kMsgShowPixel, nullptr);
}

void CImageView::SetRotate(long inRotation)
{
    // The remainder of a negative number is negative in C++, so 4 is added before the second one:
    // -1 becomes 3 and 5 becomes 1.
    mRotation = SInt32(((inRotation % 4) + 4) % 4);
    CropChanged(mCrop);
}

void CImageView::ResetRotate(bool inRefresh)
{
    mRotation = 0;
    if (inRefresh)
        Refresh();
}

void CImageView::SetRemovalCropMode(unsigned char inMode)
{
    if (mTracker)
        mTracker->SetRemovalCropMode(inMode);
}

void CImageView::CropChanged(const TRect<double>& inCrop)
{
    mCropInvalid = 0;
    // Listeners get a pointer to a local copy, so they cannot alter the view's crop through it and
    // must not keep it after the broadcast.
    TRect<double> crop = inCrop;
    BroadcastMessage(kMsgCropChanged, &crop);
}

void CImageView::UnrotatedSize(double& outWidth, double& outHeight) const
{
    SDimension32 size{};
    GetImageSize(size);
    // A 200 by 300 image in a view turned a quarter came from one 300 wide and 200 high.
    outWidth = double(IsQuarterTurned() ? size.height : size.width);
    outHeight = double(IsQuarterTurned() ? size.width : size.height);
}
