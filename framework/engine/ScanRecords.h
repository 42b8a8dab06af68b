// What the scanner object is asked to scan (SScanParam, filled by the source controller from the
// capabilities or replaced by a multi-scan attachment) and the geometry and data format it
// derives from that request (SScanInfo). Pixel types are the TWAIN values: 0 black and white
// (1 bit), 1 grey (8 or 16 bits), 2 RGB (24 or 48 bits); bit depths count bits per pixel.
#pragma once

#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"

#include <cstddef>

enum : UInt8 {
    kScanPixelBlackWhite = 0,
    kScanPixelGray = 1,
    kScanPixelRGB = 2,
};

// The Vora dust-removal setting that means off.
inline constexpr SInt32 kVoraOff = 3;

// Colour-profile slot of SetCMProf / GetCMProf.
enum EProfileType : SInt32 {
    kInputProfile = 0,
    kOutputProfile = 1,
};

// The interface kind of GetInterfaceMode: 0 a full-speed USB 1 port, 1 any other.
enum EInterfaceMode : SInt32 {
    kInterfaceUSB1 = 0,
    kInterfaceUSB2 = 1,
};

// Faded-colour restoration and back-light correction levels, kept for the final image (their
// values belong to the final-image pipeline).
enum EVuvuR : UInt16;
enum EBackLight : UInt16;

// The colour-profile record of the final image's colour matching (640 bytes: file name,
// description, profile header), defined with the colour profiles; the scanner object keeps
// copies of it.
struct SCMMProfInfo;
inline constexpr size_t kCMMProfInfoSize = 640;

// The calibration kinds asked of GetDoCalibPram: 0 gives the device's kind 2, 1 its kind 3.
enum ECalibMode : SInt32 {
    kCalibModeScanFlow = 0,
    kCalibModePrepare = 1,
};

struct SScanParam {
    float xResolution = 0;  // dots per inch
    float yResolution = 0;
    TRect<double> area;  // pixels at the requested resolution
    UInt8 scanPixelType = 0;  // what the device delivers (from the current scan flow)
    UInt8 outputPixelType = 0;  // what the client receives
    UInt8 outputBitDepth = 0;
    UInt8 scanBitDepth = 0;
    SInt16 orientation = 0;  // ICAP_ORIENTATION: 0, 1 (90 degrees), 2, 3 (270 degrees)
    SInt16 descreen = 0;
    SInt16 unsharpMask = 0;
    SInt32 dustRemoval = 0;  // the Vora setting; kVoraOff is off
    SInt16 mirror = 0;
    SInt32 colorSetting = 0;
    SInt16 threshold = 0;  // black and white threshold 0 to 255
    UInt8 colorDocument = 0;
    UInt8 negative = 0;  // the film is a negative
    UInt8 calibrateEveryScan = 0;
    UInt8 reserved = 0;  // always 0 from the data source
    UInt8 silentMode = 0;
    UInt8 filmUnit = 0;  // the transmissive light path (film adapter unit)
    SInt32 filmType = 0;
    SInt16 extraFlag = 0;  // the multi (infrared) pass; only whether it is non-zero counts
};

struct SScanInfo {
    double originX = 0;  // pixels at the actual scan resolution
    double originY = 0;
    double width = 0;
    double height = 0;
    UInt32 xResolution = 0;  // the actual scan resolution
    UInt32 yResolution = 0;
    UInt8 scanPixelType = 0;
    UInt8 scanBitDepth = 0;
    UInt32 bytesPerLine = 0;
    UInt8 threshold = 0;  // 128 unless black and white
    UInt8 filmUnit = 0;
    SInt32 filmType = 0;
    UInt8 multiFlag = 0;  // 1 for the infrared pass of the dust removal
};
