/*
 * Edits, searches, compares and converts length-prefixed strings held in storage that a subclass
 * supplies. Byte 0 of m_string is the length, the characters start at index 1, and m_maxLength
 * caps the length. The Assign overloads reduce their source to bytes and a count and end in one
 * bounded copy; Insert and Remove are special cases of Replace. Comparisons meet in CompareBytes,
 * while number conversions go through the static helpers, which take a format and a number-parts
 * table.
 */
#include "platform/powerplant/LString.h"

#include "platform/core/IntlResources.h"
#include "platform/core/MacMemory.h"
#include "platform/core/TextUtils.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cstring>

LString& LString::Assign(ConstStringPtr inString)
{
    if (!inString)
        return Assign(static_cast<const void*>(nullptr), 0);
    return Assign(inString + 1, inString[0]);
}

LString& LString::Assign(const char* inCString)
{
    // Capped at 255 before the cast, since UInt8 would wrap: 300 characters would turn into 44. A
    // null pointer gives the empty string.
    const size_t length = inCString ? std::strlen(inCString) : 0;
    return Assign(inCString, UInt8(std::min<size_t>(length, 255)));
}

// The other Assign overloads end here. Text beyond m_maxLength is dropped, and a count of 0 never
// touches inText, so it may then be null.
LString& LString::Assign(const void* inText, UInt8 inLength)
{
    const UInt8 length = std::min(inLength, m_maxLength);
    if (length > 0)
        std::memmove(m_string + 1, inText, length);  // the text may be this string's own
    m_string[0] = length;
    return *this;
}

LString& LString::Assign(unsigned char inChar)
{
    return Assign(&inChar, 1);
}

LString& LString::Assign(SInt32 inNumber)
{
    Str255 text;
    // Converted in a full Str255 and cut afterwards, so a room of 3 keeps "123" of 12345.
    NumToString(inNumber, text);
    return Assign(text);
}

LString& LString::Assign(Handle inHandle)
{
    if (!inHandle || !*inHandle)
        return Assign(static_cast<const void*>(nullptr), 0);
    const Size size = GetHandleSize(inHandle);
    return Assign(*inHandle, UInt8(std::clamp<Size>(size, 0, 255)));
}

LString& LString::Assign(ResIDT inResID, SInt16 inIndex)
{
    if (inIndex == 0) {
        StringHandle text = GetString(inResID);
        if (text && *text && GetHandleSize(Handle(text)) > 0) {
            const Size size = GetHandleSize(Handle(text));
            // The length byte is trusted only as far as the handle reaches: a length of 20 in an
            // 11-byte handle yields 10 characters. The size test above keeps size - 1 from going
            // negative.
            const UInt8 length = UInt8(std::min<Size>((*text)[0], size - 1));
            return Assign(*text + 1, length);
        }
        return Assign(static_cast<const void*>(nullptr), 0);
    }
    Str255 text;
    GetIndString(text, inResID, inIndex);
    return Assign(text);
}

LString& LString::Assign(long double inNumber, const NumFormatStringRec& inFormat,
                         const NumberParts& inParts)
{
    Str255 text;
    LongDoubleToString(inNumber, inFormat, inParts, text);
    return Assign(text);
}

LString& LString::AssignFourCharCode(FourCharCode inCode)
{
    Str255 text;
    return Assign(FourCharCodeToPStr(inCode, text));
}

LString& LString::Append(const void* inText, UInt8 inLength)
{
    // Relies on the length byte never exceeding m_maxLength; otherwise the subtraction would wrap
    // to a large room. With 28 characters in a room of 31, 3 more are taken.
    const UInt8 room = UInt8(m_maxLength - m_string[0]);
    const UInt8 length = std::min(inLength, room);
    if (length > 0)
        std::memmove(m_string + 1 + m_string[0], inText, length);
    m_string[0] = UInt8(m_string[0] + length);
    return *this;
}

LString& LString::Append(ConstStringPtr inString)
{
    // Null appends nothing, whereas Assign with null empties the string.
    if (!inString)
        return *this;
    // Appending a string to itself: copy the text first.
    Str255 copy;
    std::memcpy(copy, inString, size_t(inString[0]) + 1);
    return Append(copy + 1, copy[0]);
}

LString& LString::Append(const char* inCString)
{
    const size_t length = inCString ? std::strlen(inCString) : 0;
    return Append(inCString, UInt8(std::min<size_t>(length, 255)));
}

LString& LString::Append(SInt32 inNumber)
{
    Str255 text;
    NumToString(inNumber, text);
    return Append(text);
}

