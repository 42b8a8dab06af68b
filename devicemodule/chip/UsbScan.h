// The register layer: the chip's registers with a host-side shadow, deferred register writes,
// the shading buffer (DRAM) and the motor/gamma memory (SRAM), and raw scan data. The virtual
// base of every register block of the chip object, so there is one shadow. Boolean results.
#pragma once

#include "devicemodule/chip/RegRec.h"
#include "devicemodule/chip/UsbCmd.h"

class UsbScan : public UsbCmd {
public:
    static constexpr int kShadowCount = 175;    // registers 0x00 to 0xAE
    static constexpr int kDeferredLimit = 176;
    static constexpr int kPairsPerRequest = 32;

    // Chip registers with a fixed role in the transfers.
    enum : UInt8 {
        kRegScanDataPort = 0x45,   // scan data, and DRAM reads
        kRegDramWritePort = 0x3C,
        kRegSramWritePort = 0x28,
        kRegSramReadPort = 0x4E,
        kRegSramAddressHigh = 0x5B,
        kRegStatus = 0x41,
    };

    UsbScan();

    int SetRegisterAddress(UInt8 reg);
    int ReadRegister(UInt8 reg, UInt8* value);
    int ReadRegisterEx(UInt8 reg, UInt8* value) { return ReadRegister(reg, value); }
    int ReadTwiRegister(UInt8 reg, UInt16* value);
    int ReadTriRegister(UInt8 reg, UInt32* value);
    int WriteRegister(UInt8 reg, UInt8 value);
    int WriteTwiRegister(UInt8 reg, UInt16 value);
    int WriteTriRegister(UInt8 reg, UInt32 value);
    // (register, value) pairs, 32 pairs a request; the shadow is not touched.
    int WriteMultiRegister(UInt8* pairs, UInt32 length);

    int SetBufferAddress(UInt16 addr);
    int SetSRAMAddress(UInt16 addr);
    int ReadBuffer(UInt16 addr, UInt8* data, UInt32 length);
    int ReadSRAM(UInt16 addr, UInt8* data, UInt32 length);
    int WriteBuffer(UInt16 addr, UInt8* data, UInt32 length);
    int WriteSRAM(UInt16 addr, UInt8* data, UInt32 length);
    // Scan data of length bytes into data (which need hold only those); 16-bit samples come
    // out in host order.
    int ReadRawData(UInt8* data, UInt32 length);
    // The next length bytes of a scan announced as a whole by SetScanDataLength.
    int ReadDevice(UInt8* data, UInt32 length);
    int SetScanDataLength(UInt32 length);
    int ReadStatus(UInt8* status);
    int CancelIO() { return CancelBulkRead(); }
    int WriteUsbRegister(UInt8 reg, UInt8 value);
    int BulkPreSetting(int mode);
    int DumpRegister(int flush);
    int ReWriteReg();
    int WriteGPIO(int pin, int on);

    RegRec m_RegShadow[kShadowCount];
    UInt8 m_DeferredRegs[kDeferredLimit];
    UInt16 m_DeferredCount = 0;
    UInt32 m_bDeferred = 0;
    UInt32 m_bRegsLost = 0;
    // Members of the chip object kept in this shared base.
    UInt32 m_bKnownModel = 0;  // the bound device is the supported model
    UInt32 m_bWordData = 0;    // scan samples are 16-bit
    UInt16 m_SlopeAddr[5] = {0x4000, 0x4800, 0x5000, 0x5800, 0x6000};  // motor slope tables
    UInt32 m_MaxDpi = 3200;      // the sensor's highest horizontal resolution
    UInt8 m_LampPeriod = 1;      // the chip's timer multiplier (register 0x1C)
    double m_StepTimeUs = 0.4;   // microseconds per count of the motor step timer
    UInt32 m_bStatusGpio8 = 0;   // GPIO 8 as last read: film-unit motor power is refused
    UInt32 m_LinePeriod = 0;     // the scan's line period, modulus of Z1 and Z2

    // Register reg from its shadow value with the bits of mask replaced by those of bits.
    int WriteRegisterBits(UInt8 reg, UInt8 mask, UInt8 bits)
    {
        const UInt8 old = reg < kShadowCount ? m_RegShadow[reg].value : 0;
        return WriteRegister(reg, UInt8((old & ~mask) | (bits & mask)));
    }
    int WriteRegisterBit(UInt8 reg, UInt8 mask, bool on) { return WriteRegisterBits(reg, mask, on ? mask : 0); }

private:
    void Shadow(UInt8 reg, UInt8 value);
    // Appends to the deferred list; a full list is sent first.
    int Defer(UInt8 reg);
    // Shadows the pairs, then defers them or sends them in one request.
    int WriteShadowed(const UInt8* pairs, int count, bool deferrable);
    int ReadPacketsInto(UInt8* data, UInt32 length);
};
