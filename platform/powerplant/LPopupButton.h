// A pop-up button: a click pops its menu up (the choice a test scripts) and the chosen item
// becomes the value, broadcast when it changed.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LMenuController.h"
#include "platform/ui/Controls.h"

class LPopupButton : public LControlPane, public LMenuController {
public:
    static constexpr ClassIDT class_ID = 'popb';
    static constexpr ClassIDT imp_class_ID = 'ipop';

    LPopupButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, ResIDT inMenuID, ConstStringPtr inTitle = nullptr,
                 SInt32 inInitialItem = 1, ResIDT inTextTraitsID = 0, SInt16 inKind = kControlPopupButtonProc,
                 ClassIDT inImpID = imp_class_ID);
    // The control's data (its value, within the range given, is the first item shown; the range
    // then becomes the menu's items), the implementation's, then the menu id (16-bit).
    explicit LPopupButton(LStream* inStream, ClassIDT inImpID = imp_class_ID);
    ~LPopupButton() override;

    // The choice was made while tracking.
    void HotSpotResult(SInt16 inHotSpot) override;

protected:
    void MenuChanged() override;
};
