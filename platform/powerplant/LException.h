// The class library's exception: a 32-bit code (an OSErr, or a four-character code such as
// 'nilP') and an optional message.
#pragma once

#include "platform/powerplant/PPTypes.h"

#include <exception>
#include <string>

class LException : public std::exception {
public:
    explicit LException(ExceptionCode inErrorCode, ConstStringPtr inErrorString = nullptr);
    LException(ExceptionCode inErrorCode, const char* inErrorText);

    ExceptionCode GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(ExceptionCode inErrorCode);
    // The message as a Pascal string (empty when none); answers outString.
    StringPtr GetErrorString(Str255 outString) const;
    void SetErrorString(ConstStringPtr inErrorString);

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    void UpdateWhat();

    ExceptionCode m_errorCode;
    std::string m_text;
    std::string m_what;
};
