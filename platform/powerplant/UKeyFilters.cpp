/*
 * Sorts keystrokes for text fields: each filter answers whether a key is an editing key, input, to
 * be refused or to be passed up. Editing keys are recognised from the key code, while the content
 * tests look at the character code. SelectTEKeyFilter maps a filter ID to the function that a
 * field then calls for its keys.
 */
#include "platform/powerplant/UKeyFilters.h"

#include <cctype>

namespace {

// A key code holds the virtual key in its high byte and the character in its low byte: 0x7B1C
// splits into 0x7B and 0x1C.
UInt8 CharOf(UInt16 inKeyCode) { return UInt8(inKeyCode & 0xFF); }
UInt8 VirtualKeyOf(UInt16 inKeyCode) { return UInt8(inKeyCode >> 8); }

}  // namespace

Boolean UKeyFilters::IsTEDeleteKey(UInt16 inKeyCode)
{
    return CharOf(inKeyCode) == char_Backspace;
}

Boolean UKeyFilters::IsTECursorKey(UInt16 inKeyCode)
{
    UInt8 c = CharOf(inKeyCode);
    // Relies on the four arrow characters having adjacent codes, left arrow lowest and down arrow
    // highest.
    return c >= char_LeftArrow && c <= char_DownArrow;
}

Boolean UKeyFilters::IsExtraEditKey(UInt16 inKeyCode)
{
    UInt8 c = CharOf(inKeyCode);
    // Clear and Escape produce the same character, so only the virtual key tells them apart.
    return c == char_Home || c == char_End || c == char_PageUp || c == char_PageDown || c == char_FwdDelete ||
           (c == char_Escape && VirtualKeyOf(inKeyCode) == vkey_Clear);
}

Boolean UKeyFilters::IsEscapeKey(const EventRecord& inEvent)
{
    return (inEvent.message & charCodeMask) == char_Escape &&
           ((inEvent.message & keyCodeMask) >> 8) == vkey_Escape;
}

Boolean UKeyFilters::IsCmdPeriod(const EventRecord& inEvent)
{
    return (inEvent.modifiers & cmdKey) && (inEvent.message & charCodeMask) == '.';
}

EKeyStatus UKeyFilters::EditingKeyStatus(UInt16 inKeyCode)
{
    if (IsTEDeleteKey(inKeyCode))
        return keyStatus_TEDelete;
    if (IsTECursorKey(inKeyCode))
        return keyStatus_TECursor;
    if (IsExtraEditKey(inKeyCode))
        return keyStatus_ExtraEdit;
    return keyStatus_Input;
}

EKeyStatus UKeyFilters::IntegerField(TEHandle, UInt16 inKeyCode, UInt16& ioCharCode, EventModifiers)
{
    if (EKeyStatus s = EditingKeyStatus(inKeyCode); s != keyStatus_Input)
        return s;
    if (IsNumberChar(ioCharCode))
        return keyStatus_Input;
    // A printing character that is no digit is refused; a control character is passed up for
    // others to handle.
    return IsPrintingChar(ioCharCode) ? keyStatus_Reject : keyStatus_PassUp;
}

EKeyStatus UKeyFilters::NegativeIntegerField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                             EventModifiers inModifiers)
{
    // A minus is considered only where it would land in front; elsewhere IntegerField refuses it
    // as a non-digit.
    if (ioCharCode == '-' && inMacTEH && (**inMacTEH).selStart == 0) {
        // Only one sign, in front.
        const TERec& te = **inMacTEH;
        // An existing sign counts only if the selection does not cover it. In -12, a minus typed
        // at position 0 is refused, but with the old sign selected it replaces it and is let in.
        const bool hasSign = te.teLength > 0 && te.selEnd == 0 && (*te.hText)[0] == '-';
        return hasSign ? keyStatus_Reject : keyStatus_Input;
    }
    return IntegerField(inMacTEH, inKeyCode, ioCharCode, inModifiers);
}

EKeyStatus UKeyFilters::AlphaNumericField(TEHandle, UInt16 inKeyCode, UInt16& ioCharCode, EventModifiers)
{
    if (EKeyStatus s = EditingKeyStatus(inKeyCode); s != keyStatus_Input)
        return s;
    // The limit keeps isalnum within its defined range and leaves out characters beyond ASCII.
    if (ioCharCode < 128 && std::isalnum(ioCharCode))
        return keyStatus_Input;
    return IsPrintingChar(ioCharCode) ? keyStatus_Reject : keyStatus_PassUp;
}

EKeyStatus UKeyFilters::PrintingCharField(TEHandle, UInt16 inKeyCode, UInt16& ioCharCode, EventModifiers)
{
    if (EKeyStatus s = EditingKeyStatus(inKeyCode); s != keyStatus_Input)
        return s;
    return IsPrintingChar(ioCharCode) ? keyStatus_Input : keyStatus_PassUp;
}

EKeyStatus UKeyFilters::PrintingCharAndCRField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                               EventModifiers inModifiers)
{
    // Tested first, because PrintingCharField does not take Return as input.
    if (ioCharCode == char_Return)
        return keyStatus_Input;
    return PrintingCharField(inMacTEH, inKeyCode, ioCharCode, inModifiers);
}

TEKeyFilterFunc UKeyFilters::SelectTEKeyFilter(SInt8 inKeyFilterID)
{
    switch (inKeyFilterID) {
    case keyFilter_Integer: return &IntegerField;
    case keyFilter_AlphaNumeric: return &AlphaNumericField;
    case keyFilter_PrintingChar: return &PrintingCharField;
    case keyFilter_NegativeInteger: return &NegativeIntegerField;
    case keyFilter_PrintingCharAndCR: return &PrintingCharAndCRField;
    // An unknown ID gives null, so callers must be ready to have no filter.
    default: return nullptr;
    }
}
