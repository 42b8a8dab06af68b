// The framework binds the built Drevant plug-in at its fixed path under the root through
// CFPlugIn, copies slots 3 to 31 of its interface, and reaches it through the wrappers.
#include "devicemodule/api/DeviceStatus.h"
#include "devicemodule/api/DrevantPlugInIds.h"
#include "devicemodule/api/PlugInInterface.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "platform/cf/CoreFoundation.h"
#include "platform/core/MacErrors.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Scans the process's own memory map, where Linux lists one mapping per line with the path of the
// mapped file at its end. Only the tail of the path is matched, because the part before it is the
// test's own root. One matching line is enough: the module's code is still loaded.
bool DrevantCodeMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("Drevant.plugin/Contents/MacOS/Drevant") != std::string::npos)
            return true;
    return false;
}

// Each test gets a new fixture and so a new root. A module is present only where the test calls
// InstallDrevant, while the binding globals outlive the fixture.
class DeviceBindingTest : public ::testing::Test {
protected:
    // Runs before m_root is destroyed, so the module is let go while its bundle still exists, and
    // the next test starts unbound. It also runs after tests that bound nothing or have already
    // unbound.
    void TearDown() override { unload_library(); }

    // The module and the transport bundle beside it, as the build stages them.
    void InstallDrevant()
    {
        // Joining an absolute path with operator/ would discard the left operand, so the first
        // character is dropped to keep the target under the test's root.
        const fs::path target = m_root.root() / std::string(kDrevantPlugInPath).substr(1);
        // A recursive copy creates the target directory itself but not the directories above it.
        fs::create_directories(target.parent_path());
        fs::copy(fs::path(DREVANT_BUNDLE), target, fs::copy_options::recursive);
        fs::copy(fs::path(PONDREL_BUNDLE), target.parent_path() / "Pondrel.bundle", fs::copy_options::recursive);
    }
    // Looks the name up in the bundle behind gPluginRef, so a binding must exist. The result is
    // null when the bundle exports no such function. The string comes from a Create call and is
    // released here; the bundle comes from a Get call and is not.
    void* Exported(const char* name) const
    {
        CFStringRef symbol = CFStringCreateWithCString(nullptr, name, kCFStringEncodingASCII);
        void* address = CFBundleGetFunctionPointerForName(CFPlugInGetBundle(gPluginRef), symbol);
        CFRelease(symbol);
        return address;
    }

    testsupport::TempRoot m_root;
};

TEST_F(DeviceBindingTest, BindsTheBuiltModuleOnceAndCopiesItsOperations)
{
    InstallDrevant();
    // A Pascal string: the octal escape is the length byte, 7, for the seven letters after it.
    unsigned char name[] = "\007Drevant";
    ASSERT_EQ(load_library(name), noErr);
    EXPECT_EQ(gLibraryLoaded, 1);
    ASSERT_NE(gLLDAPI, nullptr);
    ASSERT_NE(gPluginRef, nullptr);
    PlugInHeaderInterface* const bound = gLLDAPI;

    // Slots 3 to 31, each the module's exported call of that name.
    const PlugInHeaderInterfaceTable& t = *gLLDAPI->table;
    // The pointers are cast to void* so that functions with different signatures fit one row type.
    const struct {
        const char* name;
        void* copied;
        void* slot;
    } slots[] = {
        {"FindScannerEx", (void*)lld::FindScannerEx, (void*)t.FindScannerEx},
        {"InitializeDriver", (void*)lld::InitializeDriver, (void*)t.InitializeDriver},
        {"TerminateDriver", (void*)lld::TerminateDriver, (void*)t.TerminateDriver},
        {"InitializeScanner", (void*)lld::InitializeScanner, (void*)t.InitializeScanner},
        {"GetADFMode", (void*)lld::GetADFMode, (void*)t.GetADFMode},
        {"GetScannerAbilityEx", (void*)lld::GetScannerAbilityEx, (void*)t.GetScannerAbilityEx},
        {"GetTPUMode", (void*)lld::GetTPUMode, (void*)t.GetTPUMode},
        {"SetTPUMode", (void*)lld::SetTPUMode, (void*)t.SetTPUMode},
        {"ResetScannerParameter", (void*)lld::ResetScannerParameter, (void*)t.ResetScannerParameter},
        {"SetScanParameter", (void*)lld::SetScanParameter, (void*)t.SetScanParameter},
        {"GetScanParameter", (void*)lld::GetScanParameter, (void*)t.GetScanParameter},
        {"DoCalibration", (void*)lld::DoCalibration, (void*)t.DoCalibration},
        {"StartScan", (void*)lld::StartScan, (void*)t.StartScan},
        {"ReadScan", (void*)lld::ReadScan, (void*)t.ReadScan},
        {"StopScan", (void*)lld::StopScan, (void*)t.StopScan},
        {"GetDataStatus", (void*)lld::GetDataStatus, (void*)t.GetDataStatus},
        {"GetScannerStatus", (void*)lld::GetScannerStatus, (void*)t.GetScannerStatus},
        {"GetCalibrationStatus", (void*)lld::GetCalibrationStatus, (void*)t.GetCalibrationStatus},
        {"GetShadingData", (void*)lld::GetShadingData, (void*)t.GetShadingData},
        {"SetShadingData", (void*)lld::SetShadingData, (void*)t.SetShadingData},
        {"SetAGData", (void*)lld::SetAGData, (void*)t.SetAGData},
        {"GetAGData", (void*)lld::GetAGData, (void*)t.GetAGData},
        {"TestScanner", (void*)lld::TestScanner, (void*)t.TestScanner},
        {"SelfCheck", (void*)lld::SelfCheck, (void*)t.SelfCheck},
        {"InitialButton", (void*)lld::InitialButton, (void*)t.InitialButton},
        {"ReadPushButton", (void*)lld::ReadPushButton, (void*)t.ReadPushButton},
        {"SetFirstGamma", (void*)lld::SetFirstGamma, (void*)t.SetFirstGamma},
        {"SetSecondGamma", (void*)lld::SetSecondGamma, (void*)t.SetSecondGamma},
        {"SetMaskingTable", (void*)lld::SetMaskingTable, (void*)t.SetMaskingTable},
    };
    // Slots 3 to 31 inclusive make 31 - 3 + 1 = 29 rows, so a forgotten row stops the build.
    static_assert(sizeof slots / sizeof slots[0] == 29);
    // The first check shows that the binding copied the right slot. The second shows that the slot
    // holds the function exported under that name, which would catch two entries swapped in the
    // module's own table.
    for (const auto& s : slots) {
        EXPECT_EQ(s.copied, s.slot) << s.name;
        EXPECT_EQ(s.copied, Exported(s.name)) << s.name;
    }

    // Bound already: the same interface object, still held once.
    ASSERT_EQ(load_library(name), noErr);
    EXPECT_EQ(gLLDAPI, bound);
    // A second load that took another reference without giving it back would leave 2 here.
    EXPECT_EQ(reinterpret_cast<InterfaceImpl*>(gLLDAPI)->refCount, 1u);

    // The wrappers reach the module: a rejected request answers the module's own status.
    UInt8 status = 0xEE;
    EXPECT_EQ(exec_GetScannerStatus(&status), kDeviceOK);
    tagScanParameter empty{};
    EXPECT_EQ(exec_SetScanParameter(&empty), kDeviceBadParameter);
    // Two results are kept apart: the return value says that the status call itself worked, while
    // the byte holds the status left by the rejected request before it.
    EXPECT_EQ(exec_GetScannerStatus(&status), kDeviceOK);
    EXPECT_EQ(status, kDeviceBadParameter);
}