UInt8 LString::Find(const void* inText, UInt8 inLength, UInt8 inStartPos) const
{
    const UInt8 length = m_string[0];
    if (inStartPos < 1)
        inStartPos = 1;
    if (inLength == 0 || inLength > length)
        return 0;
    const unsigned char* text = static_cast<const unsigned char*>(inText);
    // The last start tried is the one where the text still fits: length 5 and a text of 2 stop at
    // position 4. A start beyond that finds nothing. The unsigned counter can pass 255 without
    // wrapping.
    for (unsigned pos = inStartPos; pos + inLength - 1 <= length; ++pos)
        if (std::memcmp(m_string + pos, text, inLength) == 0)
            return UInt8(pos);
    return 0;
}

UInt8 LString::ReverseFind(const void* inText, UInt8 inLength, UInt8 inStartPos) const
{
    const UInt8 length = m_string[0];
    if (inLength == 0 || inLength > length)
        return 0;
    const unsigned char* text = static_cast<const unsigned char*>(inText);
    // Starts no later than the last position where the text fits: length 10 and a text of 3 give
    // 8. An inStartPos of 0 skips the loop and returns 0.
    unsigned pos = std::min<unsigned>(inStartPos, unsigned(length - inLength + 1));
    for (; pos >= 1; --pos)
        if (std::memcmp(m_string + pos, text, inLength) == 0)
            return UInt8(pos);
    return 0;
}

Boolean LString::BeginsWith(ConstStringPtr inString) const
{
    // An exact byte match, not the sorting order CompareTo uses. The length test comes first so
    // that memcmp stays within the text; an empty inString matches, and null is not allowed.
    return inString[0] <= m_string[0] && std::memcmp(m_string + 1, inString + 1, inString[0]) == 0;
}

Boolean LString::EndsWith(ConstStringPtr inString) const
{
    // Compares the last inString[0] characters: with 10 here and 3 there, the match must begin at
    // index 8.
    return inString[0] <= m_string[0] &&
           std::memcmp(m_string + 1 + m_string[0] - inString[0], inString + 1, inString[0]) == 0;
}

LString& LString::Insert(const void* inText, UInt8 inLength, UInt8 inAtIndex)
{
    // The text goes in before the character at inAtIndex. When room runs out, the old tail is cut
    // first, unlike Append, which cuts the new text.
    return Replace(inAtIndex, 0, inText, inLength);
}

LString& LString::Remove(UInt8 inStartPos, UInt8 inCount)
{
    return Replace(inStartPos, inCount, nullptr, 0);
}

// Replaces inCount characters from inStartPos (1-based; past the end means at the end) by the
// text; whatever no longer fits in the room is cut from the end.
LString& LString::Replace(UInt8 inStartPos, UInt8 inCount, const void* inText, UInt8 inLength)
{
    const unsigned length = m_string[0];
    unsigned start = std::clamp<unsigned>(inStartPos, 1, length + 1);
    // Limits the count to what follows start: with length 5, start 4 and count 9, only 2
    // characters go.
    unsigned count = std::min<unsigned>(inCount, length + 1 - start);
    // Built aside because inText may point into this string. Two texts of up to 255 make at most
    // 510 bytes, so the cut to m_maxLength can wait until the end.
    unsigned char result[512];
    unsigned n = 0;
    std::memcpy(result, m_string + 1, start - 1);
    n = start - 1;
    if (inLength > 0) {
        std::memcpy(result + n, inText, inLength);
        n += inLength;
    }
    const unsigned tail = length - (start - 1) - count;
    std::memcpy(result + n, m_string + start + count, tail);
    n += tail;
    n = std::min<unsigned>(n, m_maxLength);
    std::memcpy(m_string + 1, result, n);
    m_string[0] = UInt8(n);
    return *this;
}

void LString::Truncate(UInt8 inLength)
{
    // Only shortens; a larger inLength leaves the string alone.
    if (inLength < m_string[0])
        m_string[0] = inLength;
}

LString::operator SInt32() const
{
    SInt32 number = 0;
    StringToNum(m_string, &number);
    return number;
}

LString::operator long double() const
{
    return StringToLongDouble(m_string, GetFreeFormFormat(), GetSystemNumberParts());
}

FourCharCode LString::ToFourCharCode() const
{
    FourCharCode code = 0;
    PStrToFourCharCode(m_string, code);
    return code;
}

