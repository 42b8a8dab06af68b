// A slider: dragging the thumb sets the value as it goes (each change broadcast); holding the
// mouse in the track moves the value a tenth of the range toward the press, repeating.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LSlider : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'slid';
    static constexpr ClassIDT imp_class_ID = 'isld';

    // The control's data, then the implementation's.
    explicit LSlider(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LSlider(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
            SInt32 inMaxValue, SInt16 inKind = kControlSliderProc, ClassIDT inImpID = imp_class_ID);

    void DoTrackAction(SInt16 inHotSpot, SInt32 inValue) override;
    // The value changed while tracking; nothing more to do at the end.
    void HotSpotResult(SInt16 inHotSpot) override;
};
