// The driver's number fields: an edit field that applies nothing the user types until the value
// is confirmed (Return, Enter, Tab, a click elsewhere, or code asking for it). Confirmation
// optionally tidies the text (leading zeros go), selects it and broadcasts 'CoDc' with an
// SConfParam in which a listener may reject the value; a rejected value keeps the focus and
// swallows the key or click that led to it.
#pragma once

#include "platform/powerplant/LEditText.h"

#include <vector>

class CLVEditText;

// Broadcast with 'CoDc'.
struct SConfParam {
    CLVEditText* field;
    bool reject;   // a listener sets it to refuse the value
    bool fromKey;  // the user confirmed (a key or a click elsewhere), not code
};

constexpr MessageT msg_ConfirmValue = 'CoDc';
constexpr MessageT msg_BecameTarget = 'BTgt';

class CLVEditText : public LEditText {
public:
    static constexpr ClassIDT class_ID = 'LVet';

    enum : UInt32 {
        flag_Tidy = 1u << 0,        // strip leading zeros on confirmation
        flag_AllowEmpty = 1u << 1,  // with tidy: an empty field stays empty
    };

    // The edit field's data, then the flags (32-bit).
    explicit CLVEditText(LStream* inStream, ClassIDT inImpID = imp_class_ID);
    ~CLVEditText() override;

    // Tidies and selects the text and broadcasts 'CoDc'; answers whether a listener rejected it.
    bool Confirm(bool inFromKey);
    bool IsDirty() const { return mDirty; }
    UInt32 GetFlags() const { return mFlags; }

    // The live field whose text-edit record this is; null when none.
    static CLVEditText* FetchEditTextObject(TEHandle inMacTEH);

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

protected:
    void DrawSelf() override;
    void UserChangedText() override;
    void BeTarget() override;
    void DontBeTarget() override;

private:
    void TidyText();
    bool InSuspendedWindow() const;

    bool mDirty = false;
    UInt32 mFlags = 0;

    static std::vector<CLVEditText*> sEditTextList;
};
