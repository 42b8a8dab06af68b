// Faults on the flatbed procedure's scan road, on the virtual scanner through the chip driver
// and the transport: each ends with its status byte within a bounded time, and the carriage is
// home once the scanner is found and initialised again (as the framework does at its next use;
// after a failure the chip operation set has dropped its link and does nothing more).

#include "devicemodule/api/tests/FlatbedOnScannerFixture.h"

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPreferences.h"

#include <chrono>
#include <vector>

namespace apitest {
namespace {

enum class Fault { unplug, dataStall, bulkError, registerLoss, lampFailure, watchdog, stuckMotor };

struct FaultCase {
    const char* name;
    Fault fault;
    UInt8 status;           // of the read that meets the fault, or of the scan when it ends
    bool inverted = false;  // scanned through a negative's table: no light comes out white
};

constexpr UInt32 kBulkTimeoutMs = 1500;
constexpr UInt32 kPixels = 200, kLines = 2000;  // an inch across, ten down, at 200 dpi

class ScanRoadFault : public FlatbedOnScannerTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // The transport's wait for bulk data, shortened so that a stalled read ends soon.
    static void ShortBulkTimeout()
    {
        SInt32 ms = kBulkTimeoutMs;
        CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &ms);
        CFPreferencesSetAppValue(CFSTR("BulkTimeoutMs"), value, CFSTR("com.velmora.Pondrel"));
        CFRelease(value);
        CFPreferencesAppSynchronize(CFSTR("com.velmora.Pondrel"));
    }
    void inject(Fault fault)
    {
        switch (fault) {
        case Fault::unplug: m_scanner->unplug(); break;
        case Fault::dataStall: m_scanner->setDataStall(true); break;
        case Fault::bulkError: m_scanner->failBulkTransfers(1); break;
        case Fault::registerLoss: m_scanner->loseRegisters(); break;
        case Fault::lampFailure: m_scanner->setLampFailed(sim::LampId::flatbed, true); break;
        case Fault::watchdog: pass(400); break;  // the host silent for longer than the watch time
        case Fault::stuckMotor: m_engine->setStuckMotor(true); break;
        }
    }
    void clear(Fault fault)
    {
        m_scanner->plugBack();
        m_scanner->setDataStall(false);
        m_engine->setStuckMotor(false);
        if (fault != Fault::lampFailure)
            m_scanner->setLampFailed(sim::LampId::flatbed, false);
    }
};

TEST_P(ScanRoadFault, EndsWithItsStatusInBoundedTimeAndTheCarriageHome)
{
    const FaultCase c = GetParam();
    ShortBulkTimeout();
    ready();
    tagScanParameter r = Request(200, 200, 0, 1600, kPixels * 16, kLines * 16);
    ASSERT_EQ(m_scan->SetScanParameter(&r), 1);
    if (c.inverted) {
        std::vector<UInt8> table(2 * 65536);
        for (UInt32 i = 0; i < 65536; ++i)
            table[2 * i] = UInt8(~i), table[2 * i + 1] = UInt8(~i >> 8);
        for (UInt8 kind = 1; kind <= 3; ++kind)
            ASSERT_EQ(m_scan->SetSecondGamma(table.data(), kind, UInt32(table.size())), 1);
    }
    ASSERT_EQ(m_scan->StartScan(), 1) << int(status());
    const UInt32 bytesPerLine = kPixels * 3;
    std::vector<UInt8> line(bytesPerLine);
    UInt8 flag = 0;
    for (int l = 0; l < 20; ++l)
        ASSERT_EQ(m_scan->ReadScan(&flag, line.data(), bytesPerLine), 1) << l;

    inject(c.fault);
    const auto start = std::chrono::steady_clock::now();
    UInt32 read = 20;
    double lastMean = 0;
    while (read < kLines && m_scan->ReadScan(&flag, line.data(), bytesPerLine) == 1) {
        ++read;
        double sum = 0;
        for (UInt8 v : line)
            sum += v;
        lastMean = sum / bytesPerLine;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(20)) << c.name;
    EXPECT_EQ(status(), c.status) << c.name << " after " << read << " lines";
    if (c.fault == Fault::lampFailure) {
        // The scan goes to its end in the dark; its end looks at the lamp and refuses the scan,
        // and the next calibration finds no light and refuses too (no shading is kept).
        EXPECT_EQ(read, kLines);
        if (c.inverted)
            EXPECT_GT(lastMean, 235);
        else
            EXPECT_LT(lastMean, 20);
        EXPECT_EQ(m_scan->StopScan(), 0);
        EXPECT_EQ(status(), kDeviceNoLight);
        EXPECT_EQ(m_scan->DoCalibration(0, 3, 200), 0);
        EXPECT_EQ(status(), kDeviceNoLight);
    } else {
        EXPECT_LT(read, kLines) << c.name;
        m_scan->StopScan();
    }

    clear(c.fault);
    m_scan->TerminateDriver();
    link();
    ASSERT_EQ(m_scan->InitializeScanner(), 1) << c.name << " " << int(status());
    EXPECT_EQ(m_engine->carriagePosition(), 0) << c.name;
    EXPECT_FALSE(m_engine->lastRunStalled());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScanRoadFault,
    ::testing::Values(FaultCase{"Unplug", Fault::unplug, kDeviceFailure},
                      FaultCase{"DataStall", Fault::dataStall, kDeviceFailure},
                      FaultCase{"BulkError", Fault::bulkError, kDeviceFailure},
                      FaultCase{"RegisterLoss", Fault::registerLoss, kDeviceFailure},
                      FaultCase{"LampFailure", Fault::lampFailure, kDeviceOK},
                      FaultCase{"LampFailureUnderAnInvertingTable", Fault::lampFailure, kDeviceOK, true},
                      FaultCase{"Watchdog", Fault::watchdog, kDeviceFailure},
                      FaultCase{"StuckMotor", Fault::stuckMotor, kDeviceFailure}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace apitest
