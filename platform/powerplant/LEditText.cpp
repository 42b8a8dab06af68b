/*
 * Makes a text field that is both a control and a commander. Text, selection and the TextEdit
 * handle are reached through data tags, so the field keeps no text itself. Keys pass through a
 * filter, whose status decides whether they are typed, used for editing, swallowed or sent up the
 * commander chain. User edits by key, cut, clear or paste end in UserChangedText, which broadcasts
 * the value message. Idling runs from BeTarget to DontBeTarget, and hiding or disabling the field
 * gives the target away.
 */
#include "platform/powerplant/LEditText.h"

#include "platform/core/TextUtils.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LStream.h"

namespace {

// Null when the implementation is of another kind; typing and keyboard focus then do nothing.
LAMControlImp* AMImp(LControlImp* inImp)
{
    return dynamic_cast<LAMControlImp*>(inImp);
}

}  // namespace

LEditText::LEditText(const SPaneInfo& inPaneInfo, LCommander* inSuper, ConstStringPtr inInitialText,
                     ResIDT inTextTraitsID, MessageT inValueMessage, SInt16 inMaxChars, TEKeyFilterFunc inKeyFilter,
                     Boolean inPassword, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, inPassword ? kControlEditTextPasswordProc : kControlEditTextProc, nullptr,
                   inTextTraitsID, inValueMessage),
      LCommander(inSuper),
      mKeyFilter(inKeyFilter),
      mMaxChars(inMaxChars)
{
    if (inInitialText)
        SetDescriptor(inInitialText);
}

LEditText::LEditText(LStream* inStream, ClassIDT inImpID)
    : LControlPane(inStream, inImpID), LCommander(LCommander::GetDefaultCommander())
{
    SInt8 filterID = keyFilter_None;
    *inStream >> mMaxChars >> filterID;
    // A limit of 0 would refuse even the first character, since an empty field gives 0 - 0 + 1 >
    // 0.
    if (mMaxChars < 1)
        mMaxChars = 1;
    mKeyFilter = UKeyFilters::SelectTEKeyFilter(filterID);
}

LEditText::~LEditText()
{
    // Idling must end before the object goes, or SpendTime could be called on a deleted field.
    StopIdling();
}

TEHandle LEditText::GetMacTEH() const
{
    // Starts as null, so an implementation that leaves the buffer alone yields null, which the
    // callers test for.
    TEHandle te = nullptr;
    GetDataTag(0, kControlEditTextTEHandleTag, sizeof te, &te);
    return te;
}

void LEditText::SetText(const char* inText, Size inLength)
{
    SetDataTag(0, kControlEditTextTextTag, inLength, const_cast<char*>(inText));
}

void LEditText::GetText(char* outBuffer, Size inBufferLength, Size* outLength) const
{
    GetDataTag(0, kControlEditTextTextTag, inBufferLength, outBuffer, outLength);
}

SInt32 LEditText::GetValue() const
{
    // The number comes from the text and not from mValue. An empty field counts as 0 without a
    // conversion.
    Str255 text;
    GetDescriptor(text);
    SInt32 value = 0;
    if (text[0])
        StringToNum(text, &value);
    return value;
}

void LEditText::SetValue(SInt32 inValue)
{
    // This replaces LControlPane::SetValue, so the number becomes text without InRange or the test
    // for an unchanged value.
    Str255 text;
    NumToString(inValue, text);
    SetDescriptor(text);
}

void LEditText::SelectAll()
{
    // 32767 is the largest SInt16, so the end lies at or past the end of any text TextEdit can
    // hold.
    SetSelection(0, 32767);
}

void LEditText::SetSelection(SInt16 inStart, SInt16 inEnd)
{
    ControlEditTextSelectionRec sel{inStart, inEnd};
    SetDataTag(0, kControlEditTextSelectionTag, sizeof sel, &sel);
}

// Keys -------------------------------------------------------------------------------------------

Boolean LEditText::WouldExceedMax() const
{
    TEHandle te = GetMacTEH();
    if (!te)
        return true;
    const TERec& r = **te;
    // The typed character replaces the selection, so selected characters do not count. With a
    // limit of 10 and 10 characters, no selection gives 11 and the key is refused; 3 selected give
    // 8 and it fits.
    return SInt32(r.teLength) - (r.selEnd - r.selStart) + 1 > mMaxChars;
}

void LEditText::TypeKey(UInt16 inCharCode, UInt16 inKeyCode, EventModifiers inModifiers)
{
    // inKeyCode is the low word of the event message, with the key code in its high byte: 0x240D
    // gives key 0x24 and character 0x0D.
    if (LAMControlImp* imp = AMImp(mControlImp))
        imp->HandleKey(SInt16(inKeyCode >> 8), SInt16(inCharCode), inModifiers);
}

