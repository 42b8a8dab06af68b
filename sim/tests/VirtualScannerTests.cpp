// The chip side of the virtual scanner: vendor requests, register file, computed status,
// front end, GPIO, USB-controller registers, faults and the request log.
#include "sim/tests/ScannerRequests.h"

#include <gtest/gtest.h>

using sim::UsbResult;
using sim::VirtualScanner;
using simtest::Requests;

namespace {

// Each test gets its own scanner, already configured, because vendor requests stall on a device
// that is not. Register values, faults and log entries therefore never carry from one test to the
// next.
class ScannerTest : public ::testing::Test {
protected:
    ScannerTest() { simtest::configure(scanner); }
    VirtualScanner scanner;
    // Must stay declared after the scanner it is built on: members are initialised in declaration
    // order, and the constructor body runs once both exist.
    Requests host{scanner};
};

TEST_F(ScannerTest, RegistersReadBackWhatPairsAndTheDataPortWrote)
{
    ASSERT_EQ(host.out(0x83, {0x03, 0x10, 0x06, 0x16, 0x2C, 0x12}), UsbResult::ok);
    EXPECT_EQ(host.reg(0x03), 0x10);
    EXPECT_EQ(host.reg(0x06), 0x16);
    EXPECT_EQ(host.reg(0x2C), 0x12);
    // A 0x83 request with a single byte only selects a register; the 0x85 request that follows
    // puts its byte into the selected one. A complete pair does both at once.
    ASSERT_EQ(host.out(0x83, {0x98}), UsbResult::ok);
    ASSERT_EQ(host.out(0x85, {0x55}), UsbResult::ok);
    EXPECT_EQ(host.reg(0x98), 0x55);
    // Follows from the 0x10 written to register 0x03 in the first request.
    EXPECT_TRUE(scanner.lampOn());
}

TEST_F(ScannerTest, StatusRegisterIsComputed)
{
    // Registers valid (bit 7); the adapter's sensor is selected and there is no adapter.
    EXPECT_EQ(host.reg(0x41), 0x80);
    // Carriage sensor selected and at home (bit 3), lamp lit (bit 2).
    host.out(0x83, {0x6C, 0x80, 0x03, 0x10});
    EXPECT_EQ(host.reg(0x41), 0x80 | 0x08 | 0x04);
    host.out(0x83, {0x41, 0x00});  // a write does not stick to a computed register
    EXPECT_EQ(host.reg(0x41), 0x80 | 0x08 | 0x04);
    // Request 0x86 fetches the status byte directly, with no address selected first; 0x80 + 0x08 +
    // 0x04 gives the same 0x8C.
    uint8_t status = 0;
    ASSERT_EQ(host.in(0x86, status), UsbResult::ok);
    EXPECT_EQ(status, 0x8C);
}

TEST_F(ScannerTest, RegisterLossClearsEverythingUntilTheNextWrite)
{
    host.out(0x83, {0x03, 0x10, 0x6C, 0x80, 0x2C, 0x12});
    scanner.loseRegisters();
    EXPECT_EQ(host.reg(0x41) & 0x81, 0x00);  // bits 7 and 0 clear: the host must rewrite
    EXPECT_EQ(host.reg(0x2C), 0x00);
    EXPECT_FALSE(scanner.lampOn());
    // One pair to any register, here 0x2C, is enough to raise bit 7 again, although 0x03 and 0x6C
    // have not been restored.
    host.out(0x83, {0x2C, 0x12});
    EXPECT_EQ(host.reg(0x41) & 0x80, 0x80);
}

TEST_F(ScannerTest, FrontEndIsWrittenThroughItsPortAndReadBack)
{
    // Register 0x50 picks the front-end register to read; its 16-bit value then appears with the
    // high byte in 0x46 and the low byte in 0x47.
    host.out(0x83, {0x50, 0x20});
    EXPECT_EQ((host.reg(0x46) << 8) | host.reg(0x47), 128);  // offset default
    host.out(0x83, {0x50, 0x29});
    EXPECT_EQ((host.reg(0x46) << 8) | host.reg(0x47), 75);   // gain default
    // Writing has its own address register, 0x51, with the high byte in 0x3A and the low byte in
    // 0x3B, so 0x01 and 0x02 make 0x0102.
    host.out(0x83, {0x51, 0x28, 0x3A, 0x01, 0x3B, 0x02});
    EXPECT_EQ(scanner.frontEndRegister(0x28), 0x0102);
    host.out(0x83, {0x50, 0x28});
    EXPECT_EQ(host.reg(0x46), 0x01);
    EXPECT_EQ(host.reg(0x47), 0x02);
}

TEST_F(ScannerTest, GpioInputsButtonsActiveLowAndFilmAdapterBit)
{
    EXPECT_EQ(host.reg(0x6D), 0xFF);  // no adapter: bit 7 set; no button pressed
    scanner.setFilmAdapter(true);
    scanner.setButtonsPressed(0x05);
    // The adapter pulls bit 7 low, 0xFF to 0x7F, and pressed buttons 0x05 pull bits 0 and 2 low,
    // leaving 0x7A.
    EXPECT_EQ(host.reg(0x6D), 0x7A);
    uint8_t gpio = 0;
    ASSERT_EQ(host.in(0x8A, gpio), UsbResult::ok);
    EXPECT_EQ(gpio, 0x7A);
    // Pins set as outputs (0x6F) read back what was written.
    host.out(0x83, {0x6F, 0x81, 0x6D, 0x81});
    // Bits 7 and 0 are now outputs holding 1, which hides the adapter and the first button: 0x7A |
    // 0x81 = 0xFB. Bit 2 is still an input and stays low for the other button.
    EXPECT_EQ(host.reg(0x6D), 0xFB);
    // GPIO19 is an input while 0xA7 bit 2 is clear; the IR lamp bit reads back.
    host.out(0x83, {0xA6, 0x05});
    EXPECT_EQ(host.reg(0xA6), 0x01);
    // Only the direction changes here. The bit 2 written to 0xA6 earlier was kept, and shows once
    // the pin is an output.
    host.out(0x83, {0xA7, 0x04});
    EXPECT_EQ(host.reg(0xA6), 0x05);
}

TEST_F(ScannerTest, ConnectionTypeAndWriteConfirmation)
{
    EXPECT_EQ(host.usbReg(0x00) & 0x08, 0);
    scanner.setUsb11(true);
    EXPECT_EQ(host.usbReg(0x00) & 0x08, 0x08);
    EXPECT_EQ(scanner.info().configurations[0].interfaces[0].endpoints[1].maxPacket, 64);

    ASSERT_EQ(host.out(0x83, {0x2C, 0x01}), UsbResult::ok);
    EXPECT_EQ(host.usbReg(0x20) & 0x01, 0x01);
    // A dropped write still completes with ok on the bus, so only bit 0 of USB register 0x20 tells
    // the host that it was not taken. Reading that bit does not use up the count of two.
    scanner.dropControlWrites(2);
    ASSERT_EQ(host.out(0x83, {0x2C, 0x02}), UsbResult::ok);
    EXPECT_EQ(host.usbReg(0x20) & 0x01, 0x00);
    ASSERT_EQ(host.out(0x83, {0x2C, 0x02}), UsbResult::ok);  // the resend is not taken either
    EXPECT_EQ(host.usbReg(0x20) & 0x01, 0x00);
    // Asked of the scanner itself, since host.reg would first send a 0x83 write to select the
    // address. The value is still the one from before the drops.
    EXPECT_EQ(scanner.chipRegister(0x2C), 0x01);
    ASSERT_EQ(host.out(0x83, {0x2C, 0x02}), UsbResult::ok);
    EXPECT_EQ(host.usbReg(0x20) & 0x01, 0x01);
    EXPECT_EQ(scanner.chipRegister(0x2C), 0x02);
}

TEST_F(ScannerTest, UsbControllerRegistersRecordAndReportIdleMotors)
{
    ASSERT_EQ(host.out(0x8C, {0xB4}, 0x10), UsbResult::ok);
    EXPECT_EQ(scanner.usbRegister(0x10), 0xB4);
    ASSERT_EQ(host.out(0x8C, {0x80, 0x38, 0x01}, 0x1A), UsbResult::ok);  // homing with a step limit
    EXPECT_EQ(host.usbReg(0x1C) & 0x01, 0);
    EXPECT_EQ(host.usbReg(0x1F) & 0x01, 0);
    EXPECT_EQ(host.usbReg(0x18) & 0x0C, 0);
    scanner.setBulkWriteBusy(true);
    EXPECT_EQ(host.usbReg(0x18) & 0x0C, 0x0C);
}

// The setup fields are bmRequestType, bRequest, wValue, wIndex and wLength; the vendor request
// code travels in wValue.
struct BadRequest {
    const char* what;
    sim::UsbSetup setup;
};

TEST_F(ScannerTest, MalformedRequestsStall)
{
    // Lengths sit just outside what is accepted: 66 bytes are 33 pairs, and 3 bytes leave an
    // address without its value.
    const BadRequest cases[] = {
        {"odd pair data", {0x40, 0, 0x83, 0, 3}},
        {"more than 32 pairs", {0x40, 0, 0x83, 0, 66}},
        {"short bulk header", {0x40, 0, 0x82, 0, 7}},
        {"unknown code", {0x40, 0, 0x99, 0, 1}},
        {"read code sent as write", {0x40, 0, 0x84, 0, 1}},
        {"write code sent as read", {0xC0, 0, 0x85, 0, 1}},
        {"two-byte register read", {0xC0, 0, 0x84, 0, 2}},
        {"five-byte USB register write", {0x40, 0, 0x8C, 0x10, 5}},
        {"USB register past 0xFF", {0xC0, 0, 0x8E, 0x100, 1}},
        {"bRequest not 0", {0x40, 1, 0x83, 0, 1}},
    };
    for (const BadRequest& c : cases) {
        // At least one byte, so that data() points at real storage even for a zero length.
        std::vector<uint8_t> data(c.setup.wLength ? c.setup.wLength : 1, 0);
        // Starts at a value other than 0, so the check below proves that a stall resets the count.
        uint32_t done = 7;
        EXPECT_EQ(scanner.control(c.setup, data.data(), done), UsbResult::stall) << c.what;
        EXPECT_EQ(done, 0u) << c.what;
    }
}

TEST(VirtualScanner, VendorRequestsNeedAConfiguredDevice)
{
    VirtualScanner scanner;
    Requests host{scanner};
    EXPECT_EQ(host.out(0x83, {0x2C, 0x01}), UsbResult::stall);
    scanner.setConfiguration(1);
    EXPECT_EQ(host.out(0x83, {0x2C, 0x01}), UsbResult::ok);
    EXPECT_EQ(scanner.reset(), UsbResult::ok);
    EXPECT_EQ(scanner.configuration(), 0);
    // Read directly, because the reset also dropped the configuration and a vendor request would
    // stall again.
    EXPECT_EQ(scanner.chipRegister(0x2C), 0x01);  // a bus reset keeps the chip's state
}

TEST(VirtualScanner, StandardRequestsDescribeTheDevice)
{
    VirtualScanner scanner;
    std::vector<uint8_t> bytes(64);
    uint32_t done = 0;
    ASSERT_EQ(scanner.control({0x80, 6, 0x0100, 0, 18}, bytes.data(), done), UsbResult::ok);
    ASSERT_EQ(done, 18u);
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), sim::kVelmoraVendorId);
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), sim::kVelmoraProductId);
    // The high byte of wValue selects the descriptor type. 64 bytes are requested but only the 39
    // that exist are returned.
    ASSERT_EQ(scanner.control({0x80, 6, 0x0200, 0, 64}, bytes.data(), done), UsbResult::ok);
    EXPECT_EQ(done, 9u + 9u + 3 * 7u);  // configuration, interface, three endpoints
    EXPECT_EQ(bytes[5], 1);             // bConfigurationValue
    ASSERT_EQ(scanner.control({0x00, 9, 1, 0, 0}, nullptr, done), UsbResult::ok);
    EXPECT_EQ(scanner.configuration(), 1);
}

