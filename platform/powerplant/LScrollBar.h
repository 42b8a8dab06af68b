// A scroll bar. Holding an arrow or the track broadcasts msg_ScrollAction with the bar, the
// part and the value, repeating while held; whoever listens (a scroller) scrolls and sets the
// value. Dragging the thumb sets the value as it goes, each change broadcast with the value
// message.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

constexpr MessageT msg_ScrollAction = 205;

class LScrollBar;

struct SScrollMessage {
    LScrollBar* scrollBar;
    SInt16 hotSpot;
    SInt32 value;
};

class LScrollBar : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'sbar';
    static constexpr ClassIDT imp_class_ID = 'isbr';

    // The control's data, then the implementation's.
    explicit LScrollBar(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LScrollBar(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
               SInt32 inMaxValue, SInt16 inKind = kControlScrollBarLiveProc, ClassIDT inImpID = imp_class_ID);

    void DoTrackAction(SInt16 inHotSpot, SInt32 inValue) override;
    void HotSpotResult(SInt16 inHotSpot) override;
};
