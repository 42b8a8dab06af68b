// The driver's tab control: a class-library tab control whose implementation draws everything
// itself, a strip of tab buttons and a panel below them (or beside them, for a vertical
// control), in the colours of the layout or the caller. The control's value is the 1-based index
// of the selected tab and its maximum the number of tabs.
#pragma once

#include "platform/powerplant/LGAControlImp.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LTabsControl.h"

class CLVTabsButton;
class CLVTabsButtonView;

class CLVTabsControl : public LTabsControl {
public:
    static constexpr ClassIDT class_ID = 'lvTb';

    // The tab control's data, then the options, the three colours and the title margin.
    CLVTabsControl(LStream* inStream, ClassIDT inImpID = 'isTb');
    CLVTabsControl(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, MessageT inValueMessage,
                   SInt16 inControlKind, ResIDT inTextTraitsID, SInt16 inInitialValue, UInt32 inOptions,
                   const RGBColor& inPanel, const RGBColor& inTab, const RGBColor& inContent, UInt32 inTitleMargin,
                   ClassIDT inImpID = 'isTb');
};

class CLVTabsControlImp : public LGAControlImp, public LListener {
public:
    static constexpr ClassIDT class_ID = 'isTb';

    enum : UInt32 {
        option_Vertical = 1u << 0,      // tabs down the right side
        option_NoBottomShadow = 1u << 1,
    };
    static constexpr SInt16 kLargeTabKind = 128;

    explicit CLVTabsControlImp(LStream* inStream = nullptr);
    ~CLVTabsControlImp() override;

    void Init(LControlPane* inControlPane, LStream* inStream) override;
    void Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr inTitle = nullptr,
              ResIDT inTextTraitsID = 0, SInt32 inRefCon = 0) override;

    void SetValue(SInt32 inValue) override;
    void PostSetValue() override;
    void SetMaxValue(SInt32 inMaxValue) override;
    SInt16 FindHotSpot(Point) const override { return 0; }  // the tabs track themselves
    void DrawSelf() override;
    void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr) override;
    void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                    Size* outDataSize) const override;
    void SetTextTraitsID(ResIDT inTextTraitsID) override { mTextTraitsID = inTextTraitsID; }
    ResIDT GetTextTraitsID() const override { return mTextTraitsID; }
    Boolean ApplyForeAndBackColors() const override;
    Boolean GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;

    const TArray<LPane*>* GetTabButtons() const;
    SInt32 GetNextIndex() { return ++mIndexCounter; }
    SInt32 GetCurrentIndex() const { return mIndexCounter; }
    SInt32 GetCurrentTabIndex() const;
    SInt32 GetTabIndex(ConstStr255Param inTitle) const;
    CLVTabsButton* GetTabButtonByIndex(SInt32 inIndex) const;
    CLVTabsButton* GetSelectedTabButton() const { return mSelectedTab; }
    SInt16 CalcTabButtonWidth(ConstStr255Param inTitle, Boolean inHasIcon) const;
    void CalcLocalTabPanelRect(Rect& outRect) const;
    void CalcTabButtonClipping(Rect& outRect) const;
    CLVTabsButtonView* GetTabButtonView() const { return mTabButtonView; }
    bool WantsLargeTab() const { return mWantsLargeTab; }
    bool IsVertical() const { return (mOptions & option_Vertical) != 0; }

    void SetSelectedTabButton(CLVTabsButton* inTab, Boolean inUpdate, Boolean inQuiet);
    void SetSelectedTabButtonByIndex(SInt32 inIndex, Boolean inQuiet);
    void ToggleTabButtonState(CLVTabsButton* inTab, Boolean inSelected, Boolean inQuiet);
    void ClearIndexCounter() { mIndexCounter = 0; }
    CLVTabsButton* AddTabButton(ConstStr255Param inTitle, SInt16 inIconID, Boolean inSelected);
    void InsertTabButtonAt(ConstStr255Param inTitle, SInt16 inIconID, SInt32 inIndex);
    void RemoveTabButtonAt(SInt32 inIndex);
    CLVTabsButton* CreateTabButton(ConstStr255Param inTitle, SInt16 inIconID, PaneIDT inID, SDimension16 inSize,
                                   SPoint32 inLocation, Boolean inSelected);
    SInt16 GetTabButtonCount() const;
    SInt32 GetLastTabButtonLocation() const;
    void DeleteAllTabButtons();
    void LoadTabTitlesFromTabList(ResIDT inResID, SInt16 inSelectIndex);
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void ReadDataFromStream(LStream* inStream);
    void InitializeTab(UInt32 inOptions, const RGBColor& inPanel, const RGBColor& inTab, const RGBColor& inContent,
                       UInt32 inTitleMargin);
    void DrawColorTabPanel(const RGBColor& inColor, SInt16 inMode);
    void DrawNorthTabPanel(const RGBColor& inColor, SInt16 inMode);
    void DrawEastTabPanel(const RGBColor& inColor, SInt16 inMode);
    void BuildTabButtonView();
    CLVTabsButton* FindTabButtonByTitle(ConstStr255Param inTitle) const;
    bool FindTabTitleByIndex(Str255 outTitle, SInt32 inIndex) const;
    void GetTabButtonID(PaneIDT& outID);
    void RebuildButtonIdentifiers();

    // The identifier of tab number n: 't', 'b' and the digits of n, padded with spaces.
    static PaneIDT TabButtonIDFor(SInt32 inNumber);

private:
    SInt16 TabLength(CLVTabsButton* inTab) const;
    void MoveTabsAfter(SInt32 inIndex, SInt32 inDelta, Boolean inRefresh);
    // The view that holds the control's sub-pane and the strip.
    LView* ControlView() const;

    bool mWantsLargeTab = false;
    CLVTabsButton* mSelectedTab = nullptr;
    ResIDT mTextTraitsID = 0;
    CLVTabsButtonView* mTabButtonView = nullptr;
    SInt32 mTabListID = 0;
    SInt32 mIndexCounter = 0;
    UInt32 mOptions = 0;
    RGBColor mPanelColor{0xDDDD, 0xDDDD, 0xDDDD};
    RGBColor mTabColor{0xCCCC, 0xCCCC, 0xCCCC};
    RGBColor mContentColor{0xEEEE, 0xEEEE, 0xEEEE};
    UInt32 mTitleMargin = 0;
};
