// The request and register layers against the fake transport: shadow, deferred writes, the
// USB 2.0 write check, bulk chunks, memories and the lost-register repair.
#include "devicemodule/chip/tests/FakeTransportFixture.h"

#include <numeric>

namespace {

using namespace chiptest;
using fake::Request;

// Test bytes that show misplaced data. As 131 is odd, the 256 bytes of a block all differ, and i
// >> 8 shifts the next block by one: with seed 1, byte 0 is 7, byte 1 is 138 and byte 256 is 8. A
// chunk that lands one block off therefore does not compare equal.
std::vector<UInt8> Pattern(size_t length, unsigned seed = 1)
{
    std::vector<UInt8> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = UInt8((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

// With asked set, gives the sizes the driver requested; without it, the sizes that were really
// moved. The two differ when the device answers short or not at all.
std::vector<uint32_t> Lengths(const std::vector<Request>& requests, bool asked = true)
{
    std::vector<uint32_t> lengths;
    for (const Request& r : requests)
        lengths.push_back(asked ? r.asked : r.done);
    return lengths;
}

// Payload sizes in log order. For register writes a pair is two bytes, so 64 stands for 32
// registers.
std::vector<size_t> DataSizes(const std::vector<Request>& requests)
{
    std::vector<size_t> sizes;
    for (const Request& r : requests)
        sizes.push_back(r.data.size());
    return sizes;
}

using ChipRegisterLayer = FakeTransportTest;

TEST_F(ChipRegisterLayer, WritesGoToShadowAndChipInOneRequestEach)
{
    ASSERT_EQ(m_chip.WriteRegister(0x10, 0xAB), 1);
    ASSERT_EQ(m_chip.WriteTwiRegister(0x38, 0x1234), 1);
    // Wide values go out most significant byte first, to rising register numbers, and all their
    // pairs share one request: 0x0A0B0C puts 0x0A in 0x25 and 0x0C in 0x27.
    ASSERT_EQ(m_chip.WriteTriRegister(0x25, 0x0A0B0C), 1);
    auto writes = m_device->controlWrites(0x83);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{0x10, 0xAB}));
    EXPECT_EQ(writes[1].data, (std::vector<uint8_t>{0x38, 0x12, 0x39, 0x34}));
    EXPECT_EQ(writes[2].data, (std::vector<uint8_t>{0x25, 0x0A, 0x26, 0x0B, 0x27, 0x0C}));
    EXPECT_EQ(m_chip.m_RegShadow[0x39].value, 0x34);
    EXPECT_EQ(m_chip.m_RegShadow[0x27].value, 0x0C);
    EXPECT_EQ(m_device->regs[0x26], 0x0B);

    // Drops the writes above, so that the log holds only what the read sends.
    m_device->clearLog();
    UInt32 tri = 0;
    ASSERT_EQ(m_chip.ReadTriRegister(0x25, &tri), 1);
    EXPECT_EQ(tri, 0x0A0B0Cu);
    std::vector<uint8_t> selected;
    // A read first selects its register with a one-byte 0x83 write. The three selections show that
    // a wide read begins at the highest register, the least significant byte.
    for (const Request& r : m_device->controlWrites(0x83))
        selected.push_back(r.data.at(0));
    EXPECT_EQ(selected, (std::vector<uint8_t>{0x27, 0x26, 0x25}));
    UInt16 twi = 0;
    ASSERT_EQ(m_chip.ReadTwiRegister(0x38, &twi), 1);
    EXPECT_EQ(twi, 0x1234);
}

TEST_F(ChipRegisterLayer, MultiWritesGoOutThirtyTwoPairsARequest)
{
    struct Case {
        UInt32 bytes;
        std::vector<size_t> requests;
    };
    // The sizes sit on and just past the limit: 64 bytes are 32 pairs and fill one request, 66
    // bytes need a second one for the last pair, and 130 bytes make 64, 64 and 2.
    for (const Case& c : {Case{64, {64}}, Case{66, {64, 2}}, Case{130, {64, 64, 2}}, Case{2, {2}}}) {
        std::vector<UInt8> pairs(c.bytes);
        for (UInt32 i = 0; i < c.bytes; i += 2) {
            // Division and remainder run left to right, so this is (i / 2) % 0x20 and the
            // registers stay within 0x80 to 0x9F.
            pairs[i] = UInt8(0x80 + i / 2 % 0x20);
            pairs[i + 1] = UInt8(i);
        }
        m_device->clearLog();
        ASSERT_EQ(m_chip.WriteMultiRegister(pairs.data(), c.bytes), 1);
        EXPECT_EQ(DataSizes(m_device->controlWrites(0x83)), c.requests) << c.bytes;
    }
    EXPECT_EQ(m_chip.m_RegShadow[0x80].value, 0) << "multi-writes leave the shadow alone";
}

TEST_F(ChipRegisterLayer, DeferredWritesWaitForTheFlushAndCarryTheLastValue)
{
    m_chip.m_bDeferred = 1;
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(m_chip.WriteRegister(UInt8(0x40 + i), UInt8(i)), 1);
    // The list keeps register numbers and the values are taken from the shadow at the flush. That
    // is why both entries for 0x40 carry 0x99, even the one listed while the value was still 0.
    ASSERT_EQ(m_chip.WriteRegister(0x40, 0x99), 1);  // written twice: listed twice
    EXPECT_TRUE(m_device->log.empty());
    EXPECT_EQ(m_chip.m_DeferredCount, 41);

    ASSERT_EQ(m_chip.DumpRegister(1), 1);
    auto writes = m_device->controlWrites(0x83);
    // 41 entries make 82 bytes, sent as 64 and 18. The repeated register is the ninth pair of the
    // second request, hence bytes 16 and 17 below.
    EXPECT_EQ(DataSizes(writes), (std::vector<size_t>{64, 18}));
    EXPECT_EQ(writes[0].data[0], 0x40);
    EXPECT_EQ(writes[0].data[1], 0x99);
    EXPECT_EQ(writes[1].data[16], 0x40);
    EXPECT_EQ(writes[1].data[17], 0x99);
    EXPECT_EQ(m_chip.m_bDeferred, 0u);
    EXPECT_EQ(m_chip.m_DeferredCount, 0);
    // Starts at 1 because 0x40 ended with 0x99 rather than its loop value.
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(m_device->regs[0x40 + i], i);
}

TEST_F(ChipRegisterLayer, DumpWithoutFlushDiscardsAndStaysDeferred)
{
    m_chip.m_bDeferred = 1;
    m_chip.WriteTwiRegister(0x30, 0x0102);
    // Without the flush flag the list is dropped but the shadow keeps its values, so shadow and
    // chip differ from here on: 0x30 is 1 in the one and 0 in the other.
    ASSERT_EQ(m_chip.DumpRegister(0), 1);
    EXPECT_EQ(m_chip.m_DeferredCount, 0);
    EXPECT_EQ(m_chip.m_bDeferred, 1u);
    EXPECT_TRUE(m_device->log.empty());
    EXPECT_EQ(m_device->regs[0x30], 0);
    EXPECT_EQ(m_chip.m_RegShadow[0x30].value, 1);

    // A flush with nothing listed still ends deferred mode: later writes go out at once.
    ASSERT_EQ(m_chip.DumpRegister(1), 1);
    EXPECT_EQ(m_chip.m_bDeferred, 0u);
    m_chip.WriteRegister(0x31, 7);
    EXPECT_EQ(m_device->regs[0x31], 7);
}

TEST_F(ChipRegisterLayer, AFailedFlushReportsFailureAndKeepsTheShadow)
{
    m_chip.m_bDeferred = 1;
    m_chip.WriteRegister(0x10, 1);
    m_chip.WriteRegister(0x11, 2);
    // Fails just the next command, which is the one request of this flush.
    m_device->failCommands = 1;
    EXPECT_EQ(m_chip.DumpRegister(1), 0);
    // The list is emptied even though nothing arrived, so a second flush would not send these
    // registers again; a caller has to write them anew from the shadow.
    EXPECT_EQ(m_chip.m_DeferredCount, 0);
    EXPECT_EQ(m_chip.m_bDeferred, 0u);
    EXPECT_EQ(m_chip.m_RegShadow[0x11].value, 2);
    EXPECT_EQ(m_device->regs[0x11], 0);
}

TEST_F(ChipRegisterLayer, AFullDeferredListIsSentInOrderAndDeferringGoesOn)
{
    m_chip.m_bDeferred = 1;
    // 0xA0 is 160, so registers 0 to 39 are written twice; register 5 gets 5 first and 165 later.
    // The later value has to win although a full list is sent in between.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(m_chip.WriteRegister(UInt8(i % 0xA0), UInt8(i)), 1);
    // The list overflowed once: the entries up to the limit have gone out and the rest is waiting.
    EXPECT_EQ(m_chip.m_DeferredCount, 200 - UsbScan::kDeferredLimit);
    ASSERT_EQ(m_chip.DumpRegister(1), 1);
    size_t pairs = 0;
    for (const Request& r : m_device->controlWrites(0x83))
        pairs += r.data.size() / 2;
    // Repeated registers are not merged, so the pairs sent add up to the number of writes.
    EXPECT_EQ(pairs, 200u);
    for (int reg = 0; reg < 0xA0; ++reg)
        EXPECT_EQ(m_device->regs[reg], m_chip.m_RegShadow[reg].value) << reg;
}

TEST_F(ChipRegisterLayer, Usb2WritesAreVerifiedAndResent)
{
    struct Case {
        unsigned dropped;
        size_t sends;
        int result;
    };
    // A dropped write is accepted but not carried out. Three drops take four sends; nine still
    // succeed on the tenth; ten use up the limit and the write fails. With twelve the driver also
    // stops at ten.
    for (const Case& c : {Case{0, 1, 1}, Case{3, 4, 1}, Case{9, 10, 1}, Case{10, 10, 0}, Case{12, 10, 0}}) {
        m_device->clearLog();
        m_device->dropWrites = c.dropped;
        EXPECT_EQ(m_chip.WriteRegister(0x05, 0x42), c.result) << c.dropped;
        EXPECT_EQ(m_device->controlWrites(0x83).size(), c.sends) << c.dropped;
        size_t checks = 0;
        // The check is a vendor read (0xC0) of code 0x8E at index 0x20, and one has to follow each
        // send.
        for (const Request& r : m_device->log)
            checks += r.type == 0xC0 && r.code == 0x8E && r.index == 0x20;
        EXPECT_EQ(checks, c.sends) << c.dropped;
        // With twelve drops two are left over, which would spoil a later write.
        m_device->dropWrites = 0;
    }
    m_device->clearLog();
    m_device->dropWrites = 10;
    // At this level an unconfirmed write has a status of its own, while WriteRegister turns it
    // into a plain 0. The temporary array lives until the call has returned, so its pointer is
    // valid throughout.
    EXPECT_EQ(_UsbControl(0x83, 0, 2, std::array<UInt8, 2>{0x05, 1}.data()), kUnconfirmedWriteStatus);
    m_device->dropWrites = 0;

    // A failing request is answered at once, without a check.
    m_device->clearLog();
    // A transport error differs from a dropped write: its status is passed on as it is, with
    // neither a check nor a resend, so the log holds a single request.
    m_device->failCommands = 1;
    EXPECT_EQ(_UsbControl(0x83, 0, 2, std::array<UInt8, 2>{0x05, 1}.data()), fake::kIoError);
    EXPECT_EQ(m_device->log.size(), 1u);
}

TEST_F(ChipRegisterLayer, Usb11WritesAreSentOnceWithoutCheck)
{
    UseUsb11();
    m_device->dropWrites = 5;
    // Success here means only that the request was accepted. The write was dropped, and without a
    // check the driver cannot tell.
    EXPECT_EQ(m_chip.WriteRegister(0x05, 0x42), 1);
    ASSERT_EQ(m_device->log.size(), 1u);
    EXPECT_EQ(m_device->log[0].code, 0x83);
}

TEST_F(ChipRegisterLayer, LostRegistersAreRewrittenFromTheShadow)
{
    // Set-up registers with their flags, as the driver start loads them, then written.
    std::vector<UInt8> setup = {0x01, 0x02, 0x03, 0x06, 0x0B, 0x1E, 0x2D, 0x6D, 0xA2, 0xAE};
    for (UInt8 reg : setup) {
        // Sets only the flag; the write on the next line fills in the value and has to leave the
        // flag alone.
        m_chip.m_RegShadow[reg].flags = kRegSetupFlag;
        // The exclusive or gives each register a value of its own that is not 0 (0x01 gets 0x5B),
        // so it can be told from a lost one.
        ASSERT_EQ(m_chip.WriteRegister(reg, UInt8(reg ^ 0x5A)), 1);
    }
    ASSERT_EQ(m_chip.WriteRegister(0x50, 0x77), 1);  // not a set-up register
    UInt8 status = 0;
    ASSERT_EQ(m_chip.ReadRegister(0x41, &status), 1);
    EXPECT_EQ(m_chip.m_bRegsLost, 0u);

    m_device->loseRegisters();
    m_device->clearLog();
    // The status query is what notices the loss: it sets m_bRegsLost and writes the flagged
    // registers back before it returns.
    ASSERT_EQ(m_chip.GetDeviceStatus(&status), 1);
    EXPECT_EQ(m_chip.m_bRegsLost, 1u);
    std::vector<uint8_t> rewritten;
    // Two bytes are a register and its value; one byte only selects a register for reading and is
    // left out.
    for (const Request& r : m_device->controlWrites(0x83))
        if (r.data.size() == 2)
            rewritten.push_back(r.data[0]);
    // The setup list is in rising order, so this also fixes the order of the repair, with one
    // request for each register.
    EXPECT_EQ(rewritten, setup);
    for (int reg = 0; reg < UsbScan::kShadowCount; ++reg) {
        if (m_chip.m_RegShadow[reg].flags & kRegSetupFlag) {
            EXPECT_EQ(m_device->regs[reg], m_chip.m_RegShadow[reg].value) << reg;
        }
    }
    // Its shadow still holds 0x77, but without the flag it is not restored.
    EXPECT_EQ(m_device->regs[0x50], 0);
}

TEST_F(ChipRegisterLayer, GpioPinsSetTheirLevelAndEnableBits)
{
    // Pins count from 1. Pin 3 is bit 2 (0x04) of the level register 0x6D and the enable register
    // 0x6F; pin 12 is bit 3 (0x08) of the upper pair 0x6C and 0x6E.
    ASSERT_EQ(m_chip.WriteGPIO(3, 1), 1);
    EXPECT_EQ(m_device->regs[0x6D], 0x04);
    EXPECT_EQ(m_device->regs[0x6F], 0x04);
    ASSERT_EQ(m_chip.WriteGPIO(12, 0), 1);
    // A low level clears the pin's bit and leaves the others set: 0xFF without 0x08.
    EXPECT_EQ(m_device->regs[0x6C], 0xF7);
    EXPECT_EQ(m_device->regs[0x6E], 0x08);
    m_device->clearLog();
    // Pins outside 1 to 16 are refused before a request is made.
    EXPECT_EQ(m_chip.WriteGPIO(0, 1), 0);
    EXPECT_EQ(m_chip.WriteGPIO(17, 1), 0);
    EXPECT_TRUE(m_device->log.empty());
}

using ChipBulkLayer = FakeTransportTest;

TEST_F(ChipBulkLayer, DramWritesGoInChunksAndReadBack)
{
    std::vector<UInt8> data = Pattern(100000);
    // Addresses count 16-bit words, so 0x0100 is byte 0x200 of the memory, which is where the data
    // is compared below.
    ASSERT_EQ(m_chip.WriteBuffer(0x0100, data.data(), UInt32(data.size())), 1);
    EXPECT_EQ(m_device->usbRegs[0x0F], 0x02);
    EXPECT_EQ(m_chip.m_BulkType, 0x82);
    EXPECT_EQ(m_device->regs[0x29], 0);
    EXPECT_EQ(m_device->regs[0x2A], 0x01);
    auto headers = m_device->controlWrites(0x82);
    ASSERT_EQ(headers.size(), 2u);
    // The header has 1 for a write in byte 0, the bulk type in byte 2 and the length from byte 4
    // on, least significant byte first: 0xF000 is 61440 and 0x96A0 is the remaining 38560.
    EXPECT_EQ(headers[0].data, (std::vector<uint8_t>{1, 0, 0x82, 0, 0x00, 0xF0, 0, 0}));
    EXPECT_EQ(headers[1].data, (std::vector<uint8_t>{1, 0, 0x82, 0, 0xA0, 0x96, 0, 0}));
    // The last chunk is raised to whole packets.
    EXPECT_EQ(Lengths(m_device->bulk(Request::bulkOut)), (std::vector<uint32_t>{61440, 38912}));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), m_device->dram.begin() + 0x200));

    m_device->clearLog();
    std::vector<UInt8> back(data.size());
    ASSERT_EQ(m_chip.ReadBuffer(0x0100, back.data(), UInt32(back.size())), 1);
    EXPECT_EQ(back, data);
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);
    // Reads use smaller chunks than writes, and the last one asks for exactly the rest: 100000 - 3
    // * 32768 = 1696.
    EXPECT_EQ(Lengths(m_device->bulk(Request::bulkIn)),
              (std::vector<uint32_t>{32768, 32768, 32768, 1696}));
}

