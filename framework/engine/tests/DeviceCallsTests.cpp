// The call wrappers against a scripted device: each wrapper reaches its own slot with its
// arguments, a busy device is asked again at least 31 ticks apart and given up on after the
// limit, and a failed call always answers a failure status.
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "platform/core/MacTime.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The scripted device: every operation logs itself and takes its answer from the script; the
// status byte is what GetScannerStatus reports.
struct Answer {
    // Zero is a failure; any other value is a success.
    SInt32 result;
    UInt8 status;
};
// Global because the slots are plain function pointers: the lambdas behind them can capture
// nothing. SetUp replaces the whole object, so no answer or log entry passes from one test to the
// next.
struct Script {
    std::deque<Answer> answers;  // empty: success
    // Keeps the status of the last scripted answer until another answer replaces it. A call made
    // with an empty script leaves it unchanged.
    UInt8 statusByte = 0;
    std::vector<std::string> calls;
    // The tick at which each call began, in step with calls.
    std::vector<UInt32> callTicks;
    // The arguments of successive calls run together in one list, so a test that compares them
    // clears it before each call.
    std::vector<uintptr_t> arguments;
    int releases = 0;
} gScript;

// Moves only when FakeSleep is called or an operation is answered, so the timing is exact and a
// long wait costs no real time.
UInt32 gFakeTicks = 0;
UInt32 FakeTicks() { return gFakeTicks; }
void FakeSleep(UInt32 ticks) { gFakeTicks += ticks; }

// Logs the call before moving the clock, so callTicks holds the start of the attempt. With a
// script it takes the front answer and stores its status before returning, ready for the wrapper
// to fetch after a failure. Without one it returns 1, a success.
SInt32 Answered(const char* name, std::initializer_list<uintptr_t> args)
{
    gScript.calls.push_back(name);
    gScript.callTicks.push_back(gFakeTicks);
    gScript.arguments.insert(gScript.arguments.end(), args);
    gFakeTicks += 2;  // a call takes a little time
    if (gScript.answers.empty())
        return 1;
    const Answer a = gScript.answers.front();
    gScript.answers.pop_front();
    gScript.statusByte = a.status;
    return a.result;
}

// Turns pointers and integers alike into uintptr_t, so that one vector can hold the arguments of
// every operation.
template <class T> uintptr_t U(T v) { return uintptr_t(v); }

// The table starts zeroed, so slots not assigned here, such as GetADFMode, stay null.
PlugInHeaderInterfaceTable MakeTable()
{
    PlugInHeaderInterfaceTable t{};
    // Counts the release and clears the caller's pointer. Nothing is freed, because the interface
    // is a member of the fixture.
    t.Release = [](PlugInHeaderInterface** p) -> UInt32 { ++gScript.releases; *p = nullptr; return 0; };
    t.FindScannerEx = [](char* a) { return Answered("FindScannerEx", {U(a)}); };
    t.InitializeDriver = [] { return Answered("InitializeDriver", {}); };
    t.TerminateDriver = [] { return Answered("TerminateDriver", {}); };
    t.InitializeScanner = [] { return Answered("InitializeScanner", {}); };
    t.GetScannerAbilityEx = [](SCANNERABILITYEX* a) { return Answered("GetScannerAbilityEx", {U(a)}); };
    t.GetTPUMode = [](tagTPUParameter* a) { return Answered("GetTPUMode", {U(a)}); };
    t.SetTPUMode = [](tagTPUParameter* a) { return Answered("SetTPUMode", {U(a)}); };
    t.SetScanParameter = [](tagScanParameter* a) { return Answered("SetScanParameter", {U(a)}); };
    t.DoCalibration = [](UInt8 a, UInt8 b, UInt16 c) { return Answered("DoCalibration", {a, b, c}); };
    t.StartScan = [] { return Answered("StartScan", {}); };
    t.ReadScan = [](unsigned char* a, unsigned char* b, UInt32 c) { return Answered("ReadScan", {U(a), U(b), c}); };
    t.StopScan = [] { return Answered("StopScan", {}); };
    t.GetDataStatus = [](tagsDataStatus* a) { return Answered("GetDataStatus", {U(a)}); };
    // Does not go through Answered. The wrappers ask for the status after a failed call, and
    // logging that here would add to the call count and use up a scripted answer meant for the
    // next attempt.
    t.GetScannerStatus = [](unsigned char* s) -> SInt32 {
        *s = gScript.statusByte;
        return 1;
    };
    t.GetCalibrationStatus = [](unsigned char* a) { return Answered("GetCalibrationStatus", {U(a)}); };
    t.SetAGData = [](tagsAgData* a) { return Answered("SetAGData", {U(a)}); };
    t.GetAGData = [](tagsAgData* a) { return Answered("GetAGData", {U(a)}); };
    t.TestScanner = [](UInt8 a, UInt8 b, UInt8 c, UInt8 d) { return Answered("TestScanner", {a, b, c, d}); };
    t.SetFirstGamma = [](unsigned char* a, UInt8 b, UInt32 c) { return Answered("SetFirstGamma", {U(a), b, c}); };
    t.SetSecondGamma = [](unsigned char* a, UInt8 b, UInt32 c) { return Answered("SetSecondGamma", {U(a), b, c}); };
    t.SetMaskingTable = [](unsigned char* a) { return Answered("SetMaskingTable", {U(a)}); };
    return t;
}

