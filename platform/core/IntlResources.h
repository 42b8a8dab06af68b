// The international data of the Roman script: the 'itl0' number and date formats and the
// number-parts table, built from one setting: CARBON_DECIMAL_POINT and
// CARBON_THOUSANDS_SEPARATOR (one character each; default '.' and ',', the C/English locale).
#pragma once

#include "platform/core/MacTypes.h"

enum : ScriptCode { smSystemScript = -1, smCurrentScript = -2, smAllScripts = -3, smRoman = 0 };
enum : SInt16 {
    smWordSelectTable = 0,
    smWordWrapTable = 1,
    smNumberPartsTable = 2,
    smUnTokenTable = 3,
    smWhiteSpaceList = 4,
};
enum : SInt16 { smSingleByte = 0, smFirstByte = -1, smLastByte = 1, smMiddleByte = 2 };
enum : SInt16 { smSysScript = 18, smKeyScript = 22 };

// 'itl0': separators and date and time formats, 32 bytes.
struct Intl0Rec {
    char decimalPt;
    char thousSep;
    char listSep;
    char currSym1;
    char currSym2;
    char currSym3;
    UInt8 currFmt;
    UInt8 dateOrder;
    UInt8 shrtDateFmt;
    char dateSep;
    UInt8 timeCycle;
    UInt8 timeFmt;
    char mornStr[4];
    char eveStr[4];
    char timeSep;
    char time1Suff, time2Suff, time3Suff, time4Suff, time5Suff, time6Suff, time7Suff, time8Suff;
    UInt8 metricSys;
    SInt16 intl0Vers;
};
static_assert(sizeof(Intl0Rec) == 32);
static_assert(offsetof(Intl0Rec, timeSep) == 20 && offsetof(Intl0Rec, intl0Vers) == 30);

// A character of a number-parts table. A one-byte character sits in the first byte with 0 in
// the second; readers also accept it the other way round (0 first).
struct WideChar {
    char a[2];
};
static_assert(sizeof(WideChar) == 2);

struct WideCharArr {
    SInt16 size;  // characters used
    WideChar data[10];
};
static_assert(sizeof(WideCharArr) == 22);

// Tokens indexing NumberParts::data (data[token - 1]).
enum : SInt16 {
    tokLeftQuote = 1,
    tokRightQuote = 2,
    tokLeadPlacer = 3,
    tokLeader = 4,
    tokNonLeader = 5,
    tokZeroLead = 6,
    tokPercent = 7,
    tokPlusSign = 8,
    tokMinusSign = 9,
    tokThousands = 10,
    tokSeparator = 12,
    tokEscape = 13,
    tokDecPoint = 14,
    tokEPlus = 15,
    tokEMinus = 16,
    tokMaxSymbols = 31,
};

// The number-parts table, 172 bytes; the decimal point is the byte at offset 28.
struct NumberParts {
    SInt16 version;
    WideChar data[31];
    WideCharArr pePlus;
    WideCharArr peMinus;
    WideCharArr peMinusPlus;
    WideCharArr altNumTable;
    char reserved[20];
};
static_assert(sizeof(NumberParts) == 172);
static_assert(offsetof(NumberParts, data) + (tokDecPoint - 1) * sizeof(WideChar) == 28);
static_assert(offsetof(NumberParts, pePlus) == 64 && offsetof(NumberParts, altNumTable) == 130);

constexpr SInt16 kCurNumberPartsVersion = 1;

// The one-byte character of a table entry, or 0 when the entry is empty or two-byte.
char NumberPartsChar(const NumberParts& parts, SInt16 token);
// The Roman script's table for the current setting.
NumberParts DefaultNumberParts();

// The 'itl0' handle (id 0); other ids answer null. The handle belongs to the system: do not
// dispose of it.
Handle GetIntlResource(SInt16 theID);
Handle IUGetIntl(SInt16 theID);
// A table of the script's 'itl4': the handle holding it and where the table lies in it. A table
// this system does not have answers a null handle and zero offset and length.
void GetIntlResourceTable(ScriptCode script, SInt16 tableCode, Handle* itlHandle, SInt32* offset,
                          SInt32* length);

ScriptCode FontScript();
SInt32 GetScriptManagerVariable(SInt16 selector);
// Roman text has one byte per character.
SInt16 CharacterByteType(Ptr textBuf, SInt16 textOffset, ScriptCode script);

// Changes the setting at run time (tests): the 'itl0' and 'itl4' handles are rewritten in place.
void IntlSetNumberSeparators(char decimalPoint, char thousandsSeparator);