Boolean LEditText::HandleKeyPress(const EventRecord& inKeyEvent)
{
    UInt16 charCode = UInt16(inKeyEvent.message & charCodeMask);
    const UInt16 keyCode = UInt16(inKeyEvent.message & 0xFFFF);
    EKeyStatus status = keyStatus_PassUp;
    // Command keys skip the filter and keep the status PassUp, so they reach the commander chain
    // and never type.
    if (!(inKeyEvent.modifiers & cmdKey)) {
        // mKeyFilter may be null; PrintingCharField then stands in.
        TEKeyFilterFunc filter = mKeyFilter ? mKeyFilter : &UKeyFilters::PrintingCharField;
        status = filter(GetMacTEH(), keyCode, charCode, EventModifiers(inKeyEvent.modifiers));
    }
    const EventModifiers mods = EventModifiers(inKeyEvent.modifiers);
    TEHandle te = GetMacTEH();
    switch (status) {
    case keyStatus_Input:
        if (WouldExceedMax())
            return true;  // a full field takes no more
        TypeKey(charCode, keyCode, mods);
        UserChangedText();
        return true;
    case keyStatus_TEDelete:
        // Backspace with no selection at the start of the text would remove nothing, so the key is
        // taken without a change message.
        if (te && ((**te).selStart != (**te).selEnd || (**te).selStart > 0)) {
            TypeKey(charCode, keyCode, mods);
            UserChangedText();
        }
        return true;
    case keyStatus_TECursor:
        TypeKey(charCode, keyCode, mods);
        return true;
    case keyStatus_ExtraEdit: {
        const UInt8 c = UInt8(charCode);
        if (!te)
            return true;
        const SInt16 length = (**te).teLength;
        // These keys move the insertion point by setting an empty selection, so no change is
        // broadcast.
        if (c == char_Home || c == char_PageUp) {
            SetSelection(0, 0);
        } else if (c == char_End || c == char_PageDown) {
            SetSelection(length, length);
        } else if (c == char_FwdDelete) {
            // Forward delete needs a selection or a character after the insertion point. At the
            // end of the text it is swallowed.
            if ((**te).selStart != (**te).selEnd || (**te).selEnd < length) {
                TypeKey(charCode, keyCode, mods);
                UserChangedText();
            }
        } else if ((**te).selStart != (**te).selEnd) {  // Clear: the selection goes
            // Backspace removes exactly the selection when there is one, so it can stand in for
            // Clear.
            TypeKey(char_Backspace, keyCode, mods);
            UserChangedText();
        }
        return true;
    }
    case keyStatus_Ignore:
    // Refused keys still count as handled, which keeps them from acting further up the chain.
    case keyStatus_Reject:
        return true;
    case keyStatus_PassUp:
    default:
        return LCommander::HandleKeyPress(inKeyEvent);
    }
}

void LEditText::UserChangedText()
{
    // The field passes itself as the parameter, so a listener can read the new text from it.
    // msg_Nothing keeps the field silent.
    if (mValueMessage != msg_Nothing)
        BroadcastMessage(mValueMessage, this);
}

// Commands -----------------------------------------------------------------------------------------

Boolean LEditText::ObeyCommand(CommandT inCommand, void* ioParam)
{
    TEHandle te = GetMacTEH();
    switch (inCommand) {
    case msg_TabSelect:
        // The result is an answer rather than a sign that work was done: true when the field can
        // be selected by tabbing.
        return IsVisible() && IsEnabled();
    case cmd_Cut:
    case cmd_Copy:
    case cmd_Clear:
    case cmd_Paste: {
        if (!te)
            return true;
        // TextEdit draws in the current port, so the focus has to be held through the editing
        // calls.
        StMacControlFocus focus(this);
        // Copy leaves the text as it was, so it returns before the redraw and the change message.
        if (inCommand == cmd_Copy) {
            TECopy(te);
            return true;
        }
        if (inCommand == cmd_Cut)
            TECut(te);
        else if (inCommand == cmd_Clear)
            TEDelete(te);
        else
            TEPaste(te);
        Draw(nullptr);
        UserChangedText();
        return true;
    }
    case cmd_SelectAll:
        SelectAll();
        return true;
    default:
        return LCommander::ObeyCommand(inCommand, ioParam);
    }
}

void LEditText::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                  Str255 outName)
{
    TEHandle te = GetMacTEH();
    // Without a handle there is no selection, and Cut, Copy and Clear are disabled. Paste depends
    // on the TextEdit scrap alone.
    const bool hasSelection = te && (**te).selStart != (**te).selEnd;
    switch (inCommand) {
    case cmd_Cut:
    case cmd_Copy:
    case cmd_Clear:
        outEnabled = hasSelection;
        break;
    case cmd_Paste:
        outEnabled = TEGetScrapLength() > 0;
        break;
    case cmd_SelectAll:
        outEnabled = te && (**te).teLength > 0;
        break;
    default:
        LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
        break;
    }
}

// Target and idling --------------------------------------------------------------------------------

void LEditText::BeTarget()
{
    if (LAMControlImp* imp = AMImp(mControlImp))
        imp->SetKeyboardFocus(true);
    StartIdling();
}

void LEditText::DontBeTarget()
{
    // Undoes BeTarget in reverse order, so no idle call comes after the focus is gone.
    StopIdling();
    if (LAMControlImp* imp = AMImp(mControlImp))
        imp->SetKeyboardFocus(false);
}

void LEditText::SpendTime(const EventRecord&)
{
    if (IsTarget() && IsVisible())
        mControlImp->Idle();
}

void LEditText::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    // A click must first win the target. If the switch is refused, the click is dropped and the
    // selection stays as it was.
    if (!IsTarget() && !SwitchTarget(this))
        return;
    LControlPane::ClickSelf(inMouseDown);
}

// A click here only places the selection. Changes are reported by UserChangedText, so LControl's
// handling of a finished click is left out.
void LEditText::HotSpotResult(SInt16) {}

void LEditText::HideSelf()
{
    LControlPane::HideSelf();
    // A hidden field must not go on receiving keys, so the target passes to the commander above.
    // DisableSelf does the same.
    if (IsTarget())
        SwitchTarget(GetSuperCommander());
}

void LEditText::DisableSelf()
{
    LControlPane::DisableSelf();
    if (IsTarget())
        SwitchTarget(GetSuperCommander());
}
