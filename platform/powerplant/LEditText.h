// An edit field: a control pane over the Control Manager's edit text control, a commander that
// takes keys while it is the target, and an idler that blinks the caret meanwhile. Keys go
// through the key filter (printing characters when none is set): input is typed within the
// maximum length, editing keys edit, rejected keys are dropped, and keys it has no use for
// (Return, Tab, Command keys) go up the commander chain. Every change the user makes is
// broadcast with the value message and a pointer to the field.
#pragma once

#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/ui/Controls.h"

class LEditText : public LControlPane, public LCommander, public LPeriodical {
public:
    static constexpr ClassIDT class_ID = 'etxt';
    static constexpr ClassIDT imp_class_ID = 'ietx';

    LEditText(const SPaneInfo& inPaneInfo, LCommander* inSuper, ConstStringPtr inInitialText,
              ResIDT inTextTraitsID = 0, MessageT inValueMessage = msg_Nothing, SInt16 inMaxChars = 255,
              TEKeyFilterFunc inKeyFilter = nullptr, Boolean inPassword = false, ClassIDT inImpID = imp_class_ID);
    // The control's data (its value message is the field's), the implementation's (the kind,
    // 272 or 274 for a password, the text traits and the initial text), then the maximum length
    // (16-bit) and the key filter's number (a byte). Its super commander is the default one.
    explicit LEditText(LStream* inStream, ClassIDT inImpID = imp_class_ID);
    ~LEditText() override;

    virtual void SetText(const char* inText, Size inLength);
    // Copies at most inBufferLength bytes; outLength is the whole length.
    virtual void GetText(char* outBuffer, Size inBufferLength, Size* outLength) const;
    // The text read as a number (0 when it is none), and a number set as the text.
    SInt32 GetValue() const override;
    void SetValue(SInt32 inValue) override;
    virtual void SelectAll();
    virtual void SetSelection(SInt16 inStart, SInt16 inEnd);
    TEHandle GetMacTEH() const;
    void SetKeyFilter(TEKeyFilterFunc inKeyFilter) { mKeyFilter = inKeyFilter; }
    TEKeyFilterFunc GetKeyFilter() const { return mKeyFilter; }
    SInt16 GetMaxChars() const { return mMaxChars; }
    void SetMaxChars(SInt16 inMaxChars) { mMaxChars = inMaxChars; }

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // Cut, copy, paste, clear and select all; answers msg_TabSelect with whether it can take
    // the target (visible and enabled).
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    void SpendTime(const EventRecord& inMacEvent) override;
    void HotSpotResult(SInt16 inHotSpot) override;

protected:
    // The user changed the text: the value message goes out with the field.
    virtual void UserChangedText();
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void BeTarget() override;
    void DontBeTarget() override;
    void HideSelf() override;
    void DisableSelf() override;

    TEKeyFilterFunc mKeyFilter = nullptr;
    SInt16 mMaxChars = 255;

private:
    // Hands a key to the Control Manager's field.
    void TypeKey(UInt16 inCharCode, UInt16 inKeyCode, EventModifiers inModifiers);
    Boolean WouldExceedMax() const;
};