TEST_F(ScannerTest, StateLastsUntilAPowerCycle)
{
    host.out(0x83, {0x03, 0x10});
    scanner.setConfiguration(0);
    scanner.reset();
    scanner.unplug();
    scanner.plugBack();
    // Reading a register is a vendor request, so the device has to be configured again before the
    // check.
    simtest::configure(scanner);
    EXPECT_EQ(host.reg(0x03), 0x10);
    scanner.powerCycle();
    simtest::configure(scanner);
    EXPECT_EQ(host.reg(0x03), 0x00);
}

TEST_F(ScannerTest, UnpluggedDeviceAnswersNoDevice)
{
    scanner.unplug();
    EXPECT_FALSE(scanner.connected());
    EXPECT_EQ(host.out(0x83, {0x2C, 0x01}), UsbResult::noDevice);
    uint8_t byte = 0;
    uint32_t done = 0;
    EXPECT_EQ(scanner.bulkIn(VirtualScanner::kBulkInEndpoint, &byte, 1, done, 0), UsbResult::noDevice);
}

TEST_F(ScannerTest, RequestLogKeepsEveryRequestInOrder)
{
    scanner.clearRequestLog();
    host.out(0x83, {0x2C, 0x01});
    host.reg(0x2C);
    const auto log = scanner.requestLog();
    // One entry for the write and two for host.reg, which selects the address with 0x83 and then
    // reads with 0x84.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].setup.wValue, 0x83);
    EXPECT_EQ(log[0].data, (std::vector<uint8_t>{0x2C, 0x01}));
    EXPECT_EQ(log[1].data, (std::vector<uint8_t>{0x2C}));
    EXPECT_EQ(log[2].setup.wValue, 0x84);
    EXPECT_EQ(log[2].setup.bmRequestType, 0xC0);
    // For a read, the log holds the bytes the device answered with.
    EXPECT_EQ(log[2].data, (std::vector<uint8_t>{0x01}));
}

} // namespace
