// Key filters of edit fields: they sort a key into what the field does with it. The key code
// carries the character in its low byte and the virtual key code in its high byte; a filter
// may change the character.
#pragma once

#include "platform/events/MacEvents.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/powerplant/PPTypes.h"
#include "platform/ui/TextEdit.h"

enum EKeyStatus : SInt16 {
    keyStatus_Input = 0,      // typed into the text
    keyStatus_TEDelete = 1,   // backspace
    keyStatus_TECursor = 2,   // arrow keys
    keyStatus_ExtraEdit = 3,  // Home, End, Page Up, Page Down, forward delete, Clear
    keyStatus_Ignore = 4,     // taken and dropped
    keyStatus_Reject = 5,     // refused
    keyStatus_PassUp = 6,     // for the super commander
};

using TEKeyFilterFunc = EKeyStatus (*)(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                       EventModifiers inModifiers);

// The filters a stream names by number.
enum : SInt8 {
    keyFilter_None = 0,
    keyFilter_Integer = 1,
    keyFilter_AlphaNumeric = 2,
    keyFilter_PrintingChar = 3,
    keyFilter_NegativeInteger = 4,
    keyFilter_PrintingCharAndCR = 5,
};

class UKeyFilters {
public:
    static constexpr UInt8 vkey_Escape = 0x35, vkey_Clear = 0x47;

    static Boolean IsTEDeleteKey(UInt16 inKeyCode);
    static Boolean IsTECursorKey(UInt16 inKeyCode);
    static Boolean IsExtraEditKey(UInt16 inKeyCode);
    static Boolean IsPrintingChar(UInt16 inChar) { return inChar >= 32 && inChar != 127; }
    static Boolean IsNumberChar(UInt16 inChar) { return inChar >= '0' && inChar <= '9'; }
    static Boolean IsEscapeKey(const EventRecord& inEvent);
    static Boolean IsCmdPeriod(const EventRecord& inEvent);

    // Editing keys have their statuses; digits are input; other printing characters are
    // rejected; the rest pass up.
    static EKeyStatus IntegerField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode, EventModifiers inModifiers);
    // As IntegerField, and a minus sign at the start.
    static EKeyStatus NegativeIntegerField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                           EventModifiers inModifiers);
    // Letters and digits are input; other printing characters are rejected.
    static EKeyStatus AlphaNumericField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                        EventModifiers inModifiers);
    // Every printing character is input.
    static EKeyStatus PrintingCharField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                        EventModifiers inModifiers);
    // As PrintingCharField, and Return is input too.
    static EKeyStatus PrintingCharAndCRField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                             EventModifiers inModifiers);
    static TEKeyFilterFunc SelectTEKeyFilter(SInt8 inKeyFilterID);

private:
    // The status of an editing key, or keyStatus_Input for any other key.
    static EKeyStatus EditingKeyStatus(UInt16 inKeyCode);
};
