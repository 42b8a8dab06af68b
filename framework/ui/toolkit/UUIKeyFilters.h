// Key filters of the driver's fields: decimal numbers (digits and one decimal separator, the
// user's own), and printing characters within the field's length that never split a two-byte
// character.
#pragma once

#include "platform/powerplant/UKeyFilters.h"

class UUIKeyFilters {
public:
    static EKeyStatus DecimalField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                   EventModifiers inModifiers);
    static EKeyStatus PrintingCharField(TEHandle inMacTEH, UInt16 inKeyCode, UInt16& ioCharCode,
                                        EventModifiers inModifiers);

private:
    static bool sIgnoreNextInputChar;  // the second byte of a refused two-byte character
};
