// Pascal strings with a fixed room: LString works on storage owned by a subclass; TString<T>
// carries a Str255, Str63 or Str32 of its own. Text that does not fit is cut at the room.
// Comparisons follow the Mac's sorting order (case and diacritics break ties), so equality is
// exact. Numbers convert with the Toolbox rules (NumToString, StringToNum) or with a number
// format and number-parts table.
#pragma once

#include "platform/core/NumberFormat.h"
#include "platform/powerplant/PPTypes.h"

using NumFormatStringRec = NumFormatString;

class LString {
public:
    LString(const LString&) = delete;
    virtual ~LString() = default;

    UInt8 Length() const { return m_string[0]; }
    UInt8 ShortLength() const { return m_string[0]; }
    UInt8 GetMaxLength() const { return m_maxLength; }
    StringPtr TextPtr() { return m_string + 1; }
    const unsigned char* ConstTextPtr() const { return m_string + 1; }
    operator StringPtr() { return m_string; }
    operator ConstStringPtr() const { return m_string; }
    // Index 0 is the length byte; characters are 1-based.
    unsigned char& operator[](UInt8 inIndex) { return m_string[inIndex]; }
    unsigned char operator[](UInt8 inIndex) const { return m_string[inIndex]; }

    LString& Assign(const LString& inString) { return Assign(ConstStringPtr(inString)); }
    LString& Assign(ConstStringPtr inString);
    LString& Assign(const char* inCString);
    LString& Assign(const void* inText, UInt8 inLength);
    LString& Assign(unsigned char inChar);
    LString& Assign(char inChar) { return Assign((unsigned char)inChar); }
    LString& Assign(SInt32 inNumber);
    LString& Assign(Handle inHandle);  // the handle's bytes as text
    // Item inIndex of 'STR#' inResID from the resource chain; index 0 reads 'STR ' inResID.
    LString& Assign(ResIDT inResID, SInt16 inIndex);
    LString& Assign(long double inNumber, const NumFormatStringRec& inFormat,
                    const NumberParts& inParts);
    LString& AssignFourCharCode(FourCharCode inCode);

    LString& operator=(const LString& inString) { return Assign(inString); }
    LString& operator=(ConstStringPtr inString) { return Assign(inString); }
    LString& operator=(const char* inCString) { return Assign(inCString); }
    LString& operator=(unsigned char inChar) { return Assign(inChar); }
    LString& operator=(char inChar) { return Assign(inChar); }
    LString& operator=(SInt32 inNumber) { return Assign(inNumber); }

    LString& Append(const void* inText, UInt8 inLength);
    LString& Append(ConstStringPtr inString);
    LString& Append(const char* inCString);
    LString& Append(unsigned char inChar) { return Append(&inChar, 1); }
    LString& Append(SInt32 inNumber);
    LString& operator+=(const LString& inString) { return Append(ConstStringPtr(inString)); }
    LString& operator+=(ConstStringPtr inString) { return Append(inString); }
    LString& operator+=(const char* inCString) { return Append(inCString); }
    LString& operator+=(unsigned char inChar) { return Append(inChar); }
    LString& operator+=(char inChar) { return Append((unsigned char)inChar); }

    // Position (1-based) of the first match at or after inStartPos; 0 when none.
    UInt8 Find(const void* inText, UInt8 inLength, UInt8 inStartPos = 1) const;
    UInt8 Find(ConstStringPtr inString, UInt8 inStartPos = 1) const
    {
        return Find(inString + 1, inString[0], inStartPos);
    }
    UInt8 Find(unsigned char inChar, UInt8 inStartPos = 1) const
    {
        return Find(&inChar, 1, inStartPos);
    }
    // Position of the last match that starts at or before inStartPos; 0 when none.
    UInt8 ReverseFind(const void* inText, UInt8 inLength, UInt8 inStartPos = 255) const;
    UInt8 ReverseFind(ConstStringPtr inString, UInt8 inStartPos = 255) const
    {
        return ReverseFind(inString + 1, inString[0], inStartPos);
    }
    Boolean BeginsWith(ConstStringPtr inString) const;
    Boolean EndsWith(ConstStringPtr inString) const;
    Boolean Contains(ConstStringPtr inString) const { return Find(inString) != 0; }

    LString& Insert(const void* inText, UInt8 inLength, UInt8 inAtIndex);
    LString& Insert(ConstStringPtr inString, UInt8 inAtIndex)
    {
        return Insert(inString + 1, inString[0], inAtIndex);
    }
    LString& Remove(UInt8 inStartPos, UInt8 inCount);
    LString& Replace(UInt8 inStartPos, UInt8 inCount, const void* inText, UInt8 inLength);
    LString& Replace(UInt8 inStartPos, UInt8 inCount, ConstStringPtr inString)
    {
        return Replace(inStartPos, inCount, inString + 1, inString[0]);
    }
    void Truncate(UInt8 inLength);

