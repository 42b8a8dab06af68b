// The crops of the multiple-crop mode, and the tracking of a crop frame by the mouse.
#include "framework/ui/main/CImageView.h"

#include "framework/engine/CMessageSender.h"
#include "framework/ui/toolkit/CMultiPolyTracker.h"
#include "framework/ui/toolkit/CMultiRectTracker.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/events/MacEvents.h"

#include <cmath>

namespace {

// The crop release of the advanced page, queued while the user clicks again.
constexpr int32_t kMessageCropRelease = 2001;

// With no current sender nothing can be queued, so the answer is false.
bool CropReleaseQueued()
{
    const CMessageSender* sender = CMessageSender::GetCurrentSender();
    return sender && sender->ContainsMessage(kMessageCropRelease, nullptr, nullptr);
}

}  // namespace

SMultiCropDesc* CImageView::FindCrop(const CRectTracker* inTracker) const
{
    if (!inTracker)
        return nullptr;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mCrops.GetCount()); ++i)
        if (mCrops[i] && mCrops[i]->tracker == inTracker)
            return mCrops[i];
    return nullptr;
}

// Builds the tracker and a private copy of the shape, and the list takes both over. The caller
// must pass inPoly for a polygon and inRect for a rectangle, as the one that fits the kind is
// dereferenced.
void CImageView::AddCrop(uint32_t inKind, const TRect<double>* inRect, const SPoly* inPoly)
{
    auto* crop = new SMultiCropDesc;
    crop->kind = inKind;
    if (inKind == SMultiCropDesc::kPolygon) {
        crop->tracker = new CMultiPolyTracker(this, this);
        // The pointer type hides the real one, so kind must stay true to what was allocated:
        // RemoveCrop picks the type to delete by it.
        crop->shape = reinterpret_cast<TRect<double>*>(new SPoly(*inPoly));
    } else {
        crop->tracker = new CMultiRectTracker(this, this);
        crop->shape = new TRect<double>(*inRect);
    }
    mCrops.AddItem(crop);
}

// Takes a 1-based index. The entry leaves the list before its parts are deleted, so the list never
// holds a dead record, and the focus is dropped if it named this tracker. A null entry is simply
// taken out.
void CImageView::RemoveCrop(ArrayIndexT inIndex)
{
    SMultiCropDesc* crop = mCrops[inIndex];
    mCrops.RemoveItemsAt(1, inIndex);
    if (!crop)
        return;
    if (crop->tracker == mFocusTracker)
        mFocusTracker = nullptr;
    delete crop->tracker;
    if (crop->kind == SMultiCropDesc::kPolygon)
        delete reinterpret_cast<SPoly*>(crop->shape);
    else
        delete crop->shape;
    delete crop;
}

void CImageView::ReleaseMultiCrops()
{
    // Each call takes one entry off the end, even a null one, so the loop ends with an empty list.
    while (mCrops.GetCount() > 0)
        RemoveCrop(ArrayIndexT(mCrops.GetCount()));
    mFocusTracker = nullptr;
}

// Starts from nothing in either direction: the single crop, the list, the focus and the tracker's
// frame are all cleared, even when the mode stays the same. No crop message is sent, so callers
// must not wait for one.
void CImageView::SetMultiCropMode(bool inMode, bool inRefresh)
{
    mMultiCropMode = inMode ? 1 : 0;
    mFocusTracker = nullptr;
    mCrop.Empty();
    ReleaseMultiCrops();
    if (mTracker) {
        const Rect none{0, 0, 0, 0};
        mTracker->SetSelRect(&none, false);
    }
    if (inRefresh)
        Refresh();
}

// Replaces the list only in multiple-crop mode. In single mode the nearest index is 0, so the call
// redraws at most and sends no change.
void CImageView::SetCropTARect(const TArray<Rect>& inRects, bool inDraw)
{
    if (mMultiCropMode) {
        mFocusTracker = nullptr;
        ReleaseMultiCrops();
        for (ArrayIndexT i = 1; i <= ArrayIndexT(inRects.GetCount()); ++i)
            if (CMultiRectTracker::IsValidCrop(inRects, SInt16(i))) {
                const TRect<double> r(inRects[i]);
                AddCrop(SMultiCropDesc::kRectangle, &r, nullptr);
            }
    }
    DrawCrop(inDraw);
    if (inDraw)
        Refresh();
    // The nearest crop speaks for the whole list; when no rectangle was accepted, nothing is sent.
    if (const ArrayIndexT n = FindNearestCropIndex())
        CropChanged(*mCrops[n]->shape);
}

