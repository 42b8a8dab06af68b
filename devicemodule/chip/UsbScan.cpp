/*
 * Reads and writes the chip's registers and memories on top of the request layer. Register writes
 * pass through a shadow that keeps the last value of each covered register. In deferred mode just
 * the register numbers are listed, and DumpRegister later sends them with their shadow values. The
 * same shadow lets ReadRegister restore the set-up after a chip reset. Memory transfers follow a
 * fixed order: bulk mode for writes, address, port, header, data.
 */
#include "devicemodule/chip/UsbScan.h"

#include "devicemodule/chip/OSLayer.h"
#include "devicemodule/chip/UsbRequests.h"

#include <cstring>

namespace {

// Two bytes a pair, so splitting at this size never parts a register from its value. It must fit
// the UInt8 length of WriteCommand.
constexpr int kBytesPerRequest = 2 * UsbScan::kPairsPerRequest;

bool Shadowed(UInt8 reg)
{
    return reg < UsbScan::kShadowCount;
}

}  // namespace

UsbScan::UsbScan()
{
    // Clears the flags along with the values, so ReWriteReg sends nothing until registers are
    // marked with kRegSetupFlag.
    std::memset(m_RegShadow, 0, sizeof m_RegShadow);
    std::memset(m_DeferredRegs, 0, sizeof m_DeferredRegs);
}

void UsbScan::Shadow(UInt8 reg, UInt8 value)
{
    if (Shadowed(reg))
        m_RegShadow[reg].value = value;
}

int UsbScan::SetRegisterAddress(UInt8 reg)
{
    // The same request writes pairs when given more bytes; a single byte just selects.
    return WriteCommand(kReqRegister, 1, &reg);
}

int UsbScan::ReadRegister(UInt8 reg, UInt8* value)
{
    if (!value || !SetRegisterAddress(reg) || !ReadCommand(kReqReadRegister, 0, 1, value))
        return 0;
    // Bits 7 and 0 of the status register both clear: the chip was reset and lost its set-up.
    if (reg == kRegStatus && !(*value & 0x80) && !(*value & 0x01)) {
        m_bRegsLost = 1;
        // Puts the marked registers back from the shadow. The caller still gets the status that
        // showed the reset, for example 0x40, and the result tells whether the rewrite worked.
        return ReWriteReg();
    }
    return 1;
}

int UsbScan::ReadTwiRegister(UInt8 reg, UInt16* value)
{
    // The high byte lives at the lower register number: 0x12 at reg and 0x34 at reg + 1 give
    // 0x1234. The output is left untouched when a read fails.
    UInt8 high = 0, low = 0;
    if (!value || !ReadRegister(reg, &high) || !ReadRegister(UInt8(reg + 1), &low))
        return 0;
    *value = UInt16((high << 8) | low);
    return 1;
}

int UsbScan::ReadTriRegister(UInt8 reg, UInt32* value)
{
    UInt8 low = 0, middle = 0, high = 0;
    // Reads from the low byte at reg + 2 down to the high byte at reg.
    if (!value || !ReadRegister(UInt8(reg + 2), &low) || !ReadRegister(UInt8(reg + 1), &middle) ||
        !ReadRegister(reg, &high))
        return 0;
    *value = (UInt32(high) << 16) | (UInt32(middle) << 8) | low;
    return 1;
}

int UsbScan::Defer(UInt8 reg)
{
    if (m_DeferredCount == kDeferredLimit) {
        // Past the list's room the writes so far go out now, in order, and deferring goes on.
        UInt8 pairs[2 * kDeferredLimit];
        for (int i = 0; i < m_DeferredCount; ++i) {
            pairs[2 * i] = m_DeferredRegs[i];
            pairs[2 * i + 1] = m_RegShadow[m_DeferredRegs[i]].value;
        }
        UInt32 length = 2u * m_DeferredCount;
        // Emptied before the write, so a failed write does not leave the list full; the length was
        // taken just above.
        m_DeferredCount = 0;
        if (!WriteMultiRegister(pairs, length))
            return 0;
    }
    // Only the number is stored. A register deferred twice is listed twice, and a later flush
    // sends its latest value both times.
    m_DeferredRegs[m_DeferredCount++] = reg;
    return 1;
}

