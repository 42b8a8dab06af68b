// Finding and initialising the scanner on the scripted device, the short query cycles, and
// closing the driver.
#include "ScriptedDevice.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CThread.h"
#include "framework/film/CVoraOneAttachment.h"
#include "framework/engine/DeviceStatusRule.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using scripted::gDevice;
using Names = std::vector<std::string>;

class ScannerQueriesTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        scripted::Fixture::SetUp();
        alerts_test::Reset();
    }
    void TearDown() override
    {
        // Initialize adds threads to a process-wide list. Clearing it after each test lets the
        // count of 2 below hold whatever ran before; the scanner, a local of the test body, is
        // already destroyed by then.
        CThread::CleanupThreads();
        scripted::Fixture::TearDown();
    }
};

TEST_F(ScannerQueriesTest, InitializeFindsTheScannerAndKeepsItsAbilities)
{
    CLV102 scanner;
    ASSERT_EQ(scanner.Initialize(), noErr);
    // The order matters: the scanner is found before the driver and the scanner are initialised,
    // and the abilities are read only after that. GetTPUMode comes last and decides IsEnableFAU.
    EXPECT_EQ(gDevice.Names(), (Names{"FindScannerEx", "InitializeDriver", "InitializeScanner", "GetScannerAbilityEx",
                                      "GetTPUMode"}));
    // The transport's path from the driver's file names.
    EXPECT_EQ(gDevice.transportPath,
              "/Library/Image Capture/TWAIN Data Sources/Sollary.ds/Contents/Plugins/Pondrel.bundle");
    EXPECT_EQ(gLibraryLoaded, 1);
    unsigned char name[256];
    scanner.GetDeviceName(name);
    // A C string from the first byte on, with the device's trailing blanks kept.
    EXPECT_STREQ(reinterpret_cast<char*>(name), "QZ-71045K       ");
    unsigned char first[256], second[256];
    scanner.GetDriverInfo(first, second);
    EXPECT_STREQ(reinterpret_cast<char*>(first), "1.05");
    EXPECT_STREQ(reinterpret_cast<char*>(second), "USB2.0");
    short x = 0, y = 0;
    scanner.GetBasicResolution(x, y);
    EXPECT_EQ(x, 3200);
    EXPECT_EQ(y, 3200);
    UInt32 res = 0;
    TRect<UInt32> area;
    scanner.GetBookScanArea(&res, &area);
    EXPECT_EQ(res, 3200u);
    // In units of 3200 per inch: 27216 / 3200 is 8.505 inches and 37440 / 3200 is 11.7 inches.
    EXPECT_EQ(area.Width(), 27216u);
    EXPECT_EQ(area.Height(), 37440u);
    EXPECT_EQ(scanner.IsEnableFAU(), 1);

    // The threads exist, the scan thread with the dust removal on it; a second initialisation
    // (the source enabled again) keeps them and adds no second attachment.
    CScanThread* thread = scanner.GetScanThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(scanner.GetPreviewThread(), nullptr);
    ASSERT_EQ(thread->GetAttachmentsList()->GetCount(), 1u);
    EXPECT_EQ(CVoraOneAttachment::GetCurrentVoraObject()->GetScanner(), &scanner);
    ASSERT_EQ(scanner.Initialize(), noErr);
    EXPECT_EQ(scanner.GetScanThread(), thread);
    EXPECT_EQ(thread->GetAttachmentsList()->GetCount(), 1u);
    // The scan thread and the preview thread; the second initialisation created no others.
    EXPECT_EQ(CThread::GetThreads().GetCount(), 2u);
}

