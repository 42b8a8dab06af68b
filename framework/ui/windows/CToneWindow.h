// The base of the six floating tone windows. A window holds the user's tone settings in its own
// fields, which the tone section reads whenever it rebuilds the tone curves; it binds the window
// to the tone section and the main window, handles the controls every tone window has (channel
// menu, reset, close, the control that shows or hides the lower part), keeps the flag with
// which the main window shows it again after hiding it, and closes only by hiding until the
// user interface itself closes.
#pragma once

#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "platform/powerplant/LListener.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CAdvTone;
class CGammaView;
class CLumivastUI;

class CToneWindow : public CLVWindow, public LListener {
public:
    // Pane ids every tone window may have.
    static constexpr PaneIDT kChannelPopup = 'Chnl';
    static constexpr PaneIDT kResetButton = 'Rset';
    static constexpr PaneIDT kCloseButton = 'Clse';
    static constexpr PaneIDT kExpandControl = 'vExp';
    static constexpr PaneIDT kExpandedPart = 'vISt';
    static constexpr PaneIDT kBelowExpanded = 'mItm';
    static constexpr PaneIDT kColorPart = 'vCol';
    static constexpr PaneIDT kGrayPart = 'vGra';
    // Channel menus and the expand control's icons.
    static constexpr ResIDT MENU_ColorToneChannel = 16005;
    static constexpr ResIDT MENU_GrayToneChannel = 5000;
    static constexpr SInt32 kExpandedIcon = 30100;
    static constexpr SInt32 kCollapsedIcon = 30200;
    // The expand control's user constant, and the modes of OnExpandView (-1 toggles).
    static constexpr SInt32 Button_Off = 0;
    static constexpr SInt32 Button_On = 1;
    static constexpr SInt32 kToggle = -1;
    // The help tags' texts, and the alert of a value out of range.
    static constexpr SInt16 kHelpTagStrings = 16104;
    static constexpr SInt16 kValueRangeAlert = -20011;
    // Channels: master (or grey), red, green, blue; the channel menu shows channel + 1.
    static constexpr SInt16 kChannels = 4;
    static constexpr SInt16 kMaster = 0;

    // A row of a window's table of icons.
    struct SIconRow {
        PaneIDT pane;
        SInt32 icon;
    };

    explicit CToneWindow(LStream* inStream);
    ~CToneWindow() override;

    // In slot order.
    virtual void Initialize(CAdvTone* inAdvTone, CLumivastUI* inMainUI);
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    virtual void ChangeToneMode(bool inColor);
    virtual void InitializeSelf() {}
    virtual void RecomputeCurve() {}
    virtual void OnExpandView(SInt32 inMode);
    virtual void OnChannel(SInt32 inValue) { (void)inValue; }
    virtual void OnReset() {}
    virtual void OnClose();

    void SetLatentVisible(bool inVisible) { mLatentVisible = inVisible; }
    bool GetLatentVisible() const { return mLatentVisible; }
    void ExpandView(bool inExpand);
    bool IsViewExpanded() const;

    // The channel the controls show; read by the tone section.
    SInt16 GetCurrentChannel() const { return mCurrent; }
    CAdvTone* GetAdvTone() const { return mAdvTone; }
    CLumivastUI* GetMainUI() const { return mMainUI; }

    void ClickInGoAway(const EventRecord& inMacEvent) override;
    void AttemptClose() override;

protected:
    void ShowSelf() override;
    void HideSelf() override;

    // The icons of the window's icon panes and buttons, set once when it is made.
    template <size_t N> void SetIcons(const SIconRow (&inTable)[N])
    {
        for (const SIconRow& row : inTable)
            UIcons::SetIcon(this, row.pane, row.icon);
    }

    // The channel a popup value or a record names, when it is one (0 to 3).
    static bool IsChannel(SInt32 inChannel) { return inChannel >= kMaster && inChannel < kChannels; }

    // The colour channels other than the current one silently, then the current one with
    // notification; only the master while it is current.
    static void RecomputeChannels(SInt16 inCurrent, const std::function<void(SInt16 channel, bool notify)>& inRebuild);
    // Every channel back to its default, blue down to master, the master notifying; the
    // channel menu on the master without a broadcast; OnChannel(1); the window drawn at once.
    void ResetChannels(const std::function<void(SInt16 channel, bool notify)>& inReset);
    // The channel menu set to the channel (its broadcast then runs the channel change).
    void ShowChannel(SInt16 inChannel);
    // The channel of a channel menu value made current and the curve view's active one; false
    // when the value names no channel.
    bool SelectChannel(SInt32 inMenuValue, CGammaView* inCurves);
    // A record's channel made current when the sender asks for it and it is one.
    bool TakeRecordChannel(SInt32 inChannel, bool inTake);
    // A channel's curve into the curve view; with notify, drawn and the tone section asked to
    // recompute.
    void ShowCurve(CGammaView* inCurves, SInt16 inChannel, const UInt8* inCurve, bool inNotify);
    // The numbered messages every tone window takes alike (the tone mode, hiding); true when it
    // was one of them.
    bool HandleCommonToneMessage(int32_t inMessage, uintptr_t inParam1);

    CLumivastUI* mMainUI = nullptr;
    CAdvTone* mAdvTone = nullptr;
    bool mLatentVisible = false;
    SInt16 mCurrent = kMaster;
};

class CBriContWindow;
class CGammaWindow;
class CHistWindow;
class CToneCurveWindow;
class CAfterHistWindow;
class CHalftoneWindow;
