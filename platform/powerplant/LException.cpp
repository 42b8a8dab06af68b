/*
 * Holds an error code and an optional text, together with the finished string that what() returns.
 * Each constructor and setter ends in UpdateWhat, because what() may not throw and only hands out
 * a pointer into m_what; that pointer is good until the next change.
 */
#include "platform/powerplant/LException.h"

#include "platform/core/PascalStrings.h"

#include <cstdio>

LException::LException(ExceptionCode inErrorCode, ConstStringPtr inErrorString)
    : m_errorCode(inErrorCode)
{
    if (inErrorString)
        m_text = PascalToString(inErrorString);
    UpdateWhat();
}

LException::LException(ExceptionCode inErrorCode, const char* inErrorText)
    : m_errorCode(inErrorCode), m_text(inErrorText ? inErrorText : "")
{
    UpdateWhat();
}

void LException::SetErrorCode(ExceptionCode inErrorCode)
{
    m_errorCode = inErrorCode;
    UpdateWhat();
}

StringPtr LException::GetErrorString(Str255 outString) const
{
    SetPascalString(outString, 255, m_text);
    return outString;
}

void LException::SetErrorString(ConstStringPtr inErrorString)
{
    m_text = inErrorString ? PascalToString(inErrorString) : std::string();
    UpdateWhat();
}

// "LException 'nilP'" for a printable four-character code, "LException -43" otherwise.
void LException::UpdateWhat()
{
    char buffer[48];
    const UInt32 code = UInt32(m_errorCode);
    // Four printable bytes need a value above 0xFFFF, but that alone is not enough: -43 is
    // 0xFFFFFFD5, whose first byte 0xFF fails the range test, so it prints as a number.
    bool printable = code > 0xFFFF;
    for (int shift = 24; printable && shift >= 0; shift -= 8) {
        const unsigned char c = (code >> shift) & 0xFF;
        printable = c >= 0x20 && c < 0x7F;
    }
    if (printable)
        std::snprintf(buffer, sizeof buffer, "LException '%c%c%c%c'", char(code >> 24),
                      char(code >> 16), char(code >> 8), char(code));
    else
        std::snprintf(buffer, sizeof buffer, "LException %d", int(m_errorCode));
    m_what = buffer;
    if (!m_text.empty())
        m_what += ": " + m_text;
}