TEST_F(ChipBulkLayer, Usb11ReadsGoInChunksOf64512)
{
    UseUsb11();
    std::vector<UInt8> data = Pattern(150000);
    // Placed in the memory directly, so that only the read path is under test.
    std::copy(data.begin(), data.end(), m_device->dram.begin());
    std::vector<UInt8> back(data.size());
    ASSERT_EQ(m_chip.ReadBuffer(0, back.data(), UInt32(back.size())), 1);
    EXPECT_EQ(back, data);
    // 64512 is 1008 whole packets of 64 bytes; the rest is 150000 - 2 * 64512 = 20976.
    EXPECT_EQ(Lengths(m_device->bulk(Request::bulkIn)), (std::vector<uint32_t>{64512, 64512, 20976}));
}

TEST_F(ChipBulkLayer, SramWritesAndReadsClearTheAddressAfterwards)
{
    std::vector<UInt8> table = Pattern(1000, 3);
    ASSERT_EQ(m_chip.WriteSRAM(0x4000, table.data(), UInt32(table.size())), 1);
    // Word address 0x4000 is byte 0x8000.
    EXPECT_TRUE(std::equal(table.begin(), table.end(), m_device->sram.begin() + 0x8000));
    // The address registers go back to 0 in the chip and in the shadow, so no later use finds the
    // old table address there.
    EXPECT_EQ(m_device->regs[0x5B], 0);
    EXPECT_EQ(m_chip.m_RegShadow[0x5B].value, 0);
    EXPECT_EQ(m_chip.m_RegShadow[0x5C].value, 0x00);
    // 1000 bytes are raised to two packets of 512.
    EXPECT_EQ(Lengths(m_device->bulk(Request::bulkOut)), (std::vector<uint32_t>{1024}));

    // The read asks whole packets; the buffer holds exactly the 1000 bytes (ASan watches).
    m_device->clearLog();
    std::vector<UInt8> back(1000);
    ASSERT_EQ(m_chip.ReadSRAM(0x4000, back.data(), UInt32(back.size())), 1);
    EXPECT_EQ(back, table);
    EXPECT_EQ(Lengths(m_device->bulk(Request::bulkIn)), (std::vector<uint32_t>{1024}));
    EXPECT_EQ(m_device->regs[0x5B], 0);
}

