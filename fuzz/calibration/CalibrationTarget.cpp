// The device module's files in the user's "Sollary" preferences folder: the calibration mark
// (the scan origin found on the glass) and the calibration files (front-end gains and offsets,
// white and dark shading), which a later scan loads and sends to the chip. A damaged or edited
// file must never be taken, nor make a scan go wrong. The procedure runs over the recording
// chip of the device module's tests.
//
// Input: flags (bit 0 a mark file, bit 1 a calibration file), the mark's 4 bytes, the scan's
// resolution choice and origin, the calibration file's length change (16-bit, signed) and then
// changes to its bytes, (24-bit offset, value) each, over a file the procedure wrote itself.
#include "devicemodule/api/tests/ScriptedChip.h"
#include "devicemodule/chip/CGenesys843.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/Files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace apitest;

class Book : public CBookScan {
public:
    using CBookScan::m_AfeOffset;
    using CBookScan::m_GainCode;
    using CBookScan::ReadMarkFile;
};

constexpr size_t kFileBytes = 344073;
const UInt16 kResolutions[] = {67, 200, 400, 800, 1600, 3200};

struct Setup {
    testsupport::TempRoot root;
    fs::path folder = root.home() / "Library/Preferences/Sollary";
    std::vector<uint8_t> base;
    Setup()
    {
        SetChipMakerForTests(MakeScriptedChip);
        SetChipTickSource(LeapingTicks);
        // A calibration file as the procedure writes it, with gains, offsets and shading set.
        Book book;
        for (int c = 0; c < 3; ++c) {
            book.m_GainCode[c] = UInt8(100 + 10 * c);
            book.m_AfeOffset[c] = SInt16(-20 + 7 * c);
        }
        book.SaveCalibrationData(800);
        base = fuzz::ReadFile((folder / "RHV5417A.shd").string());
        if (base.size() != kFileBytes)
            std::abort();
    }
};

void Write(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(file.parent_path());
    fuzz::WriteSeed(file.parent_path().string(), file.filename().string(), bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    State() = FakeChipState{};
    Script() = ScriptState{};
    State().dummyOk = 1;
    CBookScan::b_IsFindScanner = 1;
    CBookScan::m_ViewLeft = 1024;
    CBookScan::m_ViewTop = 1750;

    fuzz::Input in(data, size);
    const UInt8 flags = in.U8();
    const std::vector<uint8_t> mark = in.Bytes(4);
    const UInt16 resolution = kResolutions[in.U8() % 6];
    const UInt16 left = in.U16(), top = in.U16();
    const int length = std::max(0, int(kFileBytes) + int16_t(in.U16()));
    std::vector<uint8_t> file = setup.base;
    file.resize(size_t(length), 0);
    while (!in.Empty() && !file.empty()) {
        const size_t at = (size_t(in.U8()) << 16 | in.U16()) % file.size();
        file[at] = in.U8();
    }

    std::error_code ignored;
    fs::remove_all(setup.folder, ignored);
    if (flags & 1)
        Write(setup.folder / CGenesys843::kScanStateFile, mark);
    if (flags & 2)
        for (const char* name : {"RHV5417A.shd", "RHV5417B.shd", "RHV5417C.shd"})
            Write(setup.folder / name, file);

    Book book;
    book.ReadMarkFile();
    tagScanParameter request = Request(resolution, resolution, left % 2600, top % 3600, 100, 80);
    request.loadCalibration = 1;
    if (book.SetScanParameter(&request) == 1) {
        UInt8 status = 0;
        book.GetCalibrationStatus(&status);
        if (book.StartScan() == 1) {
            std::vector<UInt8> buffer(100 * 3 * 16);
            UInt8 flag = 0;
            book.ReadScan(&flag, buffer.data(), UInt32(buffer.size()));
            book.StopScan();
        }
    }
    for (int resolutionClass : {4, 2, 1, 3})
        book.LoadCalibrationData(resolutionClass);
    return 0;
}
