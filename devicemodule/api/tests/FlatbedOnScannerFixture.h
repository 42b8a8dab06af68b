// The flatbed procedure's fixture on the virtual scanner through the chip driver and the real
// transport: a scanner whose clock moves a little at every look and jumps where a test lets
// time pass, linked, initialised with its mark known, warmed up, and scanned through the scan
// road. The origin of the glass is given, so no mark search runs unless a test asks for one.
#pragma once

#include "devicemodule/api/tests/ScriptedChip.h"
#include "devicemodule/chip/tests/ChipApiFixture.h"
#include "sim/Bed.h"
#include "sim/Glass.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace apitest {

inline constexpr int64_t kLookMicros = 1000;

class FlatbedOnScannerTest : public chiptest::ChipApiTest {
protected:
    void SetUp() override
    {
        ChipApiTest::SetUp();
        SetChipMakerForTests(nullptr);
        CBookScan::b_IsFindScanner = 0;
        CBookScan::m_ViewLeft = 1024;
        CBookScan::m_ViewTop = 1750;
        CBookScan::m_bIsWarmup = 0;
    }
    void TearDown() override
    {
        SetChipTickSource(nullptr);
        m_scan.reset();
        ChipApiTest::TearDown();
    }
    // A scanner whose clock advances a millisecond at each look, plus what the test adds; with
    // a glass, that lies on it in place of the engine's own. It never runs slower than the
    // host's clock, as a real scanner does not: the driver bounds its waits on the host's clock,
    // and on a loaded machine the looks alone would leave a homing carriage behind those bounds.
    void plugScanner(std::shared_ptr<const sim::Glass> glass = nullptr)
    {
        m_scanner = plug();
        sim::EngineOptions options;
        const auto plugged = std::chrono::steady_clock::now();
        options.clock = [this, plugged] {
            const auto host = std::chrono::steady_clock::now() - plugged;
            const int64_t hostMicros = std::chrono::duration_cast<std::chrono::microseconds>(host).count();
            return double(m_micros.fetch_add(kLookMicros) + hostMicros) * 1e-6;
        };
        if (glass)
            options.glass = std::move(glass);
        auto engine = std::make_unique<sim::DeviceEngine>(options);
        m_engine = engine.get();
        m_scanner->setScanEngine(std::move(engine));
    }
    void pass(double seconds) { m_micros.fetch_add(int64_t(seconds * 1e6)); }
    BookProbe& link()
    {
        m_scan = std::make_unique<BookProbe>();
        EXPECT_EQ(m_scan->FindScannerEx(m_path.data()), 1);
        return *m_scan;
    }
    std::filesystem::path prefs(const char* name) const
    {
        return m_root.home() / "Library/Preferences/Sollary" / name;
    }
    void writeMark() const
    {
        std::filesystem::create_directories(prefs("x").parent_path());
        std::ofstream(prefs("RHV5417S.dat"), std::ios::binary).write("\x03\xFE\x06\xFC", 4);  // 1022, 1788: the glass's corner
    }
    // SetTPUMode until it answers 1, letting `step` seconds pass after each call.
    int warmUp(double firstStep, double step, UInt8* status)
    {
        tagTPUParameter light{};
        for (int call = 1; call <= 80; ++call) {
            const int result = m_scan->SetTPUMode(&light);
            m_scan->GetScannerStatus(status);
            if (result == 1 || *status != kDeviceWarmingUp)
                return call;
            pass(call == 1 ? firstStep : step);
        }
        return -1;
    }
    UInt8 status()
    {
        UInt8 s = 0;
        m_scan->GetScannerStatus(&s);
        return s;
    }
    // A whole scan through the scan road; lines of bytesPerLine.
    std::vector<UInt8> scan(tagScanParameter r, UInt32 bytesPerLine)
    {
        EXPECT_EQ(m_scan->SetScanParameter(&r), 1);
        EXPECT_EQ(m_scan->StartScan(), 1) << int(status());
        const UInt32 lines = m_scan->m_ScanParam.lines;
        std::vector<UInt8> image(size_t(bytesPerLine) * lines);
        for (UInt32 l = 0; l < lines; ++l) {
            UInt8 flag = 0;
            if (m_scan->ReadScan(&flag, image.data() + size_t(l) * bytesPerLine, bytesPerLine) != 1) {
                ADD_FAILURE() << "line " << l << " status " << int(status());
                break;
            }
        }
        EXPECT_EQ(m_scan->StopScan(), 1);
        return image;
    }
    // An initialised scanner with its mark known.
    void initialised(std::shared_ptr<const sim::Glass> glass = nullptr)
    {
        plugScanner(std::move(glass));
        writeMark();
        link();
        ASSERT_EQ(m_scan->InitializeScanner(), 1) << int(status());
    }
    // The same, warmed up.
    void ready(std::shared_ptr<const sim::Glass> glass = nullptr)
    {
        initialised(std::move(glass));
        UInt8 s = 0;
        ASSERT_GT(warmUp(300, 1, &s), 0);
        ASSERT_EQ(s, kDeviceOK);
    }

    std::atomic<int64_t> m_micros{0};
    std::unique_ptr<BookProbe> m_scan;
};

} // namespace apitest