int UsbScan::WriteShadowed(const UInt8* pairs, int count, bool deferrable)
{
    // Room for three pairs, the largest count the callers pass.
    UInt8 direct[2 * 3];
    int directCount = 0;
    for (int i = 0; i < count; ++i) {
        UInt8 reg = pairs[2 * i];
        // Comes before Defer, which may flush the list and takes the values from the shadow.
        Shadow(reg, pairs[2 * i + 1]);
        if (deferrable && m_bDeferred && Shadowed(reg)) {
            if (!Defer(reg))
                return 0;
        } else if (directCount < 3) {
            // Registers past the shadow cannot wait for a flush: they go out at once.
            direct[2 * directCount] = reg;
            direct[2 * directCount + 1] = pairs[2 * i + 1];
            ++directCount;
        }
    }
    return directCount == 0 || WriteMultiRegister(direct, UInt32(2 * directCount));
}

int UsbScan::WriteRegister(UInt8 reg, UInt8 value)
{
    const UInt8 pairs[] = {reg, value};
    return WriteShadowed(pairs, 1, true);
}

int UsbScan::WriteTwiRegister(UInt8 reg, UInt16 value)
{
    const UInt8 pairs[] = {reg, UInt8(value >> 8), UInt8(reg + 1), UInt8(value)};
    return WriteShadowed(pairs, 2, true);
}

int UsbScan::WriteTriRegister(UInt8 reg, UInt32 value)
{
    const UInt8 pairs[] = {reg, UInt8(value >> 16), UInt8(reg + 1), UInt8(value >> 8),
                           UInt8(reg + 2), UInt8(value)};
    return WriteShadowed(pairs, 3, true);
}

int UsbScan::WriteMultiRegister(UInt8* pairs, UInt32 length)
{
    if (!pairs && length)
        return 0;
    while (length > UInt32(kBytesPerRequest)) {
        if (!WriteCommand(kReqRegister, kBytesPerRequest, pairs))
            return 0;
        pairs += kBytesPerRequest;
        length -= kBytesPerRequest;
    }
    return length == 0 || WriteCommand(kReqRegister, UInt8(length), pairs) ? 1 : 0;
}

int UsbScan::SetBufferAddress(UInt16 addr)
{
    // Sent at once even in deferred mode, since the transfer that follows depends on the address.
    // 0x1234 puts 0x12 in 0x2A and 0x34 in 0x2B.
    const UInt8 pairs[] = {0x29, 0, 0x2A, UInt8(addr >> 8), 0x2B, UInt8(addr)};
    return WriteShadowed(pairs, 3, false);
}

int UsbScan::SetSRAMAddress(UInt16 addr)
{
    const UInt8 pairs[] = {kRegSramAddressHigh, UInt8(addr >> 8), 0x5C, UInt8(addr)};
    return WriteShadowed(pairs, 2, false);
}

int UsbScan::ReadPacketsInto(UInt8* data, UInt32 length)
{
    // Asks for whole packets but keeps length bytes: for 1000 with 512-byte packets 1024 are
    // requested and the last 24 dropped.
    return BulkReadInto(data, length, PacketLength(length));
}

int UsbScan::ReadBuffer(UInt16 addr, UInt8* data, UInt32 length)
{
    return SetBufferAddress(addr) && SetRegisterAddress(kRegScanDataPort) &&
           SetupBulkRead(length) && BulkRead(data, length);
}

int UsbScan::ReadSRAM(UInt16 addr, UInt8* data, UInt32 length)
{
    // The high address register is set back to 0 after a successful transfer; an earlier failure
    // skips that step.
    return SetSRAMAddress(addr) && SetRegisterAddress(kRegSramReadPort) && SetupBulkRead(length) &&
           ReadPacketsInto(data, length) && WriteRegister(kRegSramAddressHigh, 0);
}

int UsbScan::WriteBuffer(UInt16 addr, UInt8* data, UInt32 length)
{
    // Has to come before the header is built, which copies the m_BulkType set here.
    if (!BulkPreSetting(2) || !SetBufferAddress(addr) || !SetRegisterAddress(kRegDramWritePort))
        return 0;
    cmd header{{1, 0, m_BulkType, 0}};
    return BulkWrite(data, length, &header);
}