TEST_F(ChipBulkLayer, RawDataReadsNeverPassTheCallersBuffer)
{
    // Lengths around the edges: one byte, one below and one above a packet of 512, one above a
    // chunk of 32768, and an odd length over several chunks.
    for (UInt32 length : {1u, 511u, 513u, 32769u, 70001u}) {
        std::vector<UInt8> data = Pattern(length, length);
        std::copy(data.begin(), data.end(), m_device->dram.begin());
        m_chip.SetBufferAddress(0);
        // Allocated to the exact length, so that an address checker catches even one byte written
        // past the end.
        auto back = std::make_unique<UInt8[]>(length);
        ASSERT_EQ(m_chip.ReadRawData(back.get(), length), 1) << length;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.get())) << length;
    }
}

TEST_F(ChipBulkLayer, WordScanDataComesOutInHostOrder)
{
    const UInt8 device[] = {0x34, 0x12, 0xCD, 0xAB, 0x01, 0x80};
    std::copy(std::begin(device), std::end(device), m_device->dram.begin());
    m_chip.SetBufferAddress(0);
    m_chip.m_bWordData = 1;
    UInt16 words[3] = {};
    ASSERT_EQ(m_chip.ReadRawData(reinterpret_cast<UInt8*>(words), sizeof words), 1);
    // The device sends the low byte first, 0x34 then 0x12, and the caller gets 0x1234 whatever the
    // byte order of the host.
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0xABCD);
    EXPECT_EQ(words[2], 0x8001);
}