const PlugInHeaderInterfaceTable kTable = MakeTable();

// Binds the wrappers to the scripted table by setting the globals directly, without load_library
// or a plug-in on disk.
class DeviceCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScript = Script{};
        gFakeTicks = 1000;
        SetDeviceCallClockForTests(FakeTicks, FakeSleep);
        m_interface.table = &kTable;
        // The interface must be in place before dispatch_function, which fills the lld pointers
        // from its table.
        gLLDAPI = &m_interface;
        gLibraryLoaded = 1;
        dispatch_function();
    }
    void TearDown() override
    {
        // gLLDAPI points into this fixture, so it has to be cleared before the fixture is
        // destroyed.
        unload_library();
        // Two null pointers bring back the real clock.
        SetDeviceCallClockForTests(nullptr, nullptr);
    }
    // Queues refusals that the wrappers retry. Once they are used up the empty script means
    // success, so Busy(3) gives three refused attempts and a fourth that succeeds.
    static void Busy(int times)
    {
        for (int i = 0; i < times; ++i)
            gScript.answers.push_back({0, kDeviceMotorMoving});
    }

    PlugInHeaderInterface m_interface{};
};

TEST_F(DeviceCallsTest, EachWrapperReachesItsOperationWithItsArguments)
{
    char path[] = "/transport";
    unsigned char bytes[8] = {};
    SCANNERABILITYEX ability{};
    tagTPUParameter tpu{};
    tagScanParameter scan{};
    tagsDataStatus data{};
    tagsAgData ag{};
    // Each call takes a void* and casts it back, so wrappers with different parameters share one
    // function pointer type. Values within a row differ, so swapped arguments would show. 0x1234
    // does not fit in 8 bits and 0x20000 does not fit in 16, so a narrowed argument would show as
    // well.
    const struct {
        const char* name;
        UInt8 (*call)(void*);
        std::vector<uintptr_t> arguments;
    } cases[] = {
        {"FindScannerEx", [](void* p) { return exec_FindScannerEx(static_cast<char*>(p)); }, {U(path)}},
        {"InitializeDriver", [](void*) { return exec_InitializeDriver(); }, {}},
        {"TerminateDriver", [](void*) { return exec_TerminateDriver(); }, {}},
        {"InitializeScanner", [](void*) { return exec_InitializeScanner(); }, {}},
        {"GetScannerAbilityEx", [](void* p) { return exec_GetScannerAbilityEx(static_cast<SCANNERABILITYEX*>(p)); }, {U(&ability)}},
        {"GetTPUMode", [](void* p) { return exec_GetTPUMode(static_cast<tagTPUParameter*>(p)); }, {U(&tpu)}},
        {"SetTPUMode", [](void* p) { return exec_SetTPUMode(static_cast<tagTPUParameter*>(p)); }, {U(&tpu)}},
        {"SetScanParameter", [](void* p) { return exec_SetScanParameter(static_cast<tagScanParameter*>(p)); }, {U(&scan)}},
        {"DoCalibration", [](void*) { return exec_DoCalibration(4, 2, 0x1234); }, {4, 2, 0x1234}},
        {"StartScan", [](void*) { return exec_StartScan(); }, {}},
        {"ReadScan", [](void* p) { auto* b = static_cast<unsigned char*>(p); return exec_ReadScan(b, b + 1, 7); }, {U(bytes), U(bytes + 1), 7}},
        {"StopScan", [](void*) { return exec_StopScan(); }, {}},
        {"GetDataStatus", [](void* p) { return exec_GetDataStatus(static_cast<tagsDataStatus*>(p)); }, {U(&data)}},
        {"GetCalibrationStatus", [](void* p) { return exec_GetCalibrationStatus(static_cast<unsigned char*>(p)); }, {U(bytes)}},
        {"SetAGData", [](void* p) { return exec_SetAGData(static_cast<tagsAgData*>(p)); }, {U(&ag)}},
        {"GetAGData", [](void* p) { return exec_GetAGData(static_cast<tagsAgData*>(p)); }, {U(&ag)}},
        {"TestScanner", [](void*) { return exec_TestScanner(1, 2, 3, 4); }, {1, 2, 3, 4}},
        {"SetFirstGamma", [](void* p) { return exec_SetFirstGamma(static_cast<unsigned char*>(p), 3, 256); }, {U(bytes), 3, 256}},
        {"SetSecondGamma", [](void* p) { return exec_SetSecondGamma(static_cast<unsigned char*>(p), 1, 0x20000); }, {U(bytes), 1, 0x20000}},
        {"SetMaskingTable", [](void* p) { return exec_SetMaskingTable(static_cast<unsigned char*>(p)); }, {U(bytes)}},
    };
    // Matched to cases by index, with null where the lambda ignores its argument. The assertion
    // below compares only the lengths, so a new row must go in the same position in both.
    void* const pointers[] = {path, nullptr, nullptr, nullptr, &ability, &tpu, &tpu, &scan, nullptr, nullptr,
                              bytes, nullptr, &data, bytes, &ag, &ag, nullptr, bytes, bytes, bytes};
    static_assert(sizeof pointers / sizeof pointers[0] == sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        gScript.calls.clear();
        gScript.arguments.clear();
        EXPECT_EQ(cases[i].call(pointers[i]), kDeviceOK) << cases[i].name;
        // The empty script succeeds at once, so more than one entry would mean a needless retry.
        // It must hold before calls[0] is read.
        ASSERT_EQ(gScript.calls.size(), 1u) << cases[i].name;
        EXPECT_EQ(gScript.calls[0], cases[i].name);
        EXPECT_EQ(gScript.arguments, cases[i].arguments) << cases[i].name;
    }

    // The status wrapper reads the byte itself.
    gScript.statusByte = kDeviceWarmingUp;
    // This wrapper is checked apart from the table because its slot leaves no entry in the log.
    UInt8 status = 0;
    EXPECT_EQ(exec_GetScannerStatus(&status), kDeviceOK);
    EXPECT_EQ(status, kDeviceWarmingUp);
}

