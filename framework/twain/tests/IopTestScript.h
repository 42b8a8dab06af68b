// What the test double of the source controller (IopTestDouble.cpp, in the state-test
// framework) answers, and what it saw. A test program exports KorvexIopTestScript(); the double
// finds it by name each time it is called, so the script outlives the framework's loads.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/twain/TWAIN.h"

#include <cstdint>
#include <cstring>

struct IopTestScript {
    // Answers.
    SInt16 initialize = 0;
    SInt16 setupCapabilities = 0;
    TW_UINT16 setupCapabilitiesThrows = 0; // non-zero: throw TWRC_FAILURE with this condition
    SInt16 enable = 0;
    bool openUserInterface = true;
    SInt16 showUserInterface = 0;
    SInt16 uiOffCapabilities = 0;
    TW_UINT16 setupMemXfer = TWRC_SUCCESS;
    TW_UINT32 setupMemPreferred = 0; // non-zero: the controller's preferred size
    TW_UINT16 imageInfo = TWRC_SUCCESS;
    struct Strip {
        TW_UINT16 result;
        TW_UINT32 rows;
    };
    // The memory transfers in turn; past the last, the last one again.
    Strip strips[8] = {{TWRC_XFERDONE, 1}};
    int stripCount = 1;
    TW_UINT16 nativeXfer = TWRC_XFERDONE;
    TW_UINT16 fileXfer = TWRC_XFERDONE;
    SInt16 pendingXfer = 0;
    TW_UINT16 pendingCount = 0;
    SInt32 xferCountAtEnd = 0x7FFF; // another value: CAP_XFERCOUNT set to it at the end of a transfer
    SInt16 pendingGet = 0;
    SInt16 pendingReset = 0;
    bool filmUnitConnected = true;

    // Seen.
    char calls[4096] = {};
    int stripsTaken = 0;
    int constructed = 0;
    int destroyed = 0;
    TW_UINT16 conditionAtDestruction = 0xFFFF;
    int32_t stateAtDestruction = -1;
    bool storeAtDestruction = true; // whether the capability store still existed

    void Record(const char* call)
    {
        const size_t used = std::strlen(calls);
        if (used + std::strlen(call) + 2 < sizeof calls) {
            std::strcat(calls, call);
            std::strcat(calls, " ");
        }
    }
};

using IopTestScriptProc = IopTestScript* (*)();
inline constexpr const char* kIopTestScriptSymbol = "KorvexIopTestScript";
