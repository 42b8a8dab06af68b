// The binding, request and register layers against the virtual scanner through Pondrel.
#include "devicemodule/chip/tests/VirtualScannerFixture.h"

#include "devicemodule/chip/ScannerUsbId.h"
#include "devicemodule/chip/UsbRegisterPort.h"

#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPreferences.h"

namespace {

using namespace chiptest;
using Kind = sim::LoggedRequest::Kind;

// 151 is odd, so bytes within a run of 256 all differ, and i >> 9 adds one for each 512 bytes:
// with seed 1, byte 0 is 13 and byte 512 is 14. A lost or repeated USB 2.0 packet therefore shows
// in the comparison.
std::vector<UInt8> Pattern(size_t length, unsigned seed = 1)
{
    std::vector<UInt8> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = UInt8((i * 151 + seed * 13 + (i >> 9)) & 0xFF);
    return bytes;
}

using ChipOnVirtualScanner = VirtualScannerTest;

TEST_F(ChipOnVirtualScanner, BindsPondrelByPathAndFindsTheScannerOfTheSetting)
{
    // The device module and the virtual scanner answer to the same ids.
    EXPECT_EQ(kScannerVendorID, sim::kVelmoraVendorId);
    EXPECT_EQ(kScannerProductID, sim::kVelmoraProductId);

    sim::ScannerConfig other;
    // One above the default id, so the first search passes this scanner by although it is plugged
    // in.
    other.product = 0x5711;
    auto scanner = plug(other);
    EXPECT_EQ(m_chip.OpenDevice(m_path.c_str()), 0);
    EXPECT_EQ(gBundleRef, nullptr) << "a search that finds nothing leaves nothing loaded";

    CFStringRef app = CFStringCreateWithCString(nullptr, kScannerPreferencesID, kCFStringEncodingUTF8);
    SInt32 product = 0x5711;
    CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &product);
    CFPreferencesSetAppValue(CFSTR("idProduct"), value, app);
    // The setting has to be stored before the next open looks for it.
    ASSERT_TRUE(CFPreferencesAppSynchronize(app));
    CFRelease(value);
    CFRelease(app);
    // The same scanner is still plugged in and only the setting has changed, so the ids are read
    // again for each open and not kept from the first.
    ASSERT_EQ(m_chip.OpenDevice(m_path.c_str()), 1);
    EXPECT_NE(mPfnOpenUSBScannerDriver, nullptr);
    EXPECT_NE(mPfnCloseUSBScannerDriver, nullptr);
    EXPECT_NE(mPfnSendCommand, nullptr);
    EXPECT_NE(mPfnSendRead, nullptr);
    EXPECT_NE(mPfnSendWrite, nullptr);
    EXPECT_EQ(m_chip.m_ConnectionType, 2);
    EXPECT_EQ(m_chip.m_MaxPacket, 512u);
    EXPECT_EQ(m_chip.m_bKnownModel, 1u);
}

TEST_F(ChipOnVirtualScanner, RegisterWritesReachTheRegisterFileAndTheShadow)
{
    open();
    ASSERT_EQ(m_chip.WriteRegister(0x06, 0x18), 1);
    ASSERT_EQ(m_chip.WriteTwiRegister(0x38, 0x2A3B), 1);
    ASSERT_EQ(m_chip.WriteTriRegister(0x25, 0x012345), 1);
    // The wide writes cover two and three registers, and each one has to match its shadow entry.
    for (UInt8 reg : {0x06, 0x38, 0x39, 0x25, 0x26, 0x27})
        EXPECT_EQ(m_scanner->chipRegister(reg), m_chip.m_RegShadow[reg].value) << int(reg);
    EXPECT_EQ(m_scanner->chipRegister(0x27), 0x45);
    UInt32 lines = 0;
    ASSERT_EQ(m_chip.ReadTriRegister(0x25, &lines), 1);
    EXPECT_EQ(lines, 0x012345u);
    UInt8 status = 0;
    ASSERT_EQ(m_chip.GetDeviceStatus(&status), 1);
    // Bit 0x80 is set while the chip has its registers; the last test shows it clear after they
    // are lost.
    EXPECT_TRUE(status & 0x80);
    EXPECT_EQ(m_chip.m_bRegsLost, 0u);
}