TEST_F(DeviceCallsTest, BusyDeviceIsAskedAgainAtLeast31TicksApart)
{
    Busy(3);
    EXPECT_EQ(exec_StartScan(), kDeviceOK);
    ASSERT_EQ(gScript.calls.size(), 4u);
    for (size_t i = 1; i < gScript.callTicks.size(); ++i) {
        // Measured from the end of the previous attempt (a call takes 2 ticks here).
        EXPECT_GE(gScript.callTicks[i] - (gScript.callTicks[i - 1] + 2), 31u) << i;
        // For example, a first attempt at tick 1000 ends at 1002, so the second must start at 1033
        // or 1034. The upper bound catches a wait that is longer than needed.
        EXPECT_LE(gScript.callTicks[i] - (gScript.callTicks[i - 1] + 2), 32u) << i;
    }
}

TEST_F(DeviceCallsTest, OneAttemptOnlyWhileRetryIsDisabled)
{
    // One refusal for each guarded call, and one left over for the call after the guards.
    Busy(3);
    {
        StDisableCommandRetry outer;
        {
            StDisableCommandRetry inner;
            // The refusal itself is returned after a single attempt.
            EXPECT_EQ(exec_StopScan(), kDeviceMotorMoving);
        }
        // The guards nest: the end of the inner one must not switch retrying back on while the
        // outer one lives.
        EXPECT_EQ(exec_StopScan(), kDeviceMotorMoving) << "the outer guard still holds";
    }
    EXPECT_EQ(gScript.calls.size(), 2u);
    EXPECT_EQ(sDisableCommandRetry.Get(), 0);
    // Takes the third refusal, waits, then succeeds on the empty script: two more calls on top of
    // the two guarded ones, four in all.
    EXPECT_EQ(exec_StopScan(), kDeviceOK) << "retried once the guards are gone";
    EXPECT_EQ(gScript.calls.size(), 4u);
}

