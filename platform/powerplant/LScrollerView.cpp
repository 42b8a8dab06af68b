/*
 * Ties up to two scroll bars to one view inside the scroller and keeps both sides in step. Bar
 * messages arrive in ListenToMessage, which moves the scrolling view by a part's step or to a
 * dragged value; AdjustScrollBars then copies the view's image size and position back to the bars.
 * While it does so, m_adjusting makes the scroller deaf to its own bars. The view and the bars can
 * go away on their own, so ForgetGonePanes drops stale pointers before they are used.
 */
#include "platform/powerplant/LScrollerView.h"

#include "platform/powerplant/LScrollBar.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UMemoryMgr.h"

#include <algorithm>

namespace {

constexpr SInt16 kThemeBarThickness = 16;

}  // namespace

LScrollerView::LScrollerView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, SInt16 inHorizBarLeftIndent,
                             SInt16 inHorizBarRightIndent, SInt16 inVertBarTopIndent, SInt16 inVertBarBottomIndent,
                             SInt16 inBarThickness, LView* inScrollingView, Boolean inLiveScrolling)
    : LView(inPaneInfo, inViewInfo), m_horizLeftIndent(inHorizBarLeftIndent),
      m_horizRightIndent(inHorizBarRightIndent), m_vertTopIndent(inVertBarTopIndent),
      m_vertBottomIndent(inVertBarBottomIndent),
      m_barThickness(inBarThickness > 0 ? inBarThickness : kThemeBarThickness), m_liveScrolling(inLiveScrolling)
{
    MakeBars();
    if (inScrollingView)
        InstallView(inScrollingView);
}

LScrollerView::LScrollerView(LStream* inStream)
    : LView(inStream), m_horizLeftIndent(0), m_horizRightIndent(0), m_vertTopIndent(0), m_vertBottomIndent(0),
      m_barThickness(kThemeBarThickness), m_liveScrolling(true)
{
    *inStream >> m_horizLeftIndent >> m_horizRightIndent >> m_vertTopIndent >> m_vertBottomIndent >>
        m_scrollingViewID >> m_liveScrolling;
    // Runs after the stream is read, because the indents and live scrolling decide which bars are
    // made and of what kind.
    MakeBars();
}

LScrollerView::~LScrollerView()
{
    // The bars go with the sub-panes; nothing is to reach them meanwhile.
    m_horizBar = nullptr;
    m_vertBar = nullptr;
    m_scrollingView = nullptr;
}

void LScrollerView::MakeBars()
{
    SDimension16 frame;
    GetFrameSize(frame);
    SPoint32 pos;
    GetScrollPosition(pos);
    const SInt16 kind = m_liveScrolling ? SInt16(kControlScrollBarLiveProc) : SInt16(kControlScrollBarProc);
    SPaneInfo info{};
    info.visible = true;
    info.enabled = true;
    info.superView = this;
    if (m_horizLeftIndent >= 0) {
        info.paneID = PaneIDT_Unspecified;
        // A frame 200 wide with indents 0 and 15 gives a bar 185 wide; indents wider than the
        // frame give 0, not a negative width.
        info.width = SInt16(std::max(frame.width - m_horizLeftIndent - m_horizRightIndent, 0));
        info.height = m_barThickness;
        info.bindings = {true, false, true, true};
        info.left = pos.h + m_horizLeftIndent;
        info.top = pos.v + frame.height - m_barThickness;
        m_horizBar = new LScrollBar(info, msg_ScrollerHorizValue, 0, 0, 0, kind);
        m_horizBar->AddListener(this);
    }
    if (m_vertTopIndent >= 0) {
        info.paneID = PaneIDT_Unspecified;
        info.width = m_barThickness;
        info.height = SInt16(std::max(frame.height - m_vertTopIndent - m_vertBottomIndent, 0));
        info.bindings = {false, true, true, true};
        info.left = pos.h + frame.width - m_barThickness;
        info.top = pos.v + m_vertTopIndent;
        m_vertBar = new LScrollBar(info, msg_ScrollerVertValue, 0, 0, 0, kind);
        m_vertBar->AddListener(this);
    }
}

void LScrollerView::FinishCreateSelf()
{
    // An id that finds no pane, or a pane that is no view, installs nil and leaves the bars empty.
    if (!m_scrollingView && m_scrollingViewID != PaneIDT_Undefined)
        InstallView(dynamic_cast<LView*>(FindPaneByID(m_scrollingViewID)));
}

LView* LScrollerView::GetScrollingView() const
{
    return m_scrollingView && GetSubPanes().ContainsItem(m_scrollingView) ? m_scrollingView : nullptr;
}

void LScrollerView::InstallView(LView* inScrollingView)
{
    // Nil only detaches: the earlier view stays a sub-pane, and the bars drop to 0.
    m_scrollingView = inScrollingView;
    if (inScrollingView && inScrollingView->GetSuperView() != this)
        inScrollingView->PutInside(this);
    AdjustScrollBars();
}

void LScrollerView::RemoveSubPane(LPane* inSub)
{
    if (inSub == m_scrollingView)
        m_scrollingView = nullptr;
    if (inSub == m_horizBar)
        m_horizBar = nullptr;
    if (inSub == m_vertBar)
        m_vertBar = nullptr;
    LView::RemoveSubPane(inSub);
}