TEST_F(ChipBulkLayer, ABulkReadThatKeepsGettingNothingEndsWithAnError)
{
    m_device->stallIn = true;
    std::vector<UInt8> back(5000);
    EXPECT_EQ(m_chip.ReadBuffer(0, back.data(), UInt32(back.size())), 0);
    // What was owed is cleared on failure too; otherwise the next read would start with a debt the
    // device no longer has.
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);
    EXPECT_EQ(m_device->bulk(Request::bulkIn).size(), size_t(UsbCmd::kMaxEmptyBulkReads));

    // A few empty answers in a row are waited out.
    m_device->stallIn = false;
    // The answers are three of 0 bytes and then all 5000. Only a run of empty answers that reaches
    // the limit ends a read.
    m_device->emptyReads = 3;
    m_device->clearLog();
    std::vector<UInt8> data = Pattern(5000);
    std::copy(data.begin(), data.end(), m_device->dram.begin());
    ASSERT_EQ(m_chip.ReadBuffer(0, back.data(), UInt32(back.size())), 1);
    EXPECT_EQ(back, data);
    EXPECT_EQ(Lengths(m_device->bulk(Request::bulkIn), false), (std::vector<uint32_t>{0, 0, 0, 5000}));

    // A large read stalling in its chunk loop ends too.
    m_device->stallIn = true;
    // Larger than one chunk of 32768, so the read fails inside the loop over chunks rather than in
    // a single transfer.
    std::vector<UInt8> large(100000);
    EXPECT_EQ(m_chip.ReadBuffer(0, large.data(), UInt32(large.size())), 0);
}

