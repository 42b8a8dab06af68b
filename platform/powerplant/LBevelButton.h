// A bevel button: a graphic (icon, icon suite, picture) and a title on a bevelled face. It
// behaves as a push button (broadcasts each click), a toggle (each click flips the value) or a
// sticky button (a click turns it on; code turns it off). With a pop-up menu a click pops the
// menu up instead and the choice is broadcast with the value message (a pointer to the item).
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LBevelButton : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'bbut';
    static constexpr ClassIDT imp_class_ID = 'ibbt';

    // inMenuID 0: no menu. A menu found by id in the menu list is shared; one read from a
    // 'MENU' resource is the button's own.
    LBevelButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt16 inBevelProc, SInt16 inBehavior,
                 const ControlButtonContentInfo& inContent, ResIDT inMenuID = 0, ResIDT inTextTraitsID = 0,
                 ConstStringPtr inTitle = nullptr, SInt32 inInitialValue = 0,
                 SInt16 inGraphicAlignment = kControlBevelButtonAlignCenter, ClassIDT inImpID = imp_class_ID);
    // The control's data, the implementation's (the kind is the bevel procID), then the
    // behaviour, content type, content resource id, menu id and graphic alignment (16-bit each).
    explicit LBevelButton(LStream* inStream, ClassIDT inImpID = imp_class_ID);
    ~LBevelButton() override;

    SInt16 GetBehavior() const { return mBehavior; }
    MenuRef GetMacMenuH() const { return mMenu; }
    SInt16 GetCurrentMenuItem() const;
    virtual void SetCurrentMenuItem(SInt16 inItem);
    virtual void SetContentInfo(const ControlButtonContentInfo& inContent);
    virtual void GetContentInfo(ControlButtonContentInfo& outContent) const;

    void HotSpotResult(SInt16 inHotSpot) override;

private:
    void SetUp(const ControlButtonContentInfo& inContent, ResIDT inMenuID, SInt16 inGraphicAlignment);

    SInt16 mBehavior = kControlBehaviorPushbutton;
    MenuRef mMenu = nullptr;
    Boolean mOwnsMenu = false;
};