TEST_F(ScannerQueriesTest, FailedInitialisationIsShownAndAnswered)
{
    // A failure at this step ends the initialisation: the abilities are not read and no scan
    // thread is made.
    gDevice.Queue("InitializeScanner", {kDeviceCarriageLocked});
    CLV102 scanner;
    EXPECT_EQ(scanner.Initialize(), kDeviceCarriageLocked);
    EXPECT_EQ(gLastDeviceStatus, kDeviceCarriageLocked);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(scanner.GetScanThread(), nullptr);
    EXPECT_EQ(gDevice.Count("GetScannerAbilityEx"), 0u);

    // A film adapter that does not answer its query only leaves the unit off.
    alerts_test::Reset();
    gDevice.calls.clear();
    // Unlike the failure above, this one is swallowed: Initialize answers noErr and shows no
    // alert.
    gDevice.Queue("GetTPUMode", {kDeviceFailure});
    CLV102 other;
    EXPECT_EQ(other.Initialize(), noErr);
    EXPECT_EQ(other.IsEnableFAU(), 0);
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(ScannerQueriesTest, FindRunsACycleOfItsOwn)
{
    CLV102 scanner;
    // Find ends the driver and unloads the library even after success, so a caller has to bind
    // again before using the device.
    EXPECT_EQ(scanner.Find(0), 1);
    EXPECT_EQ(gDevice.Names(), (Names{"FindScannerEx", "TerminateDriver"}));
    EXPECT_EQ(gLibraryLoaded, 0);

    // The first Find removed the binding; without a new one the next call would answer 0 for the
    // wrong reason.
    Bind();
    gDevice.calls.clear();
    // A scanner that is not found still gets its TerminateDriver.
    gDevice.Queue("FindScannerEx", {kDeviceNotFound});
    EXPECT_EQ(scanner.Find(0), 0);
    EXPECT_EQ(gDevice.Names(), (Names{"FindScannerEx", "TerminateDriver"}));
    // Without the module nothing is found.
    EXPECT_EQ(scanner.Find(0), 0);
}

TEST_F(ScannerQueriesTest, QueriesUseTheScannersBindingAndLeaveItInPlace)
{
    CLV102 scanner;
    ASSERT_EQ(scanner.Initialize(), noErr);
    gDevice.calls.clear();

    // Starts with the value the query should not give, so the USB2 answer must have been written
    // by it.
    EInterfaceMode mode = kInterfaceUSB1;
    EXPECT_EQ(scanner.GetInterfaceMode(mode), noErr);
    EXPECT_EQ(mode, kInterfaceUSB2);
    // Changes the device after Initialize; the new answer shows that the query asks again instead
    // of using the abilities kept earlier.
    std::strcpy(gDevice.ability.portType, "USB1.1");
    EXPECT_EQ(scanner.GetInterfaceMode(mode), noErr);
    EXPECT_EQ(mode, kInterfaceUSB1);

    LStr255 version;
    EXPECT_EQ(scanner.GetLLDVerName(&version), noErr);
    // A Pascal string: byte 0 holds the length and the text starts at byte 1, without relying on a
    // closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&version[1]), version[0]), "1.05");
    // The version is brought to two decimals, so 2 becomes 2.00 while 1.05 stays as it is.
    std::strcpy(gDevice.ability.firmwareVersion, "2");
    EXPECT_EQ(scanner.GetLLDVerName(&version), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&version[1]), version[0]), "2.00");

    EXPECT_TRUE(scanner.FAUConnectedMode());
    gDevice.tpu.unitAttached = 0;
    EXPECT_FALSE(scanner.FAUConnectedMode());
    // A failed query counts as no film unit, the same answer as a unit that is not attached.
    gDevice.Queue("GetTPUMode", {kDeviceFailure});
    EXPECT_FALSE(scanner.FAUConnectedMode());

    EXPECT_EQ(gDevice.Count("TerminateDriver"), 0u);
    EXPECT_EQ(gLibraryLoaded, 1);
    gDevice.Queue("GetScannerAbilityEx", {kDeviceFailure});
    EXPECT_EQ(scanner.GetInterfaceMode(mode), kDeviceFailure);
}

TEST_F(ScannerQueriesTest, QueriesWithoutTheModuleFailQuietly)
{
    // Undoes the binding from the fixture, so each query must fail before it reaches the device,
    // and without an alert.
    unload_library();
    CLV102 scanner;
    EInterfaceMode mode = kInterfaceUSB2;
    EXPECT_EQ(scanner.GetInterfaceMode(mode), fnfErr);
    LStr255 version;
    EXPECT_EQ(scanner.GetLLDVerName(&version), fnfErr);
    EXPECT_FALSE(scanner.FAUConnectedMode());
    EXPECT_EQ(scanner.DoForcedCalibration(), fnfErr);
    EXPECT_TRUE(alerts_test::Shown().empty());
    EXPECT_TRUE(gDevice.calls.empty());
}

TEST_F(ScannerQueriesTest, CloseDriverStopsTheScanAndUnbinds)
{
    CLV102 scanner;
    ASSERT_EQ(scanner.Initialize(), noErr);
    // Naming CScanner calls that class's own version and bypasses any override. It puts the
    // scanner in scan mode, which CloseDriver has to end.
    scanner.CScanner::PrepareScan(false);
    gDevice.calls.clear();
    EXPECT_TRUE(scanner.CloseDriver());
    // The scan is stopped while the driver is still there; TerminateDriver has to come second.
    EXPECT_EQ(gDevice.Names(), (Names{"StopScan", "TerminateDriver"}));
    EXPECT_EQ(gLibraryLoaded, 0);
    EXPECT_FALSE(scanner.IsScanMode());
}

TEST_F(ScannerQueriesTest, FinishingAFilmPreviewKeepsTheMeasuredGradation)
{
    CLV102 scanner;
    ASSERT_EQ(scanner.Initialize(), noErr);
    ASSERT_EQ(scanner.ChangeTheLamp(true, 0, 0), noErr);
    // Set on the device side only, so the 5000 read back below must have been fetched by the
    // scanner.
    gDevice.agUsed.words[kAgExposureGainG] = 5000;
    scanner.CScanner::PrepareScan(true);
    scanner.FinishScan();
    // Zeroed first, so the gain cannot be left over from uninitialised memory.
    tagsAgData measured{};
    scanner.GetUploadAGData(&measured);
    EXPECT_EQ(measured.words[kAgExposureGainG], 5000);
    // A multi-scan step leaves the device alone.
    gDevice.calls.clear();
    // Between the steps of a multi-scan FinishScan must not send StopScan, although the same call
    // ended the preview above.
    scanner.StartMultiScan();
    scanner.FinishScan();
    EXPECT_EQ(gDevice.Count("StopScan"), 0u);
}

} // namespace
