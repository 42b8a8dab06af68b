// A view with scroll bars (LScrollBar) along its right and bottom edges that scroll another
// view inside it, the scrolling view: the arrows by that view's scroll unit, the page parts by
// its frame less one unit, the thumb to where it is dragged. The bars follow the scrolling
// view's image size and position when the scroller is drawn or AdjustScrollBars is called.
#pragma once

#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LView.h"

class LScrollBar;

// The value messages of the scroller's own bars.
constexpr MessageT msg_ScrollerHorizValue = 'sclH';
constexpr MessageT msg_ScrollerVertValue = 'sclV';

class LScrollerView : public LView, public LListener {
public:
    static constexpr ClassIDT class_ID = 'sclv';

    // An indent below 0 leaves that bar out. A thickness of 0 is the theme's (16).
    LScrollerView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, SInt16 inHorizBarLeftIndent,
                  SInt16 inHorizBarRightIndent, SInt16 inVertBarTopIndent, SInt16 inVertBarBottomIndent,
                  SInt16 inBarThickness = 0, LView* inScrollingView = nullptr, Boolean inLiveScrolling = true);
    // After the view's data: the horizontal bar's left and right indents, the vertical bar's
    // top and bottom indents (16-bit each), the scrolling view's pane id (32-bit, looked up
    // once everything inside is made) and live scrolling (a byte).
    explicit LScrollerView(LStream* inStream);
    ~LScrollerView() override;

    // The view the bars scroll (put inside this one when it is not); nil detaches it.
    virtual void InstallView(LView* inScrollingView);
    LView* GetScrollingView() const;
    LScrollBar* GetHorizontalBar() const { return m_horizBar; }
    LScrollBar* GetVerticalBar() const { return m_vertBar; }
    Boolean GetLiveScrolling() const { return m_liveScrolling; }

    // Each bar's maximum is the image less the frame on its axis, its value the position.
    virtual void AdjustScrollBars();
    // An arrow or page part held on a bar (its Control Manager part code).
    virtual void ScrollByPart(LScrollBar* inBar, SInt16 inPart);
    // The view's position on the bar's axis becomes the value.
    virtual void ScrollToBarValue(LScrollBar* inBar, SInt32 inValue);

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void RemoveSubPane(LPane* inSub) override;

protected:
    void FinishCreateSelf() override;
    void DrawSelf() override;

private:
    void MakeBars();
    // Forgets the scrolling view and bars that are no longer inside (deleted or moved away).
    void ForgetGonePanes();

    SInt16 m_horizLeftIndent;
    SInt16 m_horizRightIndent;
    SInt16 m_vertTopIndent;
    SInt16 m_vertBottomIndent;
    SInt16 m_barThickness;
    PaneIDT m_scrollingViewID = PaneIDT_Undefined;
    Boolean m_liveScrolling;
    LView* m_scrollingView = nullptr;
    LScrollBar* m_horizBar = nullptr;
    LScrollBar* m_vertBar = nullptr;
    bool m_adjusting = false;
};
