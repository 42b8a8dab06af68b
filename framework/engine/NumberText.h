// Numbers as the edit fields and status lines show them: the user's decimal separator on
// screen, '.' in the number parts the framework reads with ('NoPt' 200 of its resource file).
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/powerplant/LString.h"

// The current script's decimal point, '.' without a table; read once per process.
char GetLocalizedDecPointChar();

// Throws the resource error (resNotFound when there is none) when 'NoPt' 200 is missing. A
// single character that is not a digit reads as 0.
double StrToDouble(ConstStr255Param s, bool localized);
// v cut (not rounded) to digits decimals, in fixed notation with the localised decimal point.
void DoubleToStr(double v, Str255 out, SInt16 digits);
// Drops trailing zeros after the decimal separator, and the separator when nothing is left.
void CutZero(LStr255& s);
