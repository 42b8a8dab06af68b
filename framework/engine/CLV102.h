// The scanner class the source controller makes: the device scanner of the Velmora 5710K. It
// adds the infrared dust removal to its scan thread, uses the model's preview resolutions,
// times the first band read, and prepares every preview and final scan on the device: light
// source with the lamp's warm-up (an abort dialog meanwhile), gradation data for film, the
// second gamma of each channel, the scan request, calibration when needed, the data status and
// the start.
#pragma once

#include "framework/engine/CDevScanner.h"

// The abort dialog shown while the lamp warms up, and its Cancel button.
inline constexpr SInt16 kLampWaitDialog = 208;
inline constexpr SInt32 kLampWaitCancel = 'lpCl';

class CLV102 : public CDevScanner {
public:
    CLV102() = default;
    ~CLV102() override = default;

    // The device scanner's initialisation, then the dust-removal attachment on the scan thread.
    SInt16 Initialize() override;
    // Prepares and starts the device scan; answers the scan error (0 on success).
    SInt16 PrepareScan(bool preScan) override;
    void GetPreScanDPI(UInt32& dpi, signed char kind, unsigned char fast) override;
    // The base's start, then the start tick cleared unless the multi flag is set.
    SInt16 StartScan() override;
    // Every film image: 3.
    SInt16 ExamineFilmRotate(CImage* image) override;
    // The device scanner's request, with byte 33 cleared.
    void MakeScanParam(SCANPARAMETER& param) override;
    // Notes the tick of the first band read of a scan.
    SInt16 ReadScan(SInt32 lines, unsigned char* buffer) override;

private:
    // The lamp's warm-up wait of a preparation, with its abort dialog; answers the last status.
    SInt16 WaitForLampWithDialog(tagTPUParameter& light, SInt16 status, UInt32 firstTick);
};
