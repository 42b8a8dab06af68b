// The throw macros carry the code the caller relies on: OSErr values sign-extended, the class
// library's four-character codes, and the Memory and Resource Manager errors.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/MacMemory.h"
#include "platform/powerplant/UException.h"
#include "platform/resources/MacResources.h"

namespace {

// The code thrown, or 0 when nothing was thrown.
ExceptionCode CodeOf(const std::function<void()>& body)
{
    // Only LException is turned into a code. Any other exception passes through and fails the
    // test, so it cannot be mistaken for the 0 that means nothing was thrown.
    try {
        body();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

TEST(Exception, MacrosCarryTheirCodes)
{
    // One nil and one valid pointer for the nil checks. The lambdas that use them capture by
    // reference, so both must outlive the table.
    int* none = nullptr;
    int some = 1;
    // The cases run in order and the Memory Manager keeps its last error between them. The
    // ThrowIfMemFail_ case therefore first makes and disposes a good handle, clearing what
    // NewHandle(-1) left. With no error set, a nil pointer must still throw memFullErr.
    struct Case {
        const char* what;
        std::function<void()> body;
        ExceptionCode code;
    } cases[] = {
        {"Throw_ OSErr", [] { Throw_(fnfErr); }, -43},
        {"Throw_ code", [] { Throw_(err_NilPointer); }, 'nilP'},
        {"ThrowIfOSErr_ error", [] { ThrowIfOSErr_(OSErr(-108)); }, -108},
        {"ThrowIfOSErr_ noErr", [] { ThrowIfOSErr_(noErr); }, 0},
        {"ThrowIfOSStatus_", [] { ThrowIfOSStatus_(OSStatus(-9874)); }, -9874},
        {"ThrowIfError_", [] { ThrowIfError_(ExceptionCode('asrt')); }, 'asrt'},
        {"ThrowIf_ true", [] { ThrowIf_(1 + 1 == 2); }, err_AssertFailed},
        {"ThrowIf_ false", [] { ThrowIf_(false); }, 0},
        {"ThrowIfNot_", [] { ThrowIfNot_(false); }, 'asrt'},
        {"ThrowIfNil_ nil", [&] { ThrowIfNil_(none); }, 'nilP'},
        {"ThrowIfNil_ pointer", [&] { ThrowIfNil_(&some); }, 0},
        {"ThrowIfNULL_", [&] { ThrowIfNULL_(none); }, 'nilP'},
        {"FailOSErr", [] { FailOSErr(OSErr(-34)); }, -34},
        {"FailNIL", [&] { FailNIL(none); }, 'nilP'},
        {"ThrowIfMemError_", [] { NewHandle(-1); ThrowIfMemError_(); }, memFullErr},
        {"ThrowIfMemFail_ without an error", [&] { DisposeHandle(NewHandle(1)); ThrowIfMemFail_(none); }, memFullErr},
        {"ThrowIfResFail_ missing", [] { Handle h = GetResource('Zzzz', 9999); ThrowIfResFail_(h); }, resNotFound},
        {"ThrowIfResError_", [] { GetResource('Zzzz', 9999); ThrowIfResError_(); }, resNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf(c.body), c.code) << c.what;
}

TEST(Exception, TextAndWhat)
{
    // A Pascal string: the first byte is the length, 4, and no terminator follows the text.
    const unsigned char message[] = {4, 'g', 'o', 'n', 'e'};
    LException e(fnfErr, message);
    Str255 text;
    e.GetErrorString(text);
    EXPECT_EQ(text[0], 4);
    EXPECT_STREQ(e.what(), "LException -43: gone");
    // A four-character code is shown as quoted characters and an OSErr as a number. Without a
    // message the colon and text are left out.
    EXPECT_STREQ(LException(err_NilPointer).what(), "LException 'nilP'");
    // Callers that keep 16 bits of a code get its low half.
    EXPECT_EQ(SInt16(LException('nilP').GetErrorCode()), SInt16(0x6C50));
}

TEST(Exception, SignalsOnlyLog)
{
    testing::internal::CaptureStderr();
    // This condition holds, so it is logged with its text, "true". SignalIfNot_(true) has nothing
    // to report, which is why "!(true)" must be missing from the log.
    SignalIf_(true);
    SignalIfNot_(true);
    SignalStringLiteral_("checked");
    // A failed Assert_ neither throws nor ends the program; the test has to reach the lines after
    // it.
    Assert_(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("checked"), std::string::npos);
    EXPECT_NE(log.find("true"), std::string::npos);
    EXPECT_EQ(log.find("!(true)"), std::string::npos);
}

} // namespace