TEST_F(ChipOnVirtualScanner, DeferredBurstGoesOutInChunksOf32Pairs)
{
    open();
    m_chip.m_bDeferred = 1;
    // 0x30 is 48, so 70 writes cover 0x52 to 0x81 and repeat the first 22 registers. The repeats
    // stay in the list: 70 pairs are 140 bytes, sent as 64, 64 and 12.
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(m_chip.WriteRegister(UInt8(0x52 + i % 0x30), UInt8(i)), 1);
    EXPECT_TRUE(m_scanner->requestLog().empty());
    ASSERT_EQ(m_chip.DumpRegister(1), 1);
    std::vector<size_t> sizes;
    for (const auto& r : writes(0x83))
        sizes.push_back(r.data.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{64, 64, 12}));
    // Repeated registers have to end with their later value: 0x52 is written with 0 and then with
    // 48.
    for (int reg = 0x52; reg < 0x82; ++reg)
        EXPECT_EQ(m_scanner->chipRegister(UInt8(reg)), m_chip.m_RegShadow[reg].value) << reg;
}

TEST_F(ChipOnVirtualScanner, Usb2WritesAreCheckedAndResentUpToTenTimes)
{
    open();
    // Four sends are lost and the fifth is taken, each followed by its own check.
    m_scanner->dropControlWrites(4);
    ASSERT_EQ(m_chip.WriteRegister(0x1E, 0x90), 1);
    EXPECT_EQ(writes(0x83).size(), 5u);
    EXPECT_EQ(writeChecks(), 5u);
    EXPECT_EQ(m_scanner->chipRegister(0x1E), 0x90);

    m_scanner->clearRequestLog();
    // As many drops as there are tries, so the write fails and the register keeps the 0x90 from
    // before.
    m_scanner->dropControlWrites(10);
    EXPECT_EQ(m_chip.WriteRegister(0x1E, 0x50), 0);
    EXPECT_EQ(writes(0x83).size(), 10u);
    EXPECT_EQ(m_scanner->chipRegister(0x1E), 0x90) << "no send was taken";
    m_scanner->dropControlWrites(0);
}

TEST_F(ChipOnVirtualScanner, Usb11WritesAreSentOnceAndReadsComeIn64512ByteChunks)
{
    sim::ScannerConfig usb11;
    usb11.usb11 = true;
    open(usb11);
    EXPECT_EQ(m_chip.m_ConnectionType, 1);
    EXPECT_EQ(m_chip.m_MaxPacket, 64u);
    EXPECT_EQ(USB_Version, 1);

    // The lost write goes unnoticed: without a check the driver reports success after one send.
    m_scanner->dropControlWrites(1);
    EXPECT_EQ(m_chip.WriteRegister(0x1E, 0x90), 1);  // not checked on USB 1.1
    EXPECT_EQ(writes(0x83).size(), 1u);
    EXPECT_EQ(writeChecks(), 0u);

    std::vector<UInt8> data = Pattern(150000);
    m_scanner->fillDram(0, data);
    m_scanner->clearRequestLog();
    // The two extra bytes are part of the requested length, which makes the last chunk 150002 - 2
    // * 64512 = 20978.
    std::vector<UInt8> back(data.size() + 2);  // DRAM reads start with two filler bytes
    ASSERT_EQ(m_chip.ReadBuffer(0, back.data(), UInt32(back.size())), 1);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin() + 2));
    EXPECT_EQ(bulkLengths(Kind::bulkIn), (std::vector<uint32_t>{64512, 64512, 20978}));

    // Writes are raised to whole 64-byte packets.
    m_scanner->clearRequestLog();
    std::vector<UInt8> table = Pattern(100, 5);
    ASSERT_EQ(m_chip.WriteSRAM(0x0100, table.data(), UInt32(table.size())), 1);
    // 100 bytes take two packets of 64.
    EXPECT_EQ(bulkLengths(Kind::bulkOut), (std::vector<uint32_t>{128}));
    EXPECT_EQ(m_scanner->sram(0x200, 100), table);
}

