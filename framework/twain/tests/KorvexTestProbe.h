// The record the test framework's handlers fill: passed as the data of any operation, it tells
// which handler ran and what the protocol manager's state was, and can make the handler throw.
#pragma once

#include "platform/twain/TWAIN.h"

#include <cstdint>

struct KorvexTestProbe {
    static constexpr uint32_t kMagic = 0x4B545052; // 'KTPR'
    uint32_t magic = kMagic;
    // Set by the test.
    TW_UINT16 answer = TWRC_SUCCESS; // the handler's result when it does not throw
    TW_UINT16 throwResult = 0;       // non-zero: throw CTwException(throwResult, throwCondition)
    TW_UINT16 throwCondition = 0;
    bool throwOther = false;         // throw something that is not a TWAIN exception
    // Filled by the handler.
    char handler[40] = {};
    TW_UINT32 DG = 0;
    TW_UINT16 DAT = 0;
    TW_UINT16 MSG = 0;
    int32_t state = -1;
    TW_UINT16 twStatusAtEntry = 0xFFFF;
    TW_UINT16 twMessage = 0;
    bool isUiLess = true;
    int16_t curResFile = 0;
    int16_t resRefNum = 0;
    uint32_t handlerCalls = 0; // every handler call of the framework so far, this one included
    uint32_t disposeCalls = 0;
    unsigned char appProductName[34] = {};
};