void CImageView::SetPolyCrop(const TArray<SPoly>& inPolys, bool inDraw)
{
    if (mMultiCropMode) {
        mFocusTracker = nullptr;
        ReleaseMultiCrops();
        for (ArrayIndexT i = 1; i <= ArrayIndexT(inPolys.GetCount()); ++i)
            AddCrop(SMultiCropDesc::kPolygon, nullptr, &inPolys[i]);
    }
    DrawCrop(inDraw);
    if (inDraw)
        Refresh();
    // For a polygon this sends its bounds, the rectangle an SPoly starts with.
    if (const ArrayIndexT n = FindNearestCropIndex())
        CropChanged(*mCrops[n]->shape);
}

void CImageView::GetCropTARect(TArray<Rect>& outRects) const
{
    outRects.RemoveAllItems();
    // A polygon is given as its bounding rectangle, cut to integers; GetPolyCrop keeps the
    // outline.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mCrops.GetCount()); ++i)
        outRects.AddItem(Rect(*mCrops[i]->shape));
}

void CImageView::GetPolyCrop(TArray<SPoly>& outPolys) const
{
    outPolys.RemoveAllItems();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mCrops.GetCount()); ++i) {
        const SMultiCropDesc* crop = mCrops[i];
        outPolys.AddItem(crop->kind == SMultiCropDesc::kPolygon ? *reinterpret_cast<const SPoly*>(crop->shape)
                                                                : SPoly(*crop->shape));
    }
}

ArrayIndexT CImageView::FindNearestCropIndex() const
{
    if (!mMultiCropMode)
        return 0;
    ArrayIndexT best = 0;
    double bestDistance = 0;
    double bestTop = 0;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mCrops.GetCount()); ++i) {
        const SMultiCropDesc* crop = mCrops[i];
        if (!crop || !crop->tracker)
            continue;
        const TRect<double>& r = *crop->shape;
        // Distances are compared as whole numbers, so near ties go to the higher crop. With top 3,
        // left 4 the distance is 5; top 0, left 5.5 also gives 5 and wins, as its top lies above
        // 3.
        const double d = std::trunc(std::sqrt(r.top * r.top + r.left * r.left));
        if (best == 0 || d < bestDistance || (d == bestDistance && std::trunc(bestTop) > r.top)) {
            best = i;
            bestDistance = d;
            bestTop = r.top;
        }
    }
    return best;
}

void CImageView::GetNearestCrop(SPoly* outCrop) const
{
    if (!outCrop)
        return;
    if (!mMultiCropMode) {
        *outCrop = SPoly(mCrop);
        return;
    }
    const ArrayIndexT n = FindNearestCropIndex();
    if (n == 0) {
        *outCrop = SPoly();
        return;
    }
    const SMultiCropDesc* crop = mCrops[n];
    *outCrop = crop->kind == SMultiCropDesc::kPolygon ? *reinterpret_cast<const SPoly*>(crop->shape)
                                                      : SPoly(*crop->shape);
}

// ---- Tracking.

void CImageView::CropCallbackFunc(const Rect* inSel, void* inView)
{
    if (auto* view = static_cast<CImageView*>(inView))
        view->UpdateCropStatus(inSel);
}

// Runs during a drag, through CropCallbackFunc. A point tool reports the pointer and stops there,
// while fetch-pixel mode reports it and then goes on to the crop messages. A null selection means
// there is no frame to report, so the pointer's place is sent instead.
void CImageView::UpdateCropStatus(const Rect* inSel)
{
    if (IsPointToolMode(mViewState) || mFetchPixelMode) {
        Point pointer{};
        GetGlobalMouse(&pointer);
        GlobalToPortPoint(pointer);
        PointChanging(pointer);
        mPointReported = 1;
    }
    if (IsPointToolMode(mViewState))
        return;
    if (inSel) {
        // Works on a copy, so mCrop keeps its value until HandleCrop commits the finished drag.
        TRect<double> crop = mCrop;
        // A start frame with an area means an existing frame is being changed, and it is passed as
        // the old selection; for a newly drawn one null is passed.
        const bool dragging = mDragStart.right > mDragStart.left && mDragStart.bottom > mDragStart.top;
        CalcCropRect(*inSel, crop, dragging ? &mDragStart : nullptr);
        if (!crop.IsEmpty())
            BroadcastMessage(kMsgCropChanging, &crop);
        return;
    }
    Point pointer{};
    GetGlobalMouse(&pointer);
    GlobalToPortPoint(pointer);
    BroadcastMessage(kMsgTrackInView, &pointer);
}

