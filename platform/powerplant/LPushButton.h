// A push button: a completed click broadcasts the value message. A default button is drawn
// with the default ring.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LPushButton : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'push';
    static constexpr ClassIDT imp_class_ID = 'ipbt';

    // The control's data, the implementation's, then whether it is the default button (a byte).
    explicit LPushButton(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LPushButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, ConstStringPtr inTitle,
                SInt16 inKind = kControlPushButtonProc, ResIDT inTextTraitsID = 0, ClassIDT inImpID = imp_class_ID);

    virtual void SetDefaultButton(Boolean inDefault);
    Boolean IsDefaultButton() const { return mIsDefault; }

private:
    Boolean mIsDefault = false;
};
