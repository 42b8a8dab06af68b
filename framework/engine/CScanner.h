// The scanner object's class-wide parts: the second-model flag (which selects string list 16061
// in place of 16060), and the fixed tables from which the actual scan resolution, the
// resolutions descreening and dust removal need, the default resolutions of the resolution
// lists and the crop limits are chosen, with the model's device-type resource. None of them
// touches the device.
#pragma once

#include "platform/core/MacTypes.h"

// Fields of the device-type resource ('LVtp' 128): 0 the model word, 1 to 8 one byte each
// (resources/Korvex/DeviceTables.r says what each means).
enum EDeviceType : SInt32 {
    kDeviceTypeModel = 0,
    kDeviceTypeCCDSensor = 1,
    kDeviceTypeFilmUnit = 2,
    kDeviceTypeFilmFrameTables = 3,
    kDeviceTypeHighBitsOption = 4,
    kDeviceTypeSilentMode = 5,
    kDeviceTypeFilmSection = 6,
    kDeviceTypeNoFilmDustRemoval = 7,
    kDeviceTypeFilmSizeMenu = 8,
};

// Key 0 to 22 of the default-resolution table.
using EDefaultResMode = SInt32;
// Key 0 to 3 of the crop-size table.
using ECropMode = SInt32;

// A resolution table row: flags (bit 1 flatbed, bit 2 film unit), the highest requested
// resolution it serves (-1 any), and the x and y it answers.
using SResolutionRow = SInt32[4];

class CScanner {
public:
    static bool Is2ndScanner() { return sIs2ndScannerSelected != 0; }
    static void Set2ndDeviceMode(bool second) { sIs2ndScannerSelected = second ? 1 : 0; }

    // The first row for the light path (film: bit 2, else bit 1) whose limit is -1 or at least
    // the resolution; 0 and 0 when none.
    static void GetScanResolution(const SResolutionRow table[], SInt32 rows, unsigned char film,
                                  SInt32 resolution, SInt32& x, SInt32& y);
    static void GetInputDescreenResolution(unsigned char film, SInt32 resolution, SInt32& x, SInt32& y);
    static void GetOutputDescreenResolution(unsigned char film, SInt32 resolution, SInt32& x, SInt32& y);
    // The resolution the device scans at for a requested one: the scan table's, raised to what
    // descreening and dust removal need and capped by their maxima (the scan table alone when
    // scanTableOnly). The film flag is the scanner's film-unit flag.
    static void GetRealScanRes(unsigned char film, bool scanTableOnly, UInt32 resolution, bool descreen,
                               bool vora, UInt32& x, UInt32& y);

    // The index-th default resolution of a mode; -1 for no row or an index outside its count.
    static SInt32 GetDPI(EDefaultResMode mode, SInt32 index);
    // The mode's resolutions and their count; null and 0 for no row.
    static const SInt32* GetDPIList(EDefaultResMode mode, SInt32& count);
    // The crop-size row (mode, resolution, width, height); all zero for no row.
    struct SCropSize {
        SInt32 mode, resolution, width, height;
    };
    static SCropSize GetCropSize(ECropMode mode);
    // A field of the device-type resource from the current resource chain; 0 when it is
    // missing or the kind is unknown.
    static SInt32 GetDeviceType(EDeviceType kind);

    static const SResolutionRow sScanResolutions[];
    static const SInt32 sNumOfScanResolutions;
    static const SResolutionRow sDescreenResolutions[];
    static const SInt32 sNumOfDescreenResolutions;
    static const SResolutionRow sDescreenOutputResolutions[];
    static const SInt32 sNumOfDescreenOutputResolutions;
    static const SResolutionRow sVoraResolutions[];
    static const SInt32 sNumOfVoraResolutions;
    // The infrared channel's resolution for the film modes.
    static const SResolutionRow sVoraIrResolutions[];
    static const SInt32 sNumOfVoraIrResolutions;
    // What the resolution choice reads: the tables above and their counts, copied when the
    // framework is loaded.
    static const SResolutionRow* sTargetScanResolutions;
    static SInt32 sNumOfTargetScanResolutions;
    static const SResolutionRow* sTargetDescreenResolutions;
    static SInt32 sNumOfTargetDescreenResolutions;
    static const SResolutionRow* sTargetVoraResolutions;
    static SInt32 sNumOfTargetVoraResolutions;

    // Rows of mode, count and up to ten resolutions.
    struct SDefaultDPI {
        SInt32 mode;
        SInt32 count;
        SInt32 dpi[10];
    };
    static const SDefaultDPI sDefaultDPI[];
    static const SInt32 sDefaultDPICount;
    static const SCropSize sCropSizeTable[];
    static const SInt32 sCropSizeTableCount;

private:
    static UInt8 sIs2ndScannerSelected;
};
