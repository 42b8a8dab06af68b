/*
 * Converts numbers between doubles and Pascal strings. Reading goes through a parts record and a
 * format built from a resource, and a localised text first has its decimal separator turned into
 * '.'; writing cuts the value, prints it in C notation and puts the localised separator in.
 * StrToDouble therefore throws until the resource can be loaded, while the separator falls back to
 * '.' when its table is missing.
 */
#include "framework/engine/NumberText.h"

#include "framework/ui/toolkit/CImageValue.h"
#include "platform/core/IntlResources.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/NumberFormat.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <cstdio>
#include <cstring>

namespace {

struct NumberReading {
    NumberParts parts;
    NumFormatString format;
};

uint16_t BE16(const UInt8* p) { return uint16_t(p[0] << 8 | p[1]); }

void ReadWideChars(const UInt8* p, WideChar* chars, int count)
{
    for (int i = 0; i < count; ++i) {
        chars[i].a[0] = char(p[2 * i]);
        chars[i].a[1] = char(p[2 * i + 1]);
    }
}

void ReadWideCharArr(const UInt8* p, WideCharArr& arr)
{
    arr.size = SInt16(BE16(p));
    ReadWideChars(p + 2, arr.data, 10);
}

// The resource field by field: its 16-bit words are big-endian.
NumberParts DecodeNumberParts(const UInt8* p)
{
    NumberParts parts{};
    parts.version = SInt16(BE16(p));
    ReadWideChars(p + 2, parts.data, 31);
    // The struct's own offsets serve as offsets into the resource, so the layout of NumberParts
    // must match the record byte for byte.
    ReadWideCharArr(p + offsetof(NumberParts, pePlus), parts.pePlus);
    ReadWideCharArr(p + offsetof(NumberParts, peMinus), parts.peMinus);
    ReadWideCharArr(p + offsetof(NumberParts, peMinusPlus), parts.peMinusPlus);
    ReadWideCharArr(p + offsetof(NumberParts, altNumTable), parts.altNumTable);
    std::memcpy(parts.reserved, p + offsetof(NumberParts, reserved), sizeof parts.reserved);
    return parts;
}

// Loaded on first use and kept for the process; a missing record is asked for again next time.
const NumberReading& Reading()
{
    static NumberReading reading;
    static bool loaded = false;
    if (loaded)
        return reading;
    Handle h = GetResource('NoPt', 200);
    if (!h) {
        // A missing resource can leave ResError at noErr, and the exception needs a real code.
        const OSErr err = ResError();
        throw LException(err != noErr ? err : OSErr(resNotFound));
    }
    // DecodeNumberParts reads fields across the whole struct, so a shorter record is refused
    // before decoding.
    if (GetHandleSize(h) < Size(sizeof(NumberParts))) {
        ReleaseResource(h);
        throw LException(resNotFound);
    }
    reading.parts = DecodeNumberParts(reinterpret_cast<const UInt8*>(*h));
    ReleaseResource(h);
    const Str255 empty = {0};
    StringToFormatRec(empty, &reading.parts, &reading.format);
    loaded = true;
    return reading;
}

} // namespace

char GetLocalizedDecPointChar()
{
    static const char point = [] {
        Handle table = nullptr;
        SInt32 offset = 0, length = 0;
        GetIntlResourceTable(smCurrentScript, smNumberPartsTable, &table, &offset, &length);
        constexpr SInt32 kDecPointOffset = 28;
        if (!table || !*table || length <= kDecPointOffset ||
            GetHandleSize(table) <= offset + kDecPointOffset)
            return '.';
        const char c = (*table)[offset + kDecPointOffset];
        return c ? c : '.';
    }();
    return point;
}

double StrToDouble(ConstStr255Param s, bool localized)
{
    // Fetched before the single-character test, so a missing record throws even for a text that
    // would read as 0.
    const NumberReading& reading = Reading();
    if (s[0] == 1 && (s[1] < '0' || s[1] > '9'))
        return 0.0;
    if (!localized)
        return double(LString::StringToLongDouble(s, reading.format, reading.parts));
    Str255 copy;
    std::memcpy(copy, s, size_t(s[0]) + 1);
    const char point = GetLocalizedDecPointChar();
    for (int i = 1; i <= copy[0]; ++i) {
        if (char(copy[i]) == point) {
            copy[i] = '.';
            break;
        }
    }
    return double(LString::StringToLongDouble(copy, reading.format, reading.parts));
}

void DoubleToStr(double v, Str255 out, SInt16 digits)
{
    if (digits < 0)
        digits = 0;
    // Cut first because snprintf rounds: 1.999 to 2 digits would otherwise print as "2.00" instead
    // of "1.99".
    CImageValue::OmitValue(v, digits);
    char text[400];
    int length = std::snprintf(text, sizeof text, "%.*f", int(digits), v);
    if (length < 0)
        length = 0;
    // snprintf returns the length it needed, which can pass the buffer; 255 stays inside it and is
    // the most a length byte holds.
    if (length > 255)
        length = 255;
    if (char* point = static_cast<char*>(std::memchr(text, '.', size_t(length))))
        *point = GetLocalizedDecPointChar();
    out[0] = UInt8(length);
    std::memcpy(out + 1, text, size_t(length));
}

void CutZero(LStr255& s)
{
    UInt8 separator = s.Find(UInt8(GetLocalizedDecPointChar()));
    if (separator == 0)
        separator = s.Find(UInt8('.'));
    if (separator == 0)
        return;
    UInt8 length = s.Length();
    while (length > separator && s[length] == '0')
        --length;
    // For "3.00" the separator is at 2 and the zeros take length from 4 down to 2, so the
    // separator goes too and "3" is left; "2.50" stops at "2.5".
    if (length == separator)
        --length;
    s.Truncate(length);
}