TEST_F(ChipOnVirtualScanner, DramWritesAndReadsInChunks)
{
    open();
    std::vector<UInt8> shading = Pattern(150000, 2);
    ASSERT_EQ(m_chip.WriteBuffer(0x0040, shading.data(), UInt32(shading.size())), 1);
    // Word address 0x0040 is byte 0x80.
    EXPECT_EQ(m_scanner->dram(0x80, UInt32(shading.size())), shading);
    // The last transfer is raised to 53 packets of 512, which is 27136, while its header below
    // announces the true 150000 - 2 * 61440 = 27120.
    EXPECT_EQ(bulkLengths(Kind::bulkOut), (std::vector<uint32_t>{61440, 61440, 27136}));
    std::vector<size_t> headers;
    for (const auto& r : writes(0x82)) {
        EXPECT_EQ(r.data[0], 1);
        EXPECT_EQ(r.data[2], 0x82);
        // Puts the length together from its bytes, least significant first.
        headers.push_back(r.data[4] | r.data[5] << 8 | r.data[6] << 16);
    }
    EXPECT_EQ(headers, (std::vector<size_t>{61440, 61440, 27120}));
    EXPECT_EQ(m_scanner->usbRegister(0x0F), 0x02);

    m_scanner->clearRequestLog();
    std::vector<UInt8> back(shading.size() + 2);
    ASSERT_EQ(m_chip.ReadBuffer(0x0040, back.data(), UInt32(back.size())), 1);
    EXPECT_TRUE(std::equal(shading.begin(), shading.end(), back.begin() + 2));
    // Four chunks of 32768 leave 150002 - 131072 = 18930, which is asked for as it is and not
    // raised to packets.
    EXPECT_EQ(bulkLengths(Kind::bulkIn), (std::vector<uint32_t>{32768, 32768, 32768, 32768, 18930}));
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);
}

TEST_F(ChipOnVirtualScanner, SramWritesAndReadsThroughTheirPorts)
{
    open();
    std::vector<UInt8> slope = Pattern(2040, 3);  // 1020 steps of 16 bits
    // Word address 0x4800 is byte 0x9000 of the memory.
    ASSERT_EQ(m_chip.WriteSRAM(0x4800, slope.data(), UInt32(slope.size())), 1);
    EXPECT_EQ(m_scanner->sram(0x9000, UInt32(slope.size())), slope);
    // The address is cleared after the write, in the chip and in the shadow, and again after the
    // read below.
    EXPECT_EQ(m_scanner->chipRegister(0x5B), 0);
    EXPECT_EQ(m_chip.m_RegShadow[0x5B].value, 0);

    // The caller's buffer holds just the data; the read asks whole packets.
    m_scanner->clearRequestLog();
    auto back = std::make_unique<UInt8[]>(slope.size());
    ASSERT_EQ(m_chip.ReadSRAM(0x4800, back.get(), UInt32(slope.size())), 1);
    EXPECT_TRUE(std::equal(slope.begin(), slope.end(), back.get()));
    // 2040 bytes are asked for as four packets of 512, so the 8 bytes too many must not reach the
    // caller's buffer.
    EXPECT_EQ(bulkLengths(Kind::bulkIn), (std::vector<uint32_t>{2048}));
    EXPECT_EQ(m_scanner->chipRegister(0x5B), 0);
    std::vector<UInt8> ports;
    // A one-byte write selects a register or port. The read selects 0x4E and nothing else.
    for (const auto& r : writes(0x83))
        if (r.data.size() == 1)
            ports.push_back(r.data[0]);
    EXPECT_EQ(ports, (std::vector<UInt8>{0x4E}));
}

TEST_F(ChipOnVirtualScanner, BlockPortOfTheRegisterPortSet)
{
    open();
    // 65580 bytes, so the length does not fit into 16 bits.
    std::vector<UInt8> block = Pattern(0xFF00 + 300, 4);
    ASSERT_EQ(USBIF_SetSDRamStartAddress(0x1000), 1);
    ASSERT_EQ(USBIF_BlockDataWrite(block.data(), UInt32(block.size()), 0), 1);
    EXPECT_EQ(m_scanner->dram(0x2000, UInt32(block.size())), block);
    // Set again so that the read starts where the write did, at word 0x1000, byte 0x2000.
    ASSERT_EQ(USBIF_SetSDRamStartAddress(0x1000), 1);
    std::vector<UInt8> back(block.size());
    ASSERT_EQ(USBIF_BlockDataRead(back.data(), UInt32(back.size()), 0), 1);
    // Compared from the first byte: this path returns the data without the two filler bytes that
    // ReadBuffer passes on.
    EXPECT_EQ(back, block);
}

