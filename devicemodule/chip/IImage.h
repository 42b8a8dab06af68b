// The image block of the chip object: colour mode and depth, scan window, resolution, gamma
// and shading switches, the default shading and gamma tables, the area shading download from
// the calibration arrays it holds, and the colour sensor's line difference.
#pragma once

#include "devicemodule/chip/UsbScan.h"

class IImage : public virtual UsbScan {
public:
    static constexpr int kShadingPixels = 28800;       // entries of each calibration array
    static constexpr UInt32 kAreaShadingWords = 45056;  // the area shading buffer
    static constexpr UInt32 kMotorStopWaitMs = 50000;

    IImage();

    int SetLineDifference(UInt8 d) { m_LineDiff = d; return 1; }
    int SetColorDepth(int depth, UInt8 channel);
    UInt32 CalcImageRawDataLen(UInt32 pixels, int depth);
    int SetWordPerLine(UInt32 n) { return WriteTriRegister(0x35, n); }
    int SetScanMargin(UInt16, UInt16 start, UInt16 end);
    int SetScanLength(UInt32 lines) { return WriteTriRegister(0x25, lines); }
    int SetScanResolution(UInt16 dpi) { return WriteTwiRegister(0x2C, dpi); }
    int SetDefaultShadding();
    int SetDefaultGamma();
    int SetGammaReg(int mode, int channel, int a, int b);
    // Lines between the colour rows at dpi, from the distance at the highest resolution.
    UInt32 GetLineDifference(int dpi);
    int EnableGamma(int on) { return WriteRegisterBit(0x05, 0x08, on); }
    int EnableShading(int on) { return WriteRegisterBit(0x01, 0x20, on); }
    int EnableAverage(int on) { return WriteRegisterBit(0x03, 0x40, on); }
    int ClrScanCount() { return WriteRegisterBit(0x0D, 0x01, true); }
    int EnablePattern(int on) { return WriteRegisterBits(0x06, 0x07, on ? 2 : 0); }
    // Shading of count pixels from sensor pixel start, each the average of 800 / ratio entries.
    // Fails (without a request) when the pixels do not fit the buffer or the arrays.
    int WriteAreaShadding(int enable, UInt16 ratio, int start, int count);

    UInt32 m_bStgOddFirst = 0;
    UInt32 m_bStgOddFirstSetting = 0;
    UInt32 m_bStaggered = 0;
    UInt8 m_LineDiff = 0;
    UInt8 m_BitDepth = 8;
    UInt8 m_DummyPixels = 0;
    UInt8 m_DepthMode = 0;     // of the driver core
    UInt16 m_LampPWM = 0;      // of the driver core
    UInt16 m_WhiteR[kShadingPixels];
    UInt16 m_WhiteG[kShadingPixels];
    UInt16 m_WhiteB[kShadingPixels];
    UInt16 m_DarkR[kShadingPixels];
    UInt16 m_DarkG[kShadingPixels];
    UInt16 m_DarkB[kShadingPixels];
};
