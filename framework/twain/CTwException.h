// A TWAIN failure on its way up to the operation handler: the return code and the condition
// code the client is to see.
#pragma once

#include "platform/twain/TWAIN.h"

#include <exception>

class CTwException : public std::exception {
public:
    CTwException(TW_UINT16 result, TW_UINT16 condition) : m_result(result), m_condition(condition) {}

    TW_UINT16 GetResult() const { return m_result; }
    TW_UINT16 GetCondition() const { return m_condition; }
    const char* what() const noexcept override { return "TWAIN failure"; }

    [[noreturn]] static void Throw(TW_UINT16 result, TW_UINT16 condition);

private:
    TW_UINT16 m_result;
    TW_UINT16 m_condition;
};

// TWRC_FAILURE with TWCC_LOWMEMORY when p is null.
void ThrowIfTwNil_(const void* p);
void ThrowIfTwNot_(bool ok, TW_UINT16 result, TW_UINT16 condition);