TEST_F(ChipOnVirtualScanner, RawDataInExactBuffersAndBulkFaults)
{
    open();
    std::vector<UInt8> data = Pattern(70001, 6);
    m_scanner->fillDram(0, data);
    m_chip.SetBufferAddress(0);
    // 70001 bytes of data and the two filler bytes in front, with no room beyond them.
    auto back = std::make_unique<UInt8[]>(70003);
    ASSERT_EQ(m_chip.ReadRawData(back.get(), 70003), 1);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.get() + 2));

    // One empty answer is waited out; a failing transfer fails the read.
    m_chip.SetBufferAddress(0);
    m_scanner->shortenNextBulkIn(0);
    ASSERT_EQ(m_chip.ReadRawData(back.get(), 1002), 1);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 1000, back.get() + 2));
    m_chip.SetBufferAddress(0);
    m_scanner->failBulkTransfers(1);
    EXPECT_EQ(m_chip.ReadRawData(back.get(), 1002), 0);
    // A failed transfer clears the amount owed, just as a finished read does.
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);
    // Nothing announced: the device holds the read until its limit, and the read fails.
    ASSERT_EQ(m_chip.CancelIO(), 1);
    // Set by hand, without SetupBulkRead, so the driver expects 512 bytes of which the device
    // knows nothing. CancelIO before it ends what the failed read had announced.
    m_chip.m_BulkRemain = 512;
    EXPECT_EQ(m_chip.BulkRead(back.get(), 512), 0);
}

TEST_F(ChipOnVirtualScanner, ResetChipGetsEveryFlaggedRegisterBack)
{
    open();
    // A set-up table as the driver start loads it: flagged registers with their defaults.
    for (int reg = 0; reg < UsbScan::kShadowCount; ++reg) {
        if (reg == 0x41 || (reg >= 0x43 && reg <= 0x4D))
            continue;  // status and counters are the chip's own
        // 37 is odd, so the values differ from register to register: 0x10 gets 603 & 0xFF = 0x5B.
        // It must not be 0, because the test recognises the loss by that register reading 0.
        m_chip.m_RegShadow[reg] = RegRec{UInt8(reg * 37 + 11), kRegSetupFlag};
    }
    std::vector<UInt8> pairs;
    for (int reg = 0; reg < UsbScan::kShadowCount; ++reg)
        if (m_chip.m_RegShadow[reg].flags & kRegSetupFlag) {
            pairs.push_back(UInt8(reg));
            pairs.push_back(m_chip.m_RegShadow[reg].value);
        }
    // Brings the chip in line with the shadow, which was filled directly above without a request.
    ASSERT_EQ(m_chip.WriteMultiRegister(pairs.data(), UInt32(pairs.size())), 1);

    m_scanner->loseRegisters();
    EXPECT_EQ(m_scanner->chipRegister(0x10), 0);
    // Starts with all bits set, so that the clear bits below must come from the device.
    UInt8 status = 0xFF;
    ASSERT_EQ(m_chip.GetDeviceStatus(&status), 1);
    // The caller gets the status as it was before the repair, so bit 0x80 is still clear here
    // although the registers are already back.
    EXPECT_EQ(status & 0x81, 0);
    EXPECT_EQ(m_chip.m_bRegsLost, 1u);
    for (int reg = 0; reg < UsbScan::kShadowCount; ++reg)
        EXPECT_EQ(m_scanner->chipRegister(UInt8(reg)), m_chip.m_RegShadow[reg].value) << reg;
    // The second query finds bit 0x80 set again, which shows that the repair has taken effect in
    // the chip.
    ASSERT_EQ(m_chip.GetDeviceStatus(&status), 1);
    EXPECT_TRUE(status & 0x80);
}

} // namespace