SInt16 LString::CompareBytes(const void* inLeft, const void* inRight, UInt8 inLeftLength,
                             UInt8 inRightLength)
{
    // RelString takes Pascal strings, so both texts are copied behind a length byte of their own.
    Str255 left, right;
    left[0] = inLeftLength;
    right[0] = inRightLength;
    std::memcpy(left + 1, inLeft, inLeftLength);
    std::memcpy(right + 1, inRight, inRightLength);
    return RelString(left, right, true, true);
}

SInt16 LString::CompareTo(ConstStringPtr inString) const
{
    static const unsigned char empty[1] = {0};
    // Null compares as the empty string, so it equals an empty LString.
    if (!inString)
        inString = empty;
    return CompareBytes(m_string + 1, inString + 1, m_string[0], inString[0]);
}

SInt16 LString::CompareTo(const char* inCString) const
{
    const size_t length = inCString ? std::min<size_t>(std::strlen(inCString), 255) : 0;
    return CompareBytes(m_string + 1, inCString, m_string[0], UInt8(length));
}

StringPtr LString::CopyPStr(ConstStringPtr inSource, StringPtr outDest, SInt16 inDestSize)
{
    if (inDestSize < 1)
        return outDest;
    // inDestSize includes the length byte, so a size of 32 holds 31 characters. A null source
    // stores an empty string.
    const UInt8 length = UInt8(std::min<int>(inSource ? inSource[0] : 0, inDestSize - 1));
    if (length > 0)
        std::memmove(outDest + 1, inSource + 1, length);
    outDest[0] = length;
    return outDest;
}

StringPtr LString::AppendPStr(StringPtr ioBase, ConstStringPtr inAppend, SInt16 inDestSize)
{
    if (inDestSize < 1 || !inAppend)
        return ioBase;
    // A base already at or over the size leaves room 0 and keeps its text.
    const int room = std::max(0, inDestSize - 1 - ioBase[0]);
    const UInt8 length = UInt8(std::min<int>(inAppend[0], room));
    std::memmove(ioBase + 1 + ioBase[0], inAppend + 1, length);
    ioBase[0] = UInt8(ioBase[0] + length);
    return ioBase;
}

StringPtr LString::FourCharCodeToPStr(FourCharCode inCode, StringPtr outString)
{
    outString[0] = 4;
    // The highest byte comes first, whatever the host's byte order: 0x54455854 becomes "TEXT".
    // outString needs 5 bytes.
    for (int i = 0; i < 4; ++i)
        outString[1 + i] = UInt8(inCode >> (24 - 8 * i));
    return outString;
}

// The first four characters, padded with spaces when shorter.
void LString::PStrToFourCharCode(ConstStringPtr inString, FourCharCode& outCode)
{
    outCode = 0;
    for (int i = 0; i < 4; ++i) {
        const UInt8 c = i < inString[0] ? inString[1 + i] : UInt8(' ');
        // Earlier characters shift up, so "AB" gives 0x41422020.
        outCode = (outCode << 8) | c;
    }
}

long double LString::StringToLongDouble(ConstStringPtr inString, const NumFormatStringRec& inFormat,
                                        const NumberParts& inParts)
{
    long double value = 0;
    // The :: selects the global function; without it the name would find this class's member. Only
    // the three statuses below turn the result into 0.
    const FormatStatus status = ::StringToLongDouble(inString, inFormat, inParts, &value);
    if (status == fFormStrIsNAN || status == fBadPartsTable || status == fEmptyFormatString)
        return 0;
    return value;
}

StringPtr LString::LongDoubleToString(long double inNumber, const NumFormatStringRec& inFormat,
                                      const NumberParts& inParts, StringPtr outString)
{
    // Emptied first, so the caller gets a valid string even if the conversion stores nothing.
    outString[0] = 0;
    ::LongDoubleToString(inNumber, inFormat, inParts, outString);
    return outString;
}

NumFormatStringRec LString::GetFreeFormFormat()
{
    NumFormatStringRec format{};
    const unsigned char empty[1] = {0};
    const NumberParts parts = GetSystemNumberParts();
    StringToFormatRec(empty, &parts, &format);
    return format;
}

NumberParts LString::GetSystemNumberParts()
{
    // Starts from the defaults, which stay in force unless the system table is present and holds
    // at least a whole NumberParts.
    NumberParts parts = DefaultNumberParts();
    Handle table = nullptr;
    SInt32 offset = 0, length = 0;
    GetIntlResourceTable(smSystemScript, smNumberPartsTable, &table, &offset, &length);
    if (table && *table && offset >= 0 && length >= SInt32(sizeof(NumberParts)))
        std::memcpy(&parts, *table + offset, sizeof parts);
    return parts;
}
