// Text utilities on MacRoman text: comparison with the Mac's case and diacritic rules, upper
// casing, and the Toolbox conversions between numbers and Pascal strings.
#pragma once

#include "platform/core/MacTypes.h"

// MacRoman character rules: upper case of a letter (accented letters keep their accent), and the
// letter without its diacritic ('é' -> 'e', 'Ø' -> 'O'). Other characters map to themselves.
UInt8 MacRomanUpper(UInt8 c);
UInt8 MacRomanStripDiacritic(UInt8 c);

// True when the strings match; when not caseSensitive 'a' equals 'A', when not diacSensitive
// 'é' equals 'e'.
Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                    Boolean diacSensitive);
// -1, 0 or 1 by the Mac's sorting order: letters first by their base letter, then (when
// significant) by diacritic, then upper before lower case; a shorter prefix sorts first.
SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                 Boolean diacSensitive);
// 0 when the strings are the same character for character, 1 otherwise (itl2Handle unused:
// the Roman script's rules are built in).
SInt16 IdenticalString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle);
// In place; when not diacSensitive the diacritics are removed too.
void UpperString(Str255 theString, Boolean diacSensitive);
void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode script);
void LowercaseText(Ptr textPtr, SInt16 len, ScriptCode script);
void StripDiacritics(Ptr textPtr, SInt16 len, ScriptCode script);

// Decimal text of a signed 32-bit number ("-2147483648" included).
void NumToString(SInt32 theNum, Str255 theString);
// The Toolbox conversion: an optional leading '-' or '+', then every character counts as the
// digit in its low four bits, unchecked ("2:" gives 30); out of range values wrap around.
void StringToNum(ConstStr255Param theString, SInt32* theNum);