TEST_F(DeviceCallsTest, DeviceBusyBeyondTheLimitIsGivenUpOn)
{
    // Far more refusals than fit within the limit, so the script cannot run dry and turn into a
    // success.
    Busy(100000);
    const UInt32 start = gFakeTicks;
    EXPECT_EQ(exec_SetTPUMode(nullptr), kDeviceMotorMoving);
    // An attempt takes 2 ticks and the wait 31 or 32, so a round is 33 or 34 ticks. A minute is
    // 3600 ticks, which gives about 106 to 109 attempts, inside the bounds of 100 and 120. Asking
    // without a wait would make far more.
    ASSERT_GT(gScript.calls.size(), 100u) << "a minute of attempts";
    EXPECT_LT(gScript.calls.size(), 120u);
    // The last attempt may start a little past the limit, by no more than one interval and one
    // call. The next check makes sure the wrapper does not give up early.
    EXPECT_LE(gScript.callTicks.back() - start, kBusyRetryLimit + kBusyRetryInterval + 2);
    EXPECT_GE(gFakeTicks - start, kBusyRetryLimit);
}

TEST_F(DeviceCallsTest, FailedCallsAlwaysAnswerAFailureStatus)
{
    // After a zero result the wrapper answers the status byte, unless that byte is zero or
    // kDeviceStatusAccepted, which become kDeviceFailure.
    const struct {
        Answer answer;
        UInt8 expected;
    } cases[] = {
        {{0, 0}, kDeviceFailure},              // nothing stored: not a success
        {{0, kDeviceStatusAccepted}, kDeviceFailure},  // would read as success to the callers
        {{0, kDeviceBadParameter}, kDeviceBadParameter},
        {{0, kDeviceNotFound}, kDeviceNotFound},
        {{0, kDeviceWarmingUp}, kDeviceWarmingUp},
        {{1, kDeviceBadParameter}, kDeviceOK},  // a success does not read the byte
        {{-1, kDeviceFailure}, kDeviceOK},      // any non-zero result is a success
    };
    for (const auto& c : cases) {
        // Exactly one answer is scripted. A retry would find the script empty and answer
        // kDeviceOK, so the kDeviceWarmingUp row also shows that this status is not retried.
        gScript.answers = {c.answer};
        EXPECT_EQ(exec_InitializeScanner(), c.expected) << c.answer.result << " " << int(c.answer.status);
    }
}

TEST_F(DeviceCallsTest, UnboundWrappersCallNothing)
{
    // Only the flag is cleared. The interface and the copied pointers are still set, so the flag
    // alone must hold the wrapper back.
    gLibraryLoaded = 0;
    EXPECT_EQ(exec_InitializeDriver(), kDeviceFailure);
    EXPECT_TRUE(gScript.calls.empty());
}

TEST_F(DeviceCallsTest, UnbindingReleasesTheInterfaceThroughItsOwnSlot)
{
    // TearDown unbinds once more after this, when no interface is left to release.
    EXPECT_TRUE(unload_library());
    EXPECT_EQ(gScript.releases, 1);
    EXPECT_EQ(gLLDAPI, nullptr);
    EXPECT_EQ(gLibraryLoaded, 0);
}

// With the real clock the wrapper sleeps between attempts.
TEST_F(DeviceCallsTest, RealClockWaitsOutTheInterval)
{
    SetDeviceCallClockForTests(nullptr, nullptr);
    // One refusal means one real wait, 31 ticks or a little over half a second.
    Busy(1);
    const UInt32 before = TickCount();
    EXPECT_EQ(exec_GetTPUMode(nullptr), kDeviceOK);
    EXPECT_EQ(gScript.calls.size(), 2u);
    // Only a lower bound is checked, since a real sleep can last longer than asked.
    EXPECT_GE(TickCount() - before, 31u);
}

} // namespace