void LScrollerView::ForgetGonePanes()
{
    // Only the pointers are compared, so a pane already deleted is not touched.
    const TArray<LPane*>& subs = GetSubPanes();
    if (m_scrollingView && !subs.ContainsItem(m_scrollingView))
        m_scrollingView = nullptr;
    if (m_horizBar && !subs.ContainsItem(m_horizBar))
        m_horizBar = nullptr;
    if (m_vertBar && !subs.ContainsItem(m_vertBar))
        m_vertBar = nullptr;
}

void LScrollerView::AdjustScrollBars()
{
    ForgetGonePanes();
    SDimension32 image{0, 0};
    SDimension16 frame{0, 0};
    SPoint32 pos{0, 0};
    if (m_scrollingView) {
        m_scrollingView->GetImageSize(image);
        m_scrollingView->GetFrameSize(frame);
        m_scrollingView->GetScrollPosition(pos);
    }
    // Setting a bar below can broadcast its value message back here, which would scroll the view
    // halfway through the adjustment.
    StValueChanger<bool> adjusting(m_adjusting, true);
    auto adjust = [](LScrollBar* bar, SInt32 imageLen, SInt32 frameLen, SInt32 position) {
        if (!bar)
            return;
        // An image of 500 in a frame of 200 gives a maximum of 300, so a position of 350 shows as
        // 300; an image smaller than its frame gives 0.
        const SInt32 maximum = std::max<SInt32>(imageLen - frameLen, 0);
        const SInt32 value = std::clamp<SInt32>(position, 0, maximum);
        // DrawSelf comes through here, so without this return the Refresh below would ask for
        // another drawing after each one.
        if (bar->GetMaxValue() == maximum && bar->GetValue() == value)
            return;
        // The maximum goes first so that a larger value fits the range when it is set.
        if (bar->GetMaxValue() != maximum)
            bar->SetMaxValue(maximum);
        if (bar->GetValue() != value)
            bar->SetValue(value);
        // Changed while a drawing may be under way: drawn again at the next update.
        bar->Refresh();
    };
    adjust(m_horizBar, image.width, frame.width, pos.h);
    adjust(m_vertBar, image.height, frame.height, pos.v);
}

void LScrollerView::ScrollToBarValue(LScrollBar* inBar, SInt32 inValue)
{
    ForgetGonePanes();
    if (!m_scrollingView || !inBar)
        return;
    SPoint32 pos;
    m_scrollingView->GetScrollPosition(pos);
    const SInt32 value = std::clamp<SInt32>(inValue, 0, inBar->GetMaxValue());
    if (inBar == m_horizBar && value != pos.h)
        m_scrollingView->ScrollImageTo(value, pos.v, true);
    else if (inBar == m_vertBar && value != pos.v)
        m_scrollingView->ScrollImageTo(pos.h, value, true);
    // Brings the bar back to where the view really ended up, which may differ from the value asked
    // for.
    AdjustScrollBars();
}

void LScrollerView::ScrollByPart(LScrollBar* inBar, SInt16 inPart)
{
    ForgetGonePanes();
    if (!m_scrollingView || !inBar)
        return;
    SPoint32 unit;
    m_scrollingView->GetScrollUnit(unit);
    SDimension16 frame;
    m_scrollingView->GetFrameSize(frame);
    const bool horizontal = inBar == m_horizBar;
    // A unit of 0 still moves by 1. With a unit of 16 and a frame of 200, a page is 184, which
    // keeps one unit in sight.
    const SInt32 step = std::max<SInt32>(horizontal ? unit.h : unit.v, 1);
    const SInt32 page = std::max<SInt32>((horizontal ? frame.width : frame.height) - step, 1);
    SInt32 delta = 0;
    switch (inPart) {
    case kControlUpButtonPart: delta = -step; break;
    case kControlDownButtonPart: delta = step; break;
    case kControlPageUpPart: delta = -page; break;
    case kControlPageDownPart: delta = page; break;
    default: return;
    }
    if (horizontal)
        m_scrollingView->ScrollPinnedImageBy(delta, 0, true);
    else
        m_scrollingView->ScrollPinnedImageBy(0, delta, true);
    AdjustScrollBars();
}

void LScrollerView::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (m_adjusting || !ioParam)
        return;
    switch (inMessage) {
    case msg_ScrollAction: {
        auto* message = static_cast<SScrollMessage*>(ioParam);
        // ScrollByPart treats any bar but the horizontal one as vertical, so a foreign bar has to
        // be turned away here.
        if (message->scrollBar == m_horizBar || message->scrollBar == m_vertBar)
            ScrollByPart(message->scrollBar, message->hotSpot);
        break;
    }
    case msg_ScrollerHorizValue:
        ScrollToBarValue(m_horizBar, *static_cast<SInt32*>(ioParam));
        break;
    case msg_ScrollerVertValue:
        ScrollToBarValue(m_vertBar, *static_cast<SInt32*>(ioParam));
        break;
    default:
        break;
    }
}

void LScrollerView::DrawSelf()
{
    // Catches changes to the scrolling view's size or position that nobody reported to the
    // scroller.
    AdjustScrollBars();
}
