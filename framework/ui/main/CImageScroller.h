// The scroller of the preview view: its scroll bars show only while the view is zoomed, and a
// bar too short to use gives way to a pair of small arrow buttons.
#pragma once

#include "platform/powerplant/LPane.h"
#include "platform/powerplant/LScrollerView.h"

class CScrollButton;
class LScrollBar;

class CImageScroller : public LScrollerView {
public:
    static constexpr ClassIDT class_ID = 'ImgS';
    static constexpr SInt16 kBarWidth = 15;
    // Bars shorter than this give way to the buttons.
    static constexpr SInt16 kShortestBar = 54;

    // The scroller's own stream (no data of its own).
    explicit CImageScroller(LStream* inStream);
    ~CImageScroller() override;

    void ShowScrollBars();
    void HideScrollBars();
    void CheckScrollBars();
    bool AreScrollBarsShown() const { return mScrollBarsShown; }

    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;

protected:
    void DrawSelf() override;

    bool mScrollBarsShown = true;
    CScrollButton* mVerticalButton = nullptr;
    CScrollButton* mHorizontalButton = nullptr;
};

// The two small arrows that stand in for a short scroll bar.
class CScrollButton : public LPane {
public:
    static CScrollButton* CreateScrollButton(unsigned char inVertical, LScrollBar* inBar);
    static void CalcButtonRect(const Rect& inFrame, Rect& outFirst, Rect& outSecond, bool inVertical);
    static void CalcArrowRect(const Rect& inButton, Rect& outArrow);

protected:
    CScrollButton(const SPaneInfo& inPaneInfo, LScrollBar* inBar, unsigned char inVertical);
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void DrawSelf() override;

    LScrollBar* mScrollBar = nullptr;
    UInt8 mVertical = 0;
    SInt32 mPressedPart = 0;
};
