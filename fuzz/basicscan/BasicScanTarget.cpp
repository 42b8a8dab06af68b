// The scans whose geometry the device describes and whose lines it delivers, as the driver runs
// them before any final scan: the flatbed check (the device's product code choosing the strip,
// a basic scan of it read into a buffer of the strip's size, the three band means) and a preview
// pass of the preview thread into the preview buffer and an image. The input's first 45 bytes
// are the device's answers, the rest the scan data (repeated as long as the device is read):
//   0: bit 0 the product code from bytes 2-17 (else entry byte 1 of the table), bit 1 a preview
//      image, bit 2 the preview in colour, bit 3 a calibration wanted, bit 4 the film adapter
//   1: table entry (mod 12), 2-17: product code
//   18-19: basic resolution, 20-21: width, 22-23: length of the glass (the ability record)
//   24-31: the basic scan's bytes per line and lines (its data status)
//   32-39: the preview's bytes per line and lines
//   40-41, 42-43: the preview's width and height less one (pixels at 67 dpi; the image's too)
//   44: the read that fails (0 none)
#include "devicemodule/api/PlugInHeaderInterface.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceCalls.h"
#include "framework/engine/DeviceModuleBinding.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/FlatbedCheck.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "fuzz/support/ScanData.h"
#include "platform/core/MacMemory.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "testsupport/TempRoot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kHeader = 45;

struct Device {
    const uint8_t* header = nullptr;
    fuzzsupport::ScanData scan;
    int dataStatusAsked = 0;
} gDevice;

UInt32 Word(const uint8_t* p) { return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24; }
UInt16 Half(const uint8_t* p) { return UInt16(p[0] | p[1] << 8); }

UInt32 gTicks = 0;
UInt32 Ticks() { return gTicks; }
void Sleep(UInt32 ticks) { gTicks += ticks; }

SInt32 Ok() { return 1; }

PlugInHeaderInterfaceTable MakeTable()
{
    PlugInHeaderInterfaceTable t{};
    t.Release = [](PlugInHeaderInterface** p) -> UInt32 {
        *p = nullptr;
        return 0;
    };
    t.FindScannerEx = [](char*) { return Ok(); };
    t.InitializeDriver = [] { return Ok(); };
    t.TerminateDriver = [] { return Ok(); };
    t.InitializeScanner = [] { return Ok(); };
    t.GetScannerAbilityEx = [](SCANNERABILITYEX* a) {
        *a = SCANNERABILITYEX{};
        const uint8_t* h = gDevice.header;
        if (h[0] & 1) {
            std::memcpy(a->modelName, h + 2, 16);
        } else if (const char* name = sDevName[h[1] % kNumOfDevNames].name) {
            // The device answers the code alone; GetDeviceName adds the blanks the table has.
            std::memcpy(a->modelName, name, std::min(sizeof a->modelName - 1, std::strcspn(name, " ")));
        }
        a->basicResolution = Half(h + 18);
        a->maxWidth = Half(h + 20);
        a->maxLength = Half(h + 22);
        return Ok();
    };
    t.GetTPUMode = [](tagTPUParameter* p) {
        *p = tagTPUParameter{};
        p->unitAttached = (gDevice.header[0] >> 4) & 1;
        return Ok();
    };
    t.SetTPUMode = [](tagTPUParameter*) { return Ok(); };
    t.SetScanParameter = [](tagScanParameter*) { return Ok(); };
    t.DoCalibration = [](UInt8, UInt8, UInt16) { return Ok(); };
    t.StartScan = [] { return Ok(); };
    t.ReadScan = [](unsigned char*, unsigned char* buffer, UInt32 length) -> SInt32 {
        return gDevice.scan.Read(buffer, length);
    };
    t.StopScan = [] { return Ok(); };
    t.GetDataStatus = [](tagsDataStatus* d) {
        // The basic scan asks first, the preview after it.
        const uint8_t* h = gDevice.header + (gDevice.dataStatusAsked++ == 0 ? 24 : 32);
        d->bytesPerLine = Word(h);
        d->lines = Word(h + 4);
        d->totalBytes = UInt32(UInt64(d->bytesPerLine) * d->lines);
        return Ok();
    };
    t.GetScannerStatus = [](unsigned char* s) -> SInt32 {
        *s = gDevice.scan.status;
        return 1;
    };
    t.GetCalibrationStatus = [](unsigned char* s) {
        *s = (gDevice.header[0] >> 3) & 1;
        return Ok();
    };
    t.SetAGData = [](tagsAgData*) { return Ok(); };
    t.GetAGData = [](tagsAgData* d) {
        *d = tagsAgData{};
        return Ok();
    };
    t.SetSecondGamma = [](unsigned char*, UInt8, UInt32) { return Ok(); };
    t.SetMaskingTable = [](unsigned char*) { return Ok(); };
    return t;
}

const PlugInHeaderInterfaceTable kTable = MakeTable();
PlugInHeaderInterface gInterface{&kTable};

std::unique_ptr<testsupport::TempRoot> gRoot;

// The preview of the input's size, its image made of the same when the input asks.
void Preview(CLV102& scanner, const uint8_t* h)
{
    const bool colour = h[0] & 4;
    CScanFlow::GetScanFlow()->Change({kFlowNoUI, 0, colour ? kFlowColor : kFlowGray8});
    // Callers make no preview of an empty area (the film preview refuses one).
    const SInt16 width = SInt16(1 + Half(h + 40) % 2048), height = SInt16(1 + Half(h + 42) % 2048);
    SScanParam request;
    request.xResolution = request.yResolution = 67;
    request.area.SetRect(0, 0, width, height);
    request.scanPixelType = request.outputPixelType = colour ? kScanPixelRGB : kScanPixelGray;
    request.scanBitDepth = request.outputBitDepth = colour ? 24 : 8;
    request.dustRemoval = kVoraOff;
    if (scanner.SetScanParam(&request, true, 0, 0) != noErr)
        return;
    std::unique_ptr<CImage> image;
    if (h[0] & 2) {
        image = std::make_unique<CImage>(Rect{0, 0, height, width}, 67, 8, colour ? 3 : 1, 0, kImageReflective, 0);
        image->SetVisible(0);
    }
    scanner.SetPreviewImage(image.get());
    if (scanner.Preview() == noErr)
        scanner.WaitThreadClosed(true);
    scanner.SetPreviewImage(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gRoot = std::make_unique<testsupport::TempRoot>();
    // The dialog of the flatbed check and its text are the framework's resources.
    if (OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm) == -1)
        std::abort();
    // A device's lines of any length meet the memory a modest machine has.
    MemTestSetAllocationLimit(Size(32) << 20);
    UImage::Initialize();
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrefDriverFolder(&volume, &folder, false) == noErr)
        CImage::InitializeImageCache(volume, folder);
    SetDeviceCallClockForTests(Ticks, Sleep);
    CThread::SetMainThreadID(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!gRoot)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size < kHeader)
        return 0;
    gDevice = Device{data, {data + kHeader, size - kHeader, 0, data[44] ? int(data[44]) - 1 : -1, 0}, 0};
    gTicks = 1000;
    gLLDAPI = &gInterface;
    gLibraryLoaded = 1;
    dispatch_function();
    StDisableErr quiet;
    {
        CScanFlow flows;
        flows.Change({kFlowNoUI, 0, kFlowGray8});
        CLV102 scanner;
        if (scanner.Initialize() == noErr) {
            scanner.AutoDetectImage();
            Preview(scanner, data);
        }
    }
    CThread::CleanupThreads();
    CThread::SetMainThreadID(0);
    unload_library();
    return 0;
}
