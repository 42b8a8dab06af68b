// A test driver of the final-scan steps: the scan thread's work on each band, in the order and
// under the conditions the final-scan thread runs them, over the real steps of the band, the
// resampler, the colour world and the back-light correction. The scanner's and the thread's
// settings are plain fields here; the band source is the scanned image in memory, and the
// back-light pass goes through the temporary files of the real run.
#pragma once

#include "framework/engine/CScanFlow.h"
#include "framework/image/ColorProfiles.h"
#include "framework/image/FImage.h"
#include "framework/image/kImgZoom.h"

#include <string>
#include <vector>

namespace finaltest {

struct ImageInfo {
    UInt32 type, width, height;
    UInt32 resolution;
    UInt32 RowBytes() const { return type == kPixelBW ? BitRowBytes(width) : width * BytesPerPixel(type); }
};

struct ScanSettings {
    // The scanner object's.
    UInt16 vora = 3;           // 0, 1, 2 levels, 3 off
    UInt16 descreen = 0;
    UInt16 unsharp = 0;
    UInt16 mirror = 0;
    UInt16 colorSetting = 0;   // 1: colour matching
    UInt32 threshold = 128;
    const void* derod = nullptr;
    EVuvuR grain = kVuvuROff;
    EBackLight backLight = kBackLightOff;
    UInt16 negaPosi = 0;
    const UInt16* userGamma[3] = {};
    const UInt16* stadGamma[3] = {};
    const SMasking* softMasking = nullptr;
    SCMMProfInfo source{}, destination{};
    // The scan thread's.
    UInt8 film = 0, filmType = 0;
    UInt16 documentType = 0x3000;
    UInt8 unsharpFlag = 0;
    double monitorGamma = 2.2;
    UInt16 descreenRatio[2] = {2, 2};
    SScanFlow flow{};
};

class FinalScanDriver {
public:
    FinalScanDriver(const ScanSettings& settings, const ImageInfo& scan, const ImageInfo& scaled,
                    const ImageInfo& output, std::vector<UInt8> scanned, UInt32 bandLines = 64);
    ~FinalScanDriver();

    // Every pass over every band; 0 or the first error.
    SInt32 Run();

    // The steps of each band, "pass/band: step step ...".
    std::vector<std::string> trace;
    std::vector<UInt32> heights;     // of the delivered bands
    std::vector<UInt8> output;       // the delivered rows
    UInt32 passes = 0;
    UInt32 outputType = 0, outputWidth = 0;

private:
    SInt32 DoFinalImageProcessing(UInt32 bandCount, UInt32 bandIndex, UInt32 pass);
    SInt32 BackLightPreparation(UInt32 bandCount, UInt32 bandIndex);
    SInt32 Delivery(UInt32 bandCount, UInt32 bandIndex);
    SInt32 Scale(const ImageInfo& from, const ImageInfo& to);
    SInt32 CreateMonitorGamma();
    void Step(const char* name);
    bool BackLightApplies() const;
    std::string TempPath(const char* name) const;

    ScanSettings m_s;
    ImageInfo m_scan, m_scaled, m_output;
    std::vector<UInt8> m_source;   // the rows the pass reads
    UInt32 m_bandLines;
    FImage m_band;
    kZoomInfo* m_zoom = nullptr;
    OpaqueCMWorldRef* m_world = nullptr;
    const SMasking* m_masking = nullptr;
    UInt16 m_monitorTable[256] = {};
    const UInt16* m_monitorCurve = nullptr;
    bool m_setupLineAPI = false;
    std::vector<UInt8> m_mirelSource;   // what the first pass appends to "~LVMirelSrc.tmp"
    std::string* m_line = nullptr;
};

} // namespace finaltest