TEST_F(ChipBulkLayer, ReadsOweTheAnnouncedLengthAndStopAtMoreThanThat)
{
    ASSERT_EQ(m_chip.SetupBulkRead(4321), 1);
    EXPECT_EQ(m_chip.m_BulkRemain, 4321u);
    auto header = m_device->controlWrites(0x82).back().data;
    // Byte 0 is 0 for a read, and 4321 is 0x10E1, sent as 0xE1, 0x10.
    EXPECT_EQ(header, (std::vector<uint8_t>{0, 0, m_chip.m_BulkType, 0, 0xE1, 0x10, 0, 0}));
    std::vector<UInt8> back(4321);
    ASSERT_EQ(m_chip.BulkRead(back.data(), 4321), 1);
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);

    // A device that answers more than was announced ends the read at once.
    m_chip.SetupBulkRead(1000);
    // The device answers 1024 bytes to an announced 1000. The buffer has room for the surplus, and
    // the amount owed has to end at 0 after this one transfer.
    m_device->extraIn = 24;
    m_device->clearLog();
    std::vector<UInt8> room(1024);
    ASSERT_EQ(m_chip.BulkRead(room.data(), 1024), 1);
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);
    EXPECT_EQ(m_device->bulk(Request::bulkIn).size(), 1u);
}

