// A running scan as the device describes it: the data status (bytes per line and lines) that
// the model's preparation hands to the scanner object, and the lines the device then delivers,
// band by band through the band filter. The input's first 14 bytes choose the scan and the
// device's answers, the rest is the scan data:
//   0: scan pixel type (mod 3), 1: bit depth (1, 8, 16, 24, 48, 4 by value mod 6),
//   2: resolution pair (3200/3200, 3200/6400, 1600/1600, 400/400 by value mod 4),
//   3: bit 0 film unit, bits 1-2 film type, bit 3 preview, bit 4 infrared pass,
//   4-7: bytes per line, 8-11: lines (little-endian), 12: band lines, 13: the read that fails.
#include "devicemodule/api/PlugInHeaderInterface.h"
#include "framework/engine/CDevScanner.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "framework/engine/ShowMessage.h"
#include "fuzz/support/ScanData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeader = 14;
// What the harness reads of a scan at most: enough lines for every filter state.
constexpr UInt32 kMostLines = 300;
constexpr UInt64 kMostBandBytes = 1u << 20;

fuzzsupport::ScanData gDevice;

SInt32 ReadScan(unsigned char*, unsigned char* buffer, UInt32 length) { return gDevice.Read(buffer, length); }

PlugInHeaderInterfaceTable MakeTable()
{
    PlugInHeaderInterfaceTable t{};
    t.Release = [](PlugInHeaderInterface** p) -> UInt32 {
        *p = nullptr;
        return 0;
    };
    t.ReadScan = ReadScan;
    t.StopScan = [] { return SInt32(1); };
    t.GetAGData = [](tagsAgData*) { return SInt32(1); };
    t.GetScannerStatus = [](unsigned char* s) -> SInt32 {
        *s = gDevice.status;
        return 1;
    };
    return t;
}

const PlugInHeaderInterfaceTable kTable = MakeTable();
PlugInHeaderInterface gInterface{&kTable};

UInt32 Word(const uint8_t* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    static const UInt8 kDepths[6] = {1, 8, 16, 24, 48, 4};
    static const UInt32 kResolutions[4][2] = {{3200, 3200}, {3200, 6400}, {1600, 1600}, {400, 400}};
    const UInt32* res = kResolutions[data[2] % 4];
    const UInt32 bytesPerLine = Word(data + 4), lines = Word(data + 8);
    const UInt32 band = std::max<UInt32>(1, data[12] % 65);

    gDevice = fuzzsupport::ScanData{data + kHeader, size - kHeader, 0, data[13] ? int(data[13]) : -1, 0};
    gLLDAPI = &gInterface;
    gLibraryLoaded = 1;
    dispatch_function();
    StDisableErr quiet;
    {
        CScanFlow flows;
        flows.Change({0, 0, 0x1});
        CDevScanner scanner;
        SScanParam request;
        request.xResolution = float(res[0]);
        request.yResolution = float(res[1]);
        request.area.SetRect(0, 0, 64, 64);
        request.scanPixelType = request.outputPixelType = UInt8(data[0] % 3);
        request.scanBitDepth = request.outputBitDepth = kDepths[data[1] % 6];
        request.filmUnit = data[3] & 1;
        request.filmType = (data[3] >> 1) & 3;
        request.extraFlag = (data[3] >> 4) & 1;
        request.dustRemoval = kVoraOff;
        const bool preview = data[3] & 8;
        scanner.SetScanParam(&request, preview, res[0], res[1]);
        scanner.CScanner::PrepareScan(preview);
        if (scanner.ResetImageInfo(bytesPerLine, lines) == 0 && UInt64(band) * bytesPerLine <= kMostBandBytes) {
            std::vector<unsigned char> buffer(size_t(band) * bytesPerLine);
            const UInt32 wanted = std::min(lines, kMostLines);
            for (UInt32 done = 0; done < wanted;) {
                const UInt32 n = std::min(band, wanted - done);
                if (scanner.ContinueScan(SInt32(n), buffer.data()) != 0)
                    break;
                done += n;
            }
        }
        scanner.FinishScan();
    }
    unload_library();
    return 0;
}