int UsbScan::WriteSRAM(UInt16 addr, UInt8* data, UInt32 length)
{
    if (!BulkPreSetting(2) || !SetSRAMAddress(addr) || !SetRegisterAddress(kRegSramWritePort))
        return 0;
    cmd header{{1, 0, m_BulkType, 0}};
    return BulkWrite(data, length, &header) && WriteRegister(kRegSramAddressHigh, 0);
}

int UsbScan::ReadRawData(UInt8* data, UInt32 length)
{
    if (!SetRegisterAddress(kRegScanDataPort) || !SetupBulkRead(length) ||
        !ReadPacketsInto(data, length))
        return 0;
    if (m_bWordData)
        SwapWordBufferBigToHost(reinterpret_cast<UInt16*>(data), length);
    return 1;
}

int UsbScan::ReadDevice(UInt8* data, UInt32 length)
{
    // Relies on SetScanDataLength having announced the data and may be called a buffer at a time,
    // with m_BulkRemain carrying the rest over. While more is owed, length should be a multiple of
    // the packet size, because bytes read past it are dropped.
    return ReadPacketsInto(data, length);
}

int UsbScan::SetScanDataLength(UInt32 length)
{
    return SetupBulkRead(length);
}

int UsbScan::ReadStatus(UInt8* status)
{
    // Uses its own request, so the selected register stays as it is and no reset check takes
    // place.
    return status && ReadCommand(kReqStatus, 0, 1, status);
}

int UsbScan::WriteUsbRegister(UInt8 reg, UInt8 value)
{
    return WriteCommand(kReqWriteUsbRegister, reg, 1, &value);
}

int UsbScan::BulkPreSetting(int mode)
{
    // Needs the connection type to be read already: with USB_Version still 0, mode 1 gets the
    // other setting.
    const bool usb2Mode = mode == 1 && USB_Version == 2;
    if (!WriteUsbRegister(kUsbRegBulkMode, usb2Mode ? 0x11 : 0x02))
        return 0;
    // Changed only after the chip has taken the mode, so the type in later headers matches it.
    m_BulkType = usb2Mode ? 0x02 : 0x82;
    return 1;
}

int UsbScan::DumpRegister(int flush)
{
    if (!flush) {
        // Forgets the pending writes but stays in deferred mode; the shadow keeps their values
        // although the chip never received them.
        m_DeferredCount = 0;
        return 1;
    }
    UInt8 pairs[2 * kDeferredLimit];
    for (int i = 0; i < m_DeferredCount; ++i) {
        pairs[2 * i] = m_DeferredRegs[i];
        pairs[2 * i + 1] = m_RegShadow[m_DeferredRegs[i]].value;
    }
    UInt32 length = 2u * m_DeferredCount;
    m_DeferredCount = 0;
    // A flush always ends deferred mode, also with nothing listed, so no later write waits
    // for a flush that never comes.
    m_bDeferred = 0;
    return WriteMultiRegister(pairs, length);
}

// Goes through the marked registers in rising order and stops at the first failure. It uses
// WriteRegister, so in deferred mode the values are listed rather than sent.
int UsbScan::ReWriteReg()
{
    for (int reg = 0; reg < kShadowCount; ++reg)
        if ((m_RegShadow[reg].flags & kRegSetupFlag) &&
            !WriteRegister(UInt8(reg), m_RegShadow[reg].value))
            return 0;
    return 1;
}

int UsbScan::WriteGPIO(int pin, int on)
{
    UInt8 levelReg, enableReg, bit;
    if (pin >= 1 && pin <= 8) {
        levelReg = 0x6D;
        enableReg = 0x6F;
        bit = UInt8(1u << (pin - 1));
    } else if (pin >= 9 && pin <= 16) {
        levelReg = 0x6C;
        enableReg = 0x6E;
        bit = UInt8(1u << (pin - 9));
    } else {
        return 0;
    }
    // Writes whole registers, the level before the enable bit. Pin 3 has bit 0x04: on writes 0x04
    // to 0x6D and off writes 0xFB, so the level bits of the other seven pins change as well, then
    // 0x6F gets 0x04.
    return WriteRegister(levelReg, on ? bit : UInt8(~bit)) && WriteRegister(enableReg, bit);
}
