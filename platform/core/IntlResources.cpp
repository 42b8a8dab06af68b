/*
 * Builds two records of number and date conventions in memory and hands them out through handles,
 * as the Mac's international resources would be. One shared state holds the separators, the
 * handles and a mutex; a request rebuilds the records before returning them, so they show the
 * current separators. The separators come from the environment at first use and can be changed
 * later by a call, which refreshes the records at once.
 */
#include "platform/core/IntlResources.h"

#include "platform/core/MacMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct Separators {
    char decimalPoint = '.';
    char thousands = ',';
};

// The cast to UInt8 lets bytes from 0x80 up pass where char is signed. An empty value or one of
// two or more characters gives the fallback.
char settingChar(const char* name, char fallback)
{
    const char* value = std::getenv(name);
    // One printable character; anything else keeps the default.
    if (value && value[0] && !value[1] && UInt8(value[0]) >= 0x20 && value[0] != 0x7F)
        return value[0];
    return fallback;
}

// Tokens count from 1 and the array from 0, so token 1 goes into data[0]. The character sits in
// the first byte and the second is zero, one of the two forms NumberPartsChar reads.
void setChar(NumberParts& parts, SInt16 token, char c)
{
    parts.data[token - 1].a[0] = c;
    parts.data[token - 1].a[1] = 0;
}

// The size is the number of characters, without a closing zero. The text has to fit in arr.data;
// the longest one passed here is the ten digits.
void setArr(WideCharArr& arr, const char* text)
{
    size_t n = std::strlen(text);
    arr.size = SInt16(n);
    for (size_t i = 0; i < n; ++i)
        arr.data[i] = WideChar{{text[i], 0}};
}

NumberParts makeParts(Separators s)
{
    NumberParts parts{};
    parts.version = kCurNumberPartsVersion;
    setChar(parts, tokLeftQuote, '\'');
    setChar(parts, tokRightQuote, '\'');
    setChar(parts, tokLeadPlacer, '^');
    setChar(parts, tokLeader, ' ');
    setChar(parts, tokNonLeader, '#');
    setChar(parts, tokZeroLead, '0');
    setChar(parts, tokPercent, '%');
    setChar(parts, tokPlusSign, '+');
    setChar(parts, tokMinusSign, '-');
    setChar(parts, tokThousands, s.thousands);
    setChar(parts, tokSeparator, ';');
    setChar(parts, tokEscape, '\\');
    setChar(parts, tokDecPoint, s.decimalPoint);
    setChar(parts, tokEPlus, 'E');
    setChar(parts, tokEMinus, 'E');
    setArr(parts.pePlus, "E+");
    setArr(parts.peMinus, "E-");
    setArr(parts.peMinusPlus, "E");
    setArr(parts.altNumTable, "0123456789");
    return parts;
}

Intl0Rec makeIntl0(Separators s)
{
    Intl0Rec r{};
    r.decimalPt = s.decimalPoint;
    r.thousSep = s.thousands;
    // With a decimal comma the list separator becomes a semicolon, so 1,5;2,5 still reads as two
    // numbers.
    r.listSep = s.decimalPoint == ',' ? ';' : ',';
    r.currSym1 = '$';
    r.currSym2 = r.currSym3 = 0;
    r.currFmt = 0xA0;    // currency symbol leads, leading zero, minus sign for negatives
    r.dateOrder = 0;     // month, day, year
    r.shrtDateFmt = 0;   // no leading zeros, century omitted
    r.dateSep = '/';
    r.timeCycle = 0xFF;  // 12-hour clock, 0:00 shown as 12:00
    r.timeFmt = 0x80;    // leading zero in seconds and minutes
    std::memcpy(r.mornStr, "AM\0\0", 4);
    std::memcpy(r.eveStr, "PM\0\0", 4);
    r.timeSep = ':';
    r.metricSys = 0;     // not metric
    r.intl0Vers = 0;     // high byte the region (0, the US), low byte the version
    return r;
}

// The mutex guards all the other fields. Apart from the first build, which runs before the object
// is shared, callers hold it when they call build.
struct IntlData {
    std::mutex mutex;
    Separators separators{settingChar("CARBON_DECIMAL_POINT", '.'),
                          settingChar("CARBON_THOUSANDS_SEPARATOR", ',')};
    Handle itl0 = nullptr;
    Handle itl4 = nullptr;
    // The address each handle pointed to when it was made, kept so that own can tell whether the
    // handle still refers to the same block.
    Ptr itl0Block = nullptr;
    Ptr itl4Block = nullptr;

