// Faults of the device reach the caller as the IOKit errors of the failing call.
#include "transport/tests/PondrelFixture.h"

#include <future>

using namespace pondreltest;

namespace {

// Sets faults on a virtual scanner and checks the status and byte count that the transport's calls
// return for them. SetUp plugs in and opens one scanner: the tests arm faults at its device end
// and make calls through the handle at the host end. Bulk reads need the port selected and a
// length announced first, which readPort does in that order. Handles are closed by the base class
// unless a test does so through close().
class PondrelFaultTest : public PondrelTest {
protected:
    void SetUp() override
    {
        PondrelTest::SetUp();
        scanner = plugScanner();
        handle = open();
        ASSERT_NE(handle, nullptr);
    }
    // Selects the port, announces the length and reads with 1024 bytes of room. On return count
    // holds the bytes that came, not the room, and the bytes stay in the buffer member.
    ErrStat readPort(uint32_t announced, uint32_t& count)
    {
        EXPECT_EQ(out(handle, 0x83, {0x45}), 0u);
        EXPECT_EQ(header(handle, 0, announced), 0u);
        buffer.assign(1024, 0);
        count = uint32_t(buffer.size());
        return p.read(handle, buffer.data(), &count);
    }

    std::shared_ptr<sim::VirtualScanner> scanner;
    SScannerHandle handle = nullptr;
    std::vector<uint8_t> buffer;
};

struct BulkFault {
    sim::UsbResult injected;
    IOReturn expected;
};

TEST_F(PondrelFaultTest, BulkErrorsComeBackAsIOKitErrorsWithNoBytes)
{
    const BulkFault faults[] = {
        {sim::UsbResult::ioError, kIOReturnNotResponding},
        {sim::UsbResult::stall, kIOUSBPipeStalled},
        {sim::UsbResult::timeout, kIOUSBTransactionTimeout},
    };
    for (const BulkFault& fault : faults) {
        // Each call arms a single transfer, which the read uses up, so the fault is armed again
        // for the write.
        scanner->failBulkTransfers(1, fault.injected);
        uint32_t count = 0;
        EXPECT_EQ(readPort(100, count), ErrStat(fault.expected));
        EXPECT_EQ(count, 0u);
        out(handle, 0x8D, {1});

        scanner->failBulkTransfers(1, fault.injected);
        ASSERT_EQ(out(handle, 0x83, {0x3C}), 0u);
        ASSERT_EQ(header(handle, 1, 512), 0u);
        // The buffer still has the 1024 bytes that readPort gave it, enough for the 512 sent here.
        EXPECT_EQ(p.write(handle, buffer.data(), 512), ErrStat(fault.expected));
    }
}

TEST_F(PondrelFaultTest, ShortReadGivesTheBytesThatCame)
{
    // Of 600 bytes announced 40 arrive, and the status is still success, so a caller learns of the
    // shortfall from count alone.
    scanner->shortenNextBulkIn(40);
    uint32_t count = 0;
    EXPECT_EQ(readPort(600, count), 0u);
    EXPECT_EQ(count, 40u);
}

TEST_F(PondrelFaultTest, ReadThatNothingAnswersTimesOut)
{
    // The fixture's scanners hold a read for a second at most, then end it.
    ASSERT_EQ(out(handle, 0x83, {0x45}), 0u);
    uint32_t count = 512;
    std::vector<uint8_t> data(512);
    EXPECT_EQ(p.read(handle, data.data(), &count), ErrStat(kIOUSBTransactionTimeout));
    EXPECT_EQ(count, 0u);
}

TEST_F(PondrelFaultTest, UnconfirmedWritesAndRegisterLossAreVisibleToTheProtocol)
{
    scanner->dropControlWrites(1);
    EXPECT_EQ(out(handle, 0x83, {0x2C, 0x12}), 0u);  // the transfer itself succeeded
    // Bit 0 of this register is the only sign of the lost write on the host's side: it reads 0
    // after the drop and 1 after the resend.
    EXPECT_EQ(readUsbRegister(handle, 0x20) & 0x01, 0x00);
    EXPECT_EQ(scanner->chipRegister(0x2C), 0x00);
    EXPECT_EQ(out(handle, 0x83, {0x2C, 0x12}), 0u);  // the resend
    EXPECT_EQ(readUsbRegister(handle, 0x20) & 0x01, 0x01);

    // Register 0x2C holds 0x12 from the resend, so the zero read back below shows a real loss.
    scanner->loseRegisters();
    EXPECT_EQ(readRegister(handle, 0x41) & 0x81, 0x00);
    EXPECT_EQ(readRegister(handle, 0x2C), 0x00);
}

TEST_F(PondrelFaultTest, UnpluggingFailsEveryCallAndEndsAWaitingRead)
{
    // Leaves a value in the register for the check after the scanner is plugged back in.
    ASSERT_EQ(out(handle, 0x83, {0x2C, 0x12}), 0u);
    ASSERT_EQ(out(handle, 0x83, {0x45}), 0u);
    auto pending = std::async(std::launch::async, [&] {
        std::vector<uint8_t> data(512);
        uint32_t count = 512;
        return p.read(handle, data.data(), &count);
    });
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    scanner->unplug();
    // Left alone, the scanner would end this read after a second with a timeout, so the no-device
    // status shows that the unplugging ended it.
    EXPECT_EQ(pending.get(), ErrStat(kIOReturnNoDevice));
    uint8_t value = 0;
    EXPECT_EQ(in(handle, 0x84, value), ErrStat(kIOReturnNoDevice));
    std::vector<uint8_t> data(512);
    EXPECT_EQ(p.write(handle, data.data(), 512), ErrStat(kIOReturnNoDevice));
    close(handle);

    EXPECT_EQ(open(), nullptr);
    scanner->plugBack();
    // The old handle was closed above; the returned scanner needs a new one, which the base class
    // closes.
    handle = open();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(readRegister(handle, 0x2C), 0x12);  // a self-powered device keeps its registers
}

} // namespace
