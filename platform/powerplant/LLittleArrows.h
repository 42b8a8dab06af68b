// Little arrows: the upper arrow adds one to the value, the lower one takes one away, at the
// press and again while the arrow is held (after a delay, then at the repeat rate). Each change
// is broadcast.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LLittleArrows : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'larr';
    static constexpr ClassIDT imp_class_ID = 'ilar';

    // The control's data, then the implementation's.
    explicit LLittleArrows(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LLittleArrows(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                  SInt32 inMaxValue, ClassIDT inImpID = imp_class_ID);

    void DoTrackAction(SInt16 inHotSpot, SInt32 inValue) override;
    void HotSpotResult(SInt16 inHotSpot) override;
};