TEST_F(DeviceBindingTest, UnbindingReleasesTheModuleAndABindingCanFollow)
{
    InstallDrevant();
    // The name is not needed for binding: null loads the same module.
    ASSERT_EQ(load_library(nullptr), noErr);
    // Without this check the later EXPECT_FALSE would also pass if the searched path never matched
    // anything.
    ASSERT_TRUE(DrevantCodeMapped());
    EXPECT_TRUE(unload_library());
    EXPECT_EQ(gLibraryLoaded, 0);
    EXPECT_EQ(gLLDAPI, nullptr);
    EXPECT_EQ(gPluginRef, nullptr);
    EXPECT_EQ(lld::GetScannerStatus, nullptr);
    EXPECT_FALSE(DrevantCodeMapped()) << "no instance holds the plug-in's code";
    UInt8 status = 0;
    // With the binding gone the wrapper answers a failure itself instead of calling through the
    // cleared pointer.
    EXPECT_EQ(exec_GetScannerStatus(&status), kDeviceFailure);

    // A second load in the same process shows that unbinding leaves nothing behind that blocks a
    // new one.
    ASSERT_EQ(load_library(nullptr), noErr);
    EXPECT_EQ(exec_GetScannerStatus(&status), kDeviceOK);
}

TEST_F(DeviceBindingTest, MissingModuleBindsNothingAndEveryWrapperFails)
{
    // InstallDrevant was not called, so the fixed path does not exist under this root.
    EXPECT_EQ(load_library(nullptr), fnfErr);
    EXPECT_EQ(gLibraryLoaded, 0);
    EXPECT_EQ(gLLDAPI, nullptr);
    EXPECT_EQ(lld::FindScannerEx, nullptr);

    unsigned char buffer[4] = {};
    tagTPUParameter tpu{};
    tagScanParameter scan{};
    SCANNERABILITYEX ability{};
    tagsDataStatus data{};
    tagsAgData ag{};
    char path[] = "/nowhere";
    // The arguments point at real storage, so the failures come from the absent binding and not
    // from null pointers.
    const UInt8 answers[] = {
        exec_FindScannerEx(path), exec_InitializeDriver(), exec_TerminateDriver(), exec_InitializeScanner(),
        exec_GetScannerAbilityEx(&ability), exec_GetTPUMode(&tpu), exec_SetTPUMode(&tpu),
        exec_SetScanParameter(&scan), exec_DoCalibration(0, 0, 0), exec_StartScan(),
        exec_ReadScan(buffer, buffer + 1, 1), exec_StopScan(), exec_GetDataStatus(&data),
        exec_GetScannerStatus(buffer), exec_GetCalibrationStatus(buffer), exec_SetAGData(&ag),
        exec_GetAGData(&ag), exec_TestScanner(0, 0, 0, 0), exec_SetFirstGamma(buffer, 1, 1),
        exec_SetSecondGamma(buffer, 1, 1), exec_SetMaskingTable(buffer),
    };
    // UInt8 is one byte, so the size in bytes is also the number of answers.
    static_assert(sizeof answers == 21);
    for (UInt8 answer : answers)
        EXPECT_EQ(answer, kDeviceFailure);

    // Releasing when nothing is bound only clears the flag.
    EXPECT_TRUE(unload_library());
    EXPECT_EQ(gLibraryLoaded, 0);
}

} // namespace
