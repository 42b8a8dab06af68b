// The throw, fail and signal macros of the class library. Throw_ raises an LException with the
// code; the ThrowIf forms test a result first. Signals are debugging aids: they log to stderr and
// let the program go on.
#pragma once

#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

namespace UDebugging {
void Signal(const char* inText, const char* inFile, int inLine);
// A function rather than a macro body, so the condition is evaluated once; the text arguments are
// evaluated even when nothing is logged.
inline void SignalIf(bool inCondition, const char* inText, const char* inFile, int inLine)
{
    if (inCondition)
        Signal(inText, inFile, inLine);
}
}

// Resource Manager error without pulling its header into every user of these macros.
OSErr UException_ResError();

// Throws without testing, so even a code of 0 raises an exception; the ThrowIf forms do the
// testing.
#define Throw_(err) throw LException(ExceptionCode(err))
#define ThrowOSErr_(err) Throw_(err)
// The local copy evaluates err just once, so a call with side effects can stand as the argument.
// The do-while makes the macro a single statement that fits an if-else without braces. The value
// is cut to 16 bits: a status of 65536 becomes 0 and passes as noErr, so 32-bit results belong in
// ThrowIfOSStatus_.
#define ThrowIfOSErr_(err)                                                                      \
    do {                                                                                       \
        const OSErr thrownErr_ = OSErr(err);                                                   \
        if (thrownErr_ != noErr)                                                               \
            Throw_(thrownErr_);                                                                \
    } while (false)
// Keeps all 32 bits of the status, both for the test and for the code thrown.
#define ThrowIfOSStatus_(status)                                                                \
    do {                                                                                       \
        const OSStatus thrownStatus_ = OSStatus(status);                                       \
        if (thrownStatus_ != noErr)                                                            \
            Throw_(thrownStatus_);                                                             \
    } while (false)
// Tests at the width of ExceptionCode and throws for any value but 0, positive ones included.
#define ThrowIfError_(err)                                                                      \
    do {                                                                                       \
        const ExceptionCode thrownCode_ = ExceptionCode(err);                                  \
        if (thrownCode_ != 0)                                                                  \
            Throw_(thrownCode_);                                                               \
    } while (false)
// The exception carries only err_AssertFailed, not which condition held.
#define ThrowIf_(cond)                                                                          \
    do {                                                                                       \
        if (cond)                                                                              \
            Throw_(err_AssertFailed);                                                          \
    } while (false)
// The parentheses make the negation cover the whole condition: ThrowIfNot_(a || b) throws only
// when both are false.
#define ThrowIfNot_(cond) ThrowIf_(!(cond))
// Throws the same code whatever the cause; ThrowIfMemFail_ and ThrowIfResFail_ carry the manager's
// own error instead.
#define ThrowIfNil_(ptr)                                                                        \
    do {                                                                                       \
        if ((ptr) == nullptr)                                                                  \
            Throw_(err_NilPointer);                                                            \
    } while (false)
#define ThrowIfNULL_(ptr) ThrowIfNil_(ptr)
// MemError tells of the latest Memory Manager call, so this must directly follow the call it
// checks; another call in between can replace the error.
#define ThrowIfMemError_() ThrowIfOSErr_(MemError())
// A nil block throws the Memory Manager's error, or memFullErr when it reports none.
#define ThrowIfMemFail_(ptr)                                                                    \
    do {                                                                                       \
        if ((ptr) == nullptr) {                                                                \
            const OSErr memErr_ = MemError();                                                  \
            Throw_(memErr_ != noErr ? memErr_ : OSErr(memFullErr));                            \
        }                                                                                      \
    } while (false)
// Tests the error alone. GetResource can answer nil while ResError reports noErr, and this lets
// that through; ThrowIfResFail_ tests the handle.
#define ThrowIfResError_() ThrowIfOSErr_(UException_ResError())
// A nil resource throws the Resource Manager's error, or resNotFound when it reports none.
#define ThrowIfResFail_(h)                                                                      \
    do {                                                                                       \
        if ((h) == nullptr) {                                                                  \
            const OSErr resErr_ = UException_ResError();                                       \
            Throw_(resErr_ != noErr ? resErr_ : OSErr(resNotFound));                           \
        }                                                                                      \
    } while (false)

// The older Fail forms of the same checks.
#define FailOSErr_(err) ThrowIfOSErr_(err)
#define FailNIL_(ptr) ThrowIfNil_(ptr)
#define FailMemError_() ThrowIfMemError_()
#define FailResError_() ThrowIfResError_()
#define FailOSErr(err) ThrowIfOSErr_(err)
#define FailNIL(ptr) ThrowIfNil_(ptr)
#define FailMemError() ThrowIfMemError_()
#define FailResError() ThrowIfResError_()
// Unlike the other Fail forms this tests nothing and always throws. The message is not part of the
// expansion, so its expression is never evaluated.
#define Failure(err, message) Throw_(err)

// The signal forms are macros so that __FILE__ and __LINE__ name the place of use.
#define SignalStringLiteral_(text) UDebugging::Signal(text, __FILE__, __LINE__)
#define SignalPStr_(pstr) UDebugging::Signal("(Pascal string signal)", __FILE__, __LINE__)
#define SignalCStr_(cstr) UDebugging::Signal(cstr, __FILE__, __LINE__)
// The condition's source text becomes the message: SignalIf_(n > 3) logs n > 3 with file and line
// when it holds.
#define SignalIf_(cond) UDebugging::SignalIf(bool(cond), #cond, __FILE__, __LINE__)
#define SignalIfNot_(cond) UDebugging::SignalIf(!(cond), "!(" #cond ")", __FILE__, __LINE__)
// Logs the text of the expression, not the value of the error. As in ThrowIfOSErr_, only the low
// 16 bits are tested.
#define SignalIfOSErr_(err) UDebugging::SignalIf(OSErr(err) != noErr, #err, __FILE__, __LINE__)
// Logs a failed condition and goes on, so the code after it still runs with the condition false.
#define Assert_(cond) SignalIfNot_(cond)
