// Number formats of the Text Utilities: a format string ("###,##0.00;-###,##0.00;'zero'") made
// into a canonical record with a number-parts table, and conversions between text and
// extended-precision numbers with it. An empty format string makes the free-form record: any
// plain decimal number (sign, thousands separators, decimal point, exponent, percent) is read,
// and numbers are written with as many digits as they need.
#pragma once

#include "platform/core/IntlResources.h"
#include "platform/core/MacTypes.h"

using FormatStatus = SInt16;
enum : FormatStatus {
    fFormatOK = 0,
    fBestGuess = 1,
    fOutOfSynch = 2,
    fSpuriousChars = 3,
    fMissingDelimiter = 4,
    fExtraDecimal = 5,
    fMissingLiteral = 6,
    fExtraExp = 7,
    fFormatOverflow = 8,
    fFormStrIsNAN = 9,
    fBadPartsTable = 10,
    fExtraPercent = 11,
    fExtraSeparator = 12,
    fEmptyFormatString = 13,
};

// The canonical record; its contents are private to these routines.
struct NumFormatString {
    UInt8 fLength;
    UInt8 fVersion;
    char data[254];
};
static_assert(sizeof(NumFormatString) == 256);

// The 80-bit extended format: sign and 15-bit biased exponent, then a 64-bit significand with
// its integer bit, most significant word first.
struct extended80 {
    UInt16 exp;
    UInt16 man[4];
};
static_assert(sizeof(extended80) == 10);

long double x80told(const extended80* x);
void ldtox80(const long double* x, extended80* x80);

FormatStatus StringToFormatRec(ConstStr255Param inString, const NumberParts* partsTable,
                               NumFormatString* outString);
// Reads a number. fFormatOK when the whole text was read; fSpuriousChars when characters
// follow the number (the value read so far is given), fExtraDecimal and fExtraExp for a second
// decimal point or exponent, fMissingLiteral when the format's text is not there (best guess
// given), fFormStrIsNAN when there is no number at all (0 is given).
FormatStatus StringToExtended(ConstStr255Param source, const NumFormatString* myCanonical,
                              const NumberParts* partsTable, extended80* x);
FormatStatus ExtendedToString(const extended80* x, const NumFormatString* myCanonical,
                              const NumberParts* partsTable, Str255 outString);

// The same with long double, for C++ callers.
FormatStatus StringToLongDouble(ConstStr255Param source, const NumFormatString& format,
                                const NumberParts& parts, long double* value);
FormatStatus LongDoubleToString(long double value, const NumFormatString& format,
                                const NumberParts& parts, Str255 outString);
