/*
 * Sorts each keystroke of a text field into input, an editing key, a key to pass up or a rejected
 * one. The decimal filter decides from the key and the text around the selection and keeps no
 * state. The printing filter keeps one flag between calls, shared by all fields, so it relies on
 * getting the two bytes of a character one right after the other.
 */
#include "framework/ui/toolkit/UUIKeyFilters.h"

#include "framework/engine/NumberText.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "platform/core/IntlResources.h"
#include "platform/powerplant/UMemoryMgr.h"

bool UUIKeyFilters::sIgnoreNextInputChar = false;

namespace {

// The class library's statuses of the editing keys; keyStatus_Input for every other key.
EKeyStatus EditingKeyStatus(UInt16 inKeyCode)
{
    if (UKeyFilters::IsTEDeleteKey(inKeyCode))
        return keyStatus_TEDelete;
    if (UKeyFilters::IsTECursorKey(inKeyCode))
        return keyStatus_TECursor;
    if (UKeyFilters::IsExtraEditKey(inKeyCode))
        return keyStatus_ExtraEdit;
    return keyStatus_Input;
}

// Whether the text has the separator outside the selection the typed key replaces.
bool HasSeparatorOutsideSelection(TEHandle inMacTEH, char inSeparator)
{
    if (!inMacTEH || !*inMacTEH)
        return false;
    const TERec& record = **inMacTEH;
    if (!record.hText || !*record.hText)
        return false;
    StHandleLocker locker(record.hText);
    const SInt32 length = std::min<SInt32>(record.teLength, GetHandleSize(record.hText));
    for (SInt32 i = 0; i < length; ++i) {
        if ((*record.hText)[i] != inSeparator)
            continue;
        // The offset just after the character, so the test means selStart <= i < selEnd. In "1.5"
        // the separator has position 2: selection 0 to 3 covers it, 0 to 1 does not.
        const SInt32 position = i + 1;
        if (!(record.selStart < position && position <= record.selEnd))
            return true;
    }
    return false;
}

}  // namespace

EKeyStatus UUIKeyFilters::DecimalField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode, EventModifiers)
{
    // Editing keys come first: Backspace is no printing character and would be passed up by the
    // next test.
    if (EKeyStatus editing = EditingKeyStatus(inKeyCode); editing != keyStatus_Input)
        return editing;
    if (!UKeyFilters::IsPrintingChar(ioCharCode))
        return keyStatus_PassUp;
    if (UKeyFilters::IsNumberChar(ioCharCode))
        return keyStatus_Input;
    const char separator = GetLocalizedDecPointChar();
    // The cast keeps a separator above 127 from comparing as a negative number where char is
    // signed.
    if (ioCharCode == UInt8(separator) && !HasSeparatorOutsideSelection(inMacTEH, separator))
        return keyStatus_Input;
    return keyStatus_Reject;
}

EKeyStatus UUIKeyFilters::PrintingCharField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                            EventModifiers inModifiers)
{
    CLVEditText* field = CLVEditText::FetchEditTextObject(inMacTEH);
    if (field && UKeyFilters::IsPrintingChar(ioCharCode) && *inMacTEH) {
        const TERec& record = **inMacTEH;
        // The length once this byte replaces the selection. With 9 characters, a caret and a limit
        // of 10 it is 10: a single byte still fits, a first byte would leave no room for its
        // second.
        const SInt16 lengthAfter = SInt16(record.teLength - (record.selEnd - record.selStart) + 1);
        char typed = char(inKeyCode & 0xFF);
        if (lengthAfter >= field->GetMaxChars() && CharacterByteType(&typed, 0, smSystemScript) == smFirstByte) {
            sIgnoreNextInputChar = true;
            return keyStatus_PassUp;
        }
        if (sIgnoreNextInputChar) {
            sIgnoreNextInputChar = false;
            return keyStatus_PassUp;
        }
    }
    return UKeyFilters::PrintingCharField(inMacTEH, inKeyCode, ioCharCode, inModifiers);
}