TEST_F(ChipBulkLayer, AScanAnnouncedAsAWholeIsReadABufferAtATime)
{
    std::vector<UInt8> scan = Pattern(3 * 4096);
    std::copy(scan.begin(), scan.end(), m_device->dram.begin());
    m_chip.SetBufferAddress(0);
    m_chip.SetRegisterAddress(UsbScan::kRegScanDataPort);
    // The order matters: address, then data port, then the length of the whole scan. The reads
    // below live off that one announcement, 3 * 4096 bytes.
    ASSERT_EQ(m_chip.SetScanDataLength(UInt32(scan.size())), 1);
    std::vector<UInt8> back(scan.size());
    for (int part = 0; part < 3; ++part)
        ASSERT_EQ(m_chip.ReadDevice(back.data() + part * 4096, 4096), 1) << part;
    EXPECT_EQ(back, scan);
    EXPECT_EQ(m_chip.m_BulkRemain, 0u);
    // One header in all: a ReadDevice that announced its own part would make more.
    EXPECT_EQ(m_device->controlWrites(0x82).size(), 1u);
}

TEST_F(ChipBulkLayer, BulkModesFollowTheConnection)
{
    ASSERT_EQ(m_chip.BulkPreSetting(1), 1);
    EXPECT_EQ(m_device->usbRegs[0x0F], 0x11);
    EXPECT_EQ(m_chip.m_BulkType, 0x02);
    ASSERT_EQ(m_chip.BulkPreSetting(2), 1);
    EXPECT_EQ(m_device->usbRegs[0x0F], 0x02);
    EXPECT_EQ(m_chip.m_BulkType, 0x82);
    UseUsb11();
    // On USB 1.1 mode 1 ends up with the same register value and bulk type as mode 2, unlike on
    // USB 2.0 above.
    ASSERT_EQ(m_chip.BulkPreSetting(1), 1);
    EXPECT_EQ(m_device->usbRegs[0x0F], 0x02);
    EXPECT_EQ(m_chip.m_BulkType, 0x82);
}

TEST_F(ChipBulkLayer, StatusQueriesOfTheUsbController)
{
    // With this value the wait does not succeed, so it shows the bound: it gives up after 100
    // reads of register 0x18.
    m_device->usbRegs[0x18] = 0x0C;
    EXPECT_EQ(m_chip.Wait_BulkWriteStatus(), 0);
    size_t reads = 0;
    for (const Request& r : m_device->log)
        reads += r.code == 0x8E && r.index == 0x18;
    EXPECT_EQ(reads, 100u);
    m_device->usbRegs[0x18] = 0x03;
    EXPECT_EQ(m_chip.Wait_BulkWriteStatus(), 1);
    EXPECT_EQ(m_chip.GetCtrlWriteStatus(), 0);  // no write yet
    m_chip.WriteRegister(0x02, 0);
    EXPECT_EQ(m_chip.GetCtrlWriteStatus(), 1);
    UInt8 status = 0;
    EXPECT_EQ(m_chip.ReadStatus(&status), 1);
    EXPECT_EQ(status, 0x5A);
    EXPECT_EQ(m_chip.CancelIO(), 1);
    EXPECT_EQ(m_device->controlWrites(0x8D).back().data, (std::vector<uint8_t>{1}));
}

} // namespace
