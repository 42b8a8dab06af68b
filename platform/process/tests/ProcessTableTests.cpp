/*
 * Checks the process table through the Process Manager calls: walking it, reading records,
 * comparing numbers and changing the front process. Processes are launched under made-up names and
 * signatures and ended again by Reset after each test, so a test starts with only the current
 * process listed. No events are sent here.
 */
#include "platform/process/ProcessTestAPI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Turns a Pascal string into a C++ one: the first byte is the length, and the characters follow.
std::string NameOf(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The driver's FindProcess: walk the table, match type and signature, then the name.
bool Find(OSType type, OSType signature, const std::string& name, ProcessSerialNumber& out)
{
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        Str31 buffer;
        ProcessInfoRec info{};
        info.processInfoLength = kProcessInfoRecLength32;
        info.processName = buffer;
        info.processAppSpec = nullptr;
        // GetNextProcess has already moved psn on, so skipping a process whose record cannot be
        // read does not repeat it.
        if (GetProcessInformation(&psn, &info) != noErr)
            continue;
        if (info.processType == type && info.processSignature == signature && NameOf(buffer) == name) {
            out = psn;
            return true;
        }
    }
    return false;
}

class ProcessTable : public ::testing::Test {
protected:
    void TearDown() override { process_test::Reset(); }
};

TEST_F(ProcessTable, LaunchedProcessesAreFoundByTypeSignatureAndName)
{
    const ProcessSerialNumber monitor = process_test::Launch("Quillorantine", 'APPL', 'MWQ%');
    // A second process with the same type but another signature, so the search has something to
    // pass over.
    process_test::Launch("Other", 'APPL', 'OTHR');
    ProcessSerialNumber found{};
    ASSERT_TRUE(Find('APPL', 'MWQ%', "Quillorantine", found));
    Boolean same = false;
    EXPECT_EQ(SameProcess(&found, &monitor, &same), noErr);
    EXPECT_TRUE(same);
    EXPECT_FALSE(Find('APPL', 'MWQ%', "quillorantine", found));  // names are case-sensitive

    ASSERT_EQ(process_test::Quit(monitor), noErr);
    EXPECT_FALSE(Find('APPL', 'MWQ%', "Quillorantine", found));
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    // Quit removes the process from the table, so its number is unknown from then on, also to a
    // second Quit.
    EXPECT_EQ(GetProcessInformation(&monitor, &info), procNotFound);
    EXPECT_EQ(process_test::Quit(monitor), procNotFound);
}

TEST_F(ProcessTable, CurrentProcessWalkEndAndRecordChecks)
{
    process_test::SetCurrentProcessInfo("Client", 'APPL', 'CLNT');
    ProcessSerialNumber current, viaConstant{0, kCurrentProcess};
    ASSERT_EQ(GetCurrentProcess(&current), noErr);
    Boolean same = false;
    // SameProcess resolves both numbers before comparing, so the constant equals the real number
    // although the values differ.
    ASSERT_EQ(SameProcess(&current, &viaConstant, &same), noErr);
    EXPECT_TRUE(same);

    FSSpec spec{};
    Str31 name;
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    info.processName = name;
    info.processAppSpec = &spec;
    ASSERT_EQ(GetProcessInformation(&viaConstant, &info), noErr);
    EXPECT_EQ(NameOf(name), "Client");
    EXPECT_EQ(info.processSignature, OSType('CLNT'));
    // The current process has no file spec, so the name is put into an otherwise empty one.
    EXPECT_EQ(NameOf(spec.name), "Client");
    // Neither 60 nor the size of the record, so the call must refuse it.
    info.processInfoLength = 12;
    EXPECT_EQ(GetProcessInformation(&viaConstant, &info), paramErr);

    ProcessSerialNumber psn{0, kNoProcess};
    int count = 0;
    while (GetNextProcess(&psn) == noErr)
        ++count;
    // With nothing launched, the walk yields the current process alone and leaves psn at
    // kNoProcess.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(psn.lowLongOfPSN, kNoProcess);
    pid_t pid = 0;
    EXPECT_EQ(GetProcessPID(&current, &pid), noErr);
    EXPECT_EQ(pid, getpid());
}

TEST_F(ProcessTable, FrontProcessFollowsSetFrontAndQuit)
{
    ProcessSerialNumber current, front;
    GetCurrentProcess(&current);
    GetFrontProcess(&front);
    Boolean same = false;
    SameProcess(&current, &front, &same);
    EXPECT_TRUE(same);
    const ProcessSerialNumber other = process_test::Launch("Other", 'APPL', 'OTHR');
    ASSERT_EQ(SetFrontProcess(&other), noErr);
    GetFrontProcess(&front);
    SameProcess(&other, &front, &same);
    EXPECT_TRUE(same);
    process_test::Quit(other);
    // A refused call must leave the front process alone. Quit had already handed the front back to
    // the current process, as the last check confirms.
    EXPECT_EQ(SetFrontProcess(&other), procNotFound);
    GetFrontProcess(&front);
    SameProcess(&current, &front, &same);
    EXPECT_TRUE(same);
}

}  // namespace