    // A handle a client disposed of (or whose slot went to someone else) is replaced, never
    // written through.
    static void own(Handle& h, Ptr& block, const void* record, Size size)
    {
        // The order matters: the handle is tested for null and validity before it is dereferenced.
        // A block with another address or size counts as no longer ours.
        bool ours = h && IsValidHandle(h) && *h == block && GetHandleSize(h) == size;
        if (!ours) {
            // When there is no memory, both handle and block end up null, and the next build tries
            // again.
            h = NewHandleClear(size);
            block = h ? *h : nullptr;
            if (h)
                HLock(h);  // code keeps pointers into the tables
        }
        // Runs on each build, also for a handle that was kept, so whatever a client wrote into the
        // record is overwritten.
        if (h)
            std::memcpy(*h, record, size_t(size));
    }

    // In-memory records, laid out as the Mac code reads them through the handles.
    void build()
    {
        Intl0Rec r = makeIntl0(separators);
        NumberParts parts = makeParts(separators);
        own(itl0, itl0Block, &r, sizeof r);
        own(itl4, itl4Block, &parts, sizeof parts);
    }
};

// The first build belongs to the static's initialisation, which the language runs once even when
// threads arrive together. The object is never deleted, so the handles last as long as the
// process.
IntlData& data()
{
    static IntlData* instance = [] {
        auto* d = new IntlData;
        d->build();
        return d;
    }();
    return *instance;
}

bool romanScript(ScriptCode script)
{
    return script == smRoman || script == smSystemScript || script == smCurrentScript;
}

}  // namespace

// Accepts a character in either byte as long as the other is zero: {'.', 0} and {0, '.'} both give
// '.'. Two bytes that are both set do not make a single character and give 0, as does a token out
// of range.
char NumberPartsChar(const NumberParts& parts, SInt16 token)
{
    if (token < 1 || token > tokMaxSymbols)
        return 0;
    const WideChar& w = parts.data[token - 1];
    if (w.a[1] == 0)
        return w.a[0];
    if (w.a[0] == 0)
        return w.a[1];
    return 0;
}

NumberParts DefaultNumberParts()
{
    IntlData& d = data();
    std::lock_guard lock(d.mutex);
    return makeParts(d.separators);
}

// Only resource 0 is available. The handle is the shared one, not a copy, so later builds change
// what it shows.
Handle GetIntlResource(SInt16 theID)
{
    IntlData& d = data();
    std::lock_guard lock(d.mutex);
    if (theID != 0)
        return nullptr;
    d.build();
    return d.itl0;
}

Handle IUGetIntl(SInt16 theID) { return GetIntlResource(theID); }

void GetIntlResourceTable(ScriptCode script, SInt16 tableCode, Handle* itlHandle, SInt32* offset,
                          SInt32* length)
{
    IntlData& d = data();
    std::lock_guard lock(d.mutex);
    if (romanScript(script) && tableCode == smNumberPartsTable)
        d.build();
    // The handle is tested as well, because the build above can fail for want of memory; the
    // caller then gets a null handle and length 0.
    bool have = romanScript(script) && tableCode == smNumberPartsTable && d.itl4;
    // Each output is optional and is written even when there is no table, so the caller never
    // reads a stale value.
    if (itlHandle)
        *itlHandle = have ? d.itl4 : nullptr;
    if (offset)
        *offset = 0;
    if (length)
        *length = have ? SInt32(sizeof(NumberParts)) : 0;
}

ScriptCode FontScript() { return smRoman; }

SInt32 GetScriptManagerVariable(SInt16 selector)
{
    switch (selector) {
    case smSysScript:
    case smKeyScript:
        return smRoman;
    default:
        return 0;
    }
}

SInt16 CharacterByteType(Ptr, SInt16, ScriptCode) { return smSingleByte; }

// Rebuilds at once, so a client that already holds one of the handles sees the new separators
// without asking again.
void IntlSetNumberSeparators(char decimalPoint, char thousandsSeparator)
{
    IntlData& d = data();
    std::lock_guard lock(d.mutex);
    d.separators = Separators{decimalPoint, thousandsSeparator};
    d.build();
}
