// A radio button: a completed click turns it on. Turning on is broadcast twice: the value
// message, and msg_ControlClicked with the button, which a radio group answers by turning the
// others off.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LRadioButton : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'rdbt';
    static constexpr ClassIDT imp_class_ID = 'irdb';

    // The control's data, then the implementation's.
    explicit LRadioButton(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LRadioButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, ConstStringPtr inTitle,
                 ResIDT inTextTraitsID = 0, ClassIDT inImpID = imp_class_ID, SInt16 inKind = kControlRadioButtonProc);

    void SetValue(SInt32 inValue) override;
    void HotSpotResult(SInt16 inHotSpot) override;
};
