// Procedures over the fake chip, in a temporary root (the mark file lives in its Preferences).
#pragma once

#include "devicemodule/api/APIController.h"
#include "devicemodule/api/FAUScan.h"
#include "devicemodule/api/tests/FakeChip.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace apitest {

// Opens the protected state of a procedure to the tests.
template <class Base>
class Probe : public Base {
public:
    using Base::m_FilmFlag;
    using Base::m_LampSelector;
    using Base::m_LightSource;
    using Base::m_Scanning;
    using Base::m_ScanParam;
    using Base::m_Status;
    using Base::m_WarmupState;
    using Base::m_GammaTable;
    using Base::m_Gamma16Table;
    using Base::m_WhiteTarget;
    using Base::m_GainTarget;
    using Base::m_LampPWM;
    using Base::m_Quiet;
    using Base::m_AfeOffset;
    using Base::m_GainCode;
};
using ProbeBook = Probe<CBookScan>;
using ProbeFilm = Probe<CFAUScan>;
using ProbeInfrared = Probe<CIRScan>;

// Puts a fresh fake chip state and known class statics under each test. GoogleTest builds a new
// fixture for every test, so the temporary root is new as well.
class ProcedureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        State() = FakeChipState{};
        // Installed before the test body runs, so that procedures built there work on the fake
        // chip.
        SetChipMakerForTests(MakeFakeChip);
        // These are static members shared by all scan objects; without the reset, one test's
        // values would carry over into the next.
        CBookScan::b_IsFindScanner = 0;
        CBookScan::m_ViewLeft = 1024;
        CBookScan::m_ViewTop = 1750;
        CBookScan::m_bIsWarmup = 0;
    }
    void TearDown() override { SetChipMakerForTests(nullptr); }

    std::filesystem::path markFile() const
    {
        return m_root.home() / "Library/Preferences/Sollary/RHV5417S.dat";
    }
    // Takes bytes of any number, so a test can also write a short or empty file. An existing file
    // is replaced, and the stream is closed on return, before a procedure can read it.
    void writeMarkFile(const std::vector<unsigned char>& bytes) const
    {
        std::filesystem::create_directories(markFile().parent_path());
        std::ofstream out(markFile(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static UInt8 StatusOf(CBookScan& scan)
    {
        // A value to recognise in a failure if the call leaves the byte alone.
        UInt8 status = 0xEE;
        scan.GetScannerStatus(&status);
        return status;
    }

    testsupport::TempRoot m_root;
};

// Fields without an argument stay 0, loadCalibration among them. With the defaults, Request(200,
// 200, 0, 0, 800, 800) is a 24-bit request in colour mode 4 with film area 0.
inline tagScanParameter Request(UInt16 x, UInt16 y, UInt16 left, UInt16 top, UInt16 width, UInt16 length,
                                UInt8 bits = 24, UInt8 colorMode = 4, UInt8 film = 0)
{
    tagScanParameter r{};
    r.xResolution = x;
    r.yResolution = y;
    r.left = left;
    r.top = top;
    r.width = width;
    r.length = length;
    r.bitsPerPixel = bits;
    r.colorMode = colorMode;
    r.filmArea = film;
    return r;
}

} // namespace apitest
