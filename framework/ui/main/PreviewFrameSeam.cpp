// The preview frame and the image scroller until the preview-area panes are built: the frame
// draws a sunken border and paints grey where the image views leave its inside uncovered; the
// scroller hides and shows its bars with the view's zoom, and frames itself. The scroll buttons
// that stand in for short bars come with them.
#include "framework/ui/main/CImageScroller.h"
#include "framework/ui/main/CPreviewFrame.h"

#include "platform/powerplant/LScrollBar.h"
#include "platform/powerplant/TArrayIterator.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/quickdraw/QDDrawing.h"

namespace {

// Sets the foreground colour and leaves it set, so callers hold a StColorPenState to restore the
// port's colours when they finish.
void Paint(const Rect& inRect, SInt16 inRamp)
{
    const RGBColor colour = UGAColorRamp::GetColor(inRamp);
    RGBForeColor(&colour);
    PaintRect(&inRect);
}

// The scroller's view, also before the scroller has installed it (while its panes finish).
LView* ScrolledView(LScrollerView& inScroller)
{
    if (LView* view = inScroller.GetScrollingView())
        return view;
    // Without an installed view, the first sub-pane that is itself an LView is taken. If there is
    // none the result is null, which both callers check.
    TArrayIterator<LPane*> panes(inScroller.GetSubPanes());
    LPane* pane = nullptr;
    while (panes.Next(pane))
        if (auto* view = dynamic_cast<LView*>(pane))
            return view;
    return nullptr;
}

}  // namespace

CPreviewFrame::CPreviewFrame(LStream* inStream) : LView(inStream) {}

// The same black on ramp colour 5 that GetForeAndBackColors reports; a change to one needs the
// other changed too.
void CPreviewFrame::ApplyForeAndBackColors() const
{
    RGBColor fore{0, 0, 0};
    RGBColor back = UGAColorRamp::GetColor(5);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void CPreviewFrame::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    // Either pointer may be null when the caller wants only one of the colours.
    if (outForeColor)
        *outForeColor = RGBColor{0, 0, 0};
    if (outBackColor)
        *outBackColor = UGAColorRamp::GetColor(5);
}

void CPreviewFrame::DrawSelf()
{
    StColorPenState colours;
    colours.Normalize();
    Rect frame{};
    CalcLocalFrameRect(frame);
    // The sunken look needs the frame both active and enabled: ramp 7 on the top and left, 0 on
    // the bottom and right. Otherwise all four sides get ramp 2 and look flat. The bottom and
    // right strips come last, so they own the corners they share with the other two.
    const bool live = IsActive() && IsEnabled();
    Paint(Rect{frame.top, frame.left, SInt16(frame.top + 1), frame.right}, live ? 7 : 2);
    Paint(Rect{frame.top, frame.left, frame.bottom, SInt16(frame.left + 1)}, live ? 7 : 2);
    Paint(Rect{SInt16(frame.bottom - 1), frame.left, frame.bottom, frame.right}, live ? 0 : 2);
    Paint(Rect{frame.top, SInt16(frame.right - 1), frame.bottom, frame.right}, live ? 0 : 2);
    Rect inner = frame;
    InsetRect(&inner, 1, 1);
    const RGBColor edge = UGAColorRamp::GetColor(live ? 13 : 10);
    RGBForeColor(&edge);
    FrameRect(&inner);
    // The second inset leaves the part inside both one-pixel rings: a frame 100 wide and 80 high
    // has an inside of 96 by 76.
    InsetRect(&inner, 1, 1);
    // The grey fill at the end goes through this clip, from which the loop takes the visible image
    // views, so that the fill does not paint over them. The old clip comes back when this object
    // goes out of scope.
    StClipRgnState clip;
    // Sub-pane indexes start at 1. If there is no 'Imge' view, nothing is cut from the clip and
    // the whole inside turns grey.
    if (LView* images = dynamic_cast<LView*>(FindPaneByID('Imge')))
        for (ArrayIndexT i = 1; i <= ArrayIndexT(images->GetSubPanes().GetCount()); ++i) {
            LPane* sub = images->GetSubPanes()[i];
            Rect r{};
            if (sub->IsVisible() && sub->CalcPortFrameRect(r)) {
                // The sub-pane's frame comes in port coordinates while this view draws in its
                // local ones, so both corners are converted before clipping.
                Point a{r.top, r.left}, b{r.bottom, r.right};
                PortToLocalPoint(a);
                PortToLocalPoint(b);
                clip.ClipToDifference(Rect{a.v, a.h, b.v, b.h});
            }
        }
    Paint(inner, 5);
}

// The border colours depend on the active and enabled states, so each change of either asks for a
// redraw.
void CPreviewFrame::ActivateSelf() { Refresh(); }
void CPreviewFrame::DeactivateSelf() { Refresh(); }
void CPreviewFrame::EnableSelf() { Refresh(); }
void CPreviewFrame::DisableSelf() { Refresh(); }

CImageScroller::CImageScroller(LStream* inStream) : LScrollerView(inStream) {}
CImageScroller::~CImageScroller() = default;

void CImageScroller::HideScrollBars()
{
    // The guard keeps the resize from being applied twice: a second call would grow the view by
    // another bar width.
    if (!mScrollBarsShown)
        return;
    for (LScrollBar* bar : {GetHorizontalBar(), GetVerticalBar()})
        if (bar)
            bar->Hide();
    // The view takes over the strips the bars leave, one bar width in each direction.
    // ShowScrollBars takes the same amount back, so a hide followed by a show keeps the view's
    // size.
    if (LView* view = ScrolledView(*this))
        view->ResizeFrameBy(kBarWidth, kBarWidth, true);
    mScrollBarsShown = false;
}

void CImageScroller::ShowScrollBars()
{
    if (mScrollBarsShown)
        return;
    for (LScrollBar* bar : {GetHorizontalBar(), GetVerticalBar()})
        if (bar)
            bar->Show();
    if (LView* view = ScrolledView(*this))
        view->ResizeFrameBy(-kBarWidth, -kBarWidth, true);
    mScrollBarsShown = true;
    CheckScrollBars();
}

// Called after the bars are shown and after a resize, when the new sizes are already in place; it
// changes nothing here.
void CImageScroller::CheckScrollBars() {}

void CImageScroller::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    LScrollerView::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    CheckScrollBars();
}

void CImageScroller::DrawSelf()
{
    LScrollerView::DrawSelf();
    StColorPenState colours;
    colours.Normalize();
    Rect frame{};
    CalcLocalFrameRect(frame);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    FrameRect(&frame);
    // The square where the two bars meet belongs to neither, so it is filled here, just inside the
    // black frame's bottom and right lines. With the bars hidden the view has grown over that
    // corner.
    if (mScrollBarsShown)
        Paint(Rect{SInt16(frame.bottom - 1 - kBarWidth), SInt16(frame.right - 1 - kBarWidth), SInt16(frame.bottom - 1),
                   SInt16(frame.right - 1)},
              2);
}