    // Toolbox number (StringToNum rules).
    operator SInt32() const;
    // Free-form decimal number with the system's number parts.
    operator long double() const;
    operator double() const { return double(static_cast<long double>(*this)); }
    FourCharCode ToFourCharCode() const;

    // -1, 0, 1 by the Mac's sorting order.
    static SInt16 CompareBytes(const void* inLeft, const void* inRight, UInt8 inLeftLength,
                               UInt8 inRightLength);
    SInt16 CompareTo(ConstStringPtr inString) const;
    SInt16 CompareTo(const char* inCString) const;

    static StringPtr CopyPStr(ConstStringPtr inSource, StringPtr outDest,
                              SInt16 inDestSize = sizeof(Str255));
    static StringPtr AppendPStr(StringPtr ioBase, ConstStringPtr inAppend,
                                SInt16 inDestSize = sizeof(Str255));
    static StringPtr FourCharCodeToPStr(FourCharCode inCode, StringPtr outString);
    static void PStrToFourCharCode(ConstStringPtr inString, FourCharCode& outCode);
    // The number in the text read with the format; 0 when there is none.
    static long double StringToLongDouble(ConstStringPtr inString,
                                          const NumFormatStringRec& inFormat,
                                          const NumberParts& inParts);
    static StringPtr LongDoubleToString(long double inNumber, const NumFormatStringRec& inFormat,
                                        const NumberParts& inParts, StringPtr outString);
    // The free-form format and the current script's number parts (read afresh each time, so a
    // changed decimal separator is seen).
    static NumFormatStringRec GetFreeFormFormat();
    static NumberParts GetSystemNumberParts();

protected:
    LString(UInt8 inMaxLength, StringPtr inStorage) : m_string(inStorage), m_maxLength(inMaxLength)
    {
        m_string[0] = 0;
    }

private:
    StringPtr m_string;
    UInt8 m_maxLength;
};

inline bool operator==(const LString& a, ConstStringPtr b) { return a.CompareTo(b) == 0; }
inline bool operator!=(const LString& a, ConstStringPtr b) { return a.CompareTo(b) != 0; }
inline bool operator<(const LString& a, ConstStringPtr b) { return a.CompareTo(b) < 0; }
inline bool operator<=(const LString& a, ConstStringPtr b) { return a.CompareTo(b) <= 0; }
inline bool operator>(const LString& a, ConstStringPtr b) { return a.CompareTo(b) > 0; }
inline bool operator>=(const LString& a, ConstStringPtr b) { return a.CompareTo(b) >= 0; }
inline bool operator==(const LString& a, const LString& b) { return a.CompareTo(b) == 0; }
inline bool operator!=(const LString& a, const LString& b) { return a.CompareTo(b) != 0; }
inline bool operator<(const LString& a, const LString& b) { return a.CompareTo(b) < 0; }
inline bool operator<=(const LString& a, const LString& b) { return a.CompareTo(b) <= 0; }
inline bool operator>(const LString& a, const LString& b) { return a.CompareTo(b) > 0; }
inline bool operator>=(const LString& a, const LString& b) { return a.CompareTo(b) >= 0; }
inline bool operator==(const LString& a, const char* b) { return a.CompareTo(b) == 0; }
inline bool operator!=(const LString& a, const char* b) { return a.CompareTo(b) != 0; }
inline bool operator==(ConstStringPtr a, const LString& b) { return b.CompareTo(a) == 0; }
inline bool operator!=(ConstStringPtr a, const LString& b) { return b.CompareTo(a) != 0; }

template <class T> class TString : public LString {
public:
    TString() : LString(sizeof(T) - 1, m_storage) {}
    TString(const TString& inOriginal) : TString() { Assign(ConstStringPtr(inOriginal)); }
    TString(const LString& inOriginal) : TString() { Assign(ConstStringPtr(inOriginal)); }
    TString(ConstStringPtr inString) : TString() { Assign(inString); }
    TString(const char* inCString) : TString() { Assign(inCString); }
    TString(const void* inText, UInt8 inLength) : TString() { Assign(inText, inLength); }
    explicit TString(unsigned char inChar) : TString() { Assign(inChar); }
    explicit TString(SInt32 inNumber) : TString() { Assign(inNumber); }
    explicit TString(Handle inHandle) : TString() { Assign(inHandle); }
    TString(ResIDT inResID, SInt16 inIndex) : TString() { Assign(inResID, inIndex); }
    TString(long double inNumber, const NumFormatStringRec& inFormat, const NumberParts& inParts)
        : TString()
    {
        Assign(inNumber, inFormat, inParts);
    }

    TString& operator=(const TString& inString)
    {
        Assign(ConstStringPtr(inString));
        return *this;
    }
    using LString::operator=;

    // The string plus more text, cut at this type's room.
    template <class U> TString operator+(const U& inMore) const
    {
        TString result(*this);
        result += inMore;
        return result;
    }

private:
    T m_storage;
};

using LStr255 = TString<Str255>;
using LStr63 = TString<Str63>;
using LStr32 = TString<Str32>;
using LStr31 = TString<Str31>;
