// Help tags for a driver window: a static table maps pane ids to 'STR#' strings, and an
// attachment on the top commander (the source controller) watches every event of the windows
// and its idle null events. A tag shows one second after the mouse comes to rest on a described
// pane (or a pane inside a described view) and goes when the mouse leaves, a click or
// activation comes, the pane is disabled or no tagged driver window is active.
#pragma once

#include "platform/powerplant/LAttachment.h"

#include <cstdint>
#include <vector>

class LPane;
class LWindow;

struct SBalloonTip {
    int32_t paneID;
    SInt16 strID;     // 'STR#' resource
    SInt16 strIndex;  // from 1
};
static_assert(sizeof(SBalloonTip) == 8);

// A window that changes its tips' texts with its state.
class CBalloonHandler {
public:
    virtual ~CBalloonHandler() = default;
    // Before a tag shows, with {pane id, 0, 0}: true shows the table's string; false shows the
    // string the record was given instead.
    virtual bool GetBalloonStrByPaneID(SBalloonTip* ioTip, LPane* inPane);
    // While a tag shows, with the string on screen: false shows the tag again after the delay.
    virtual bool GetBalloonConfirmStrByPaneID(SBalloonTip* inTip);
    // For the window's own use; the attachment never asks.
    virtual bool GetIgnoreBalloonByPaneID(long inPaneID);
};

class CBalloon : public LAttachment {
public:
    static constexpr UInt32 kDelayTicks = 60;

    CBalloon(LWindow* inWindow, const SBalloonTip* inTips, short inCount, CBalloonHandler* inHandler);
    ~CBalloon() override;

    int32_t ShownPaneID() const { return mShownPaneID; }

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    const SBalloonTip* FindTip(LPane* inHit, LPane*& outTipPane) const;
    bool ShouldShow(const SBalloonTip& inTip);
    void Show(const SBalloonTip& inTip, LPane* inTipPane);
    void Forget();

    LWindow* mWindow;
    std::vector<SBalloonTip> mTips;
    int32_t mShownPaneID = -1;
    SInt16 mShownStrID = 0;
    SInt16 mShownStrIndex = 0;
    bool mTipFound = false;
    bool mWaiting = false;
    int32_t mPendingPaneID = 0;
    UInt32 mWaitStart = 0;
    CBalloonHandler* mHandler;
};

// Makes the window's tags and hands them to the top commander, which owns them.
CBalloon* SetBalloonHelp(LWindow* inWindow, const SBalloonTip* inTips, short inCount, CBalloonHandler* inHandler);
// Takes them off the top commander and deletes them; null does nothing.
void CloseBalloonHelp(CBalloon* inBalloon);
