// An icon control: shows an icon suite (by resource id) or an icon reference given later with
// the 'cont' data tag. The tracking kinds broadcast the value message on a completed click.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LIconControl : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'icnp';
    static constexpr ClassIDT imp_class_ID = 'iicn';

    // The control's data, the implementation's, then the icon id (16-bit).
    explicit LIconControl(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    // With an icon suite kind, inIconID names the suite; other kinds take their content later.
    LIconControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt16 inControlKind, ResIDT inIconID,
                 ClassIDT inImpID = imp_class_ID);

    virtual void SetIconAlignment(SInt16 inAlignment);

private:
    void SetIconSuiteID(SInt16 inControlKind, ResIDT inIconID);
};