// Tracks one mouse press from start to end. The frame before and after decides the outcome: an
// equal frame is treated as a click, which may move the focus or report a deselection, and a
// different one is converted to crop coordinates, stored and broadcast.
void CImageView::HandleCrop(Point inPortPt)
{
    CRectTracker* tracker = mTracker;
    TRect<double>* shape = &mCrop;
    if (mMultiCropMode) {
        tracker = CMultiRectTracker::FindTracker(this, inPortPt);
        SMultiCropDesc* crop = FindCrop(tracker);
        // The press found no crop of this view, so every tracker loses its focus and there is
        // nothing to track.
        if (!crop) {
            CMultiRectTracker::UnfocusAll();
            return;
        }
        shape = crop->shape;
    }
    if (!tracker)
        return;
    // Must be set before DoTrack, because UpdateCropStatus reads it during the drag; it is also
    // the frame compared below.
    tracker->GetSelRect(mDragStart);
    tracker->DoTrack(inPortPt, *GetDimensionsRatio(), &CImageView::CropCallbackFunc, this, true);
    FinishTracking();
    Rect sel{};
    tracker->GetSelRect(sel);
    if (EqualRect(&sel, &mDragStart)) {
        DrawCrop(true);
        // A click on another crop changes the focus without changing any shape, so listeners are
        // sent the shape that is now current.
        if (mMultiCropMode && tracker != mFocusTracker) {
            mFocusTracker = tracker;
            CropChanged(*shape);
        }
        if (!tracker->GetRemovalCropMode()) {
            UInt8 hit = tracker->IsSelected() ? 1 : 0;
            BroadcastMessage(kMsgNoRemovalCrop, &hit);
        }
        // An empty frame after a click means nothing is selected. The message is held back while a
        // crop release is already queued.
        if (EmptyRect(&sel) && !CropReleaseQueued()) {
            TRect<double> none;
            BroadcastMessage(kMsgDeselected, &none);
        }
    } else {
        // Writes straight into the single crop or the found crop's shape, which is what the later
        // broadcast sends.
        CalcCropRect(sel, *shape, tracker->IsSelected() ? &mDragStart : nullptr);
        // Cleared here because the redraw below comes before CropChanged, which clears it as well.
        mCropInvalid = 0;
        if (mMultiCropMode)
            mFocusTracker = tracker;
        if (FocusDraw()) {
            Refresh();
            UUI::UpdatePort(this);
        }
        CropChanged(*shape);
    }
    // Emptied so that a later callback does not take this drag's frame for its own start.
    mDragStart = Rect{0, 0, 0, 0};
}

Boolean CImageView::HandleKeyPress(const EventRecord& inKeyEvent)
{
    // Only character code 8, backspace, is handled here; other keys go on to the commander. In
    // single mode it is swallowed without effect.
    if ((inKeyEvent.message & charCodeMask) != 8)
        return LCommander::HandleKeyPress(inKeyEvent);
    if (!mMultiCropMode)
        return true;
    // Going down from the end keeps the indexes still to be visited valid, since a removal shifts
    // only the entries after it.
    for (ArrayIndexT i = ArrayIndexT(mCrops.GetCount()); i >= 1; --i)
        if (mCrops[i] && mCrops[i]->tracker && mCrops[i]->tracker->IsFocus())
            RemoveCrop(i);
    // The empty rectangle goes out on each backspace in this mode, even if no crop had the focus.
    // The message for an empty list follows it, so listeners hear of the change first.
    CropChanged(TRect<double>());
    Refresh();
    if (mCrops.GetCount() == 0)
        BroadcastMessage(kMsgEmptyMultiCrop, nullptr);
    return true;
}
