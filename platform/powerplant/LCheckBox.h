// A check box: values 0 (off), 1 (on) and 2 (mixed); a completed click turns it on, or off
// when it was on, and the change is broadcast.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LCheckBox : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'cbox';
    static constexpr ClassIDT imp_class_ID = 'icbx';

    // The control's data, then the implementation's.
    explicit LCheckBox(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LCheckBox(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, ConstStringPtr inTitle,
              ResIDT inTextTraitsID = 0, ClassIDT inImpID = imp_class_ID, SInt16 inKind = kControlCheckBoxProc);

    void HotSpotResult(SInt16 inHotSpot) override;
};
