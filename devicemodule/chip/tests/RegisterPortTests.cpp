// The procedural register-port operations against the fake transport.
#include "devicemodule/chip/UsbRegisterPort.h"
#include "devicemodule/chip/tests/FakeTransportFixture.h"

namespace {

using namespace chiptest;
using fake::Request;
using ChipRegisterPort = FakeTransportTest;

TEST_F(ChipRegisterPort, RegistersThroughAddressAndDataPorts)
{
    ASSERT_EQ(USBIF_WriteRegisterData(0x12, 0x34), 1);
    EXPECT_EQ(m_device->regs[0x12], 0x34);
    UInt8 value = 0;
    ASSERT_EQ(USBIF_ReadRegisterData(0x12, &value), 1);
    EXPECT_EQ(value, 0x34);
    ASSERT_EQ(USBIF_SetSDRamStartAddress(0x0A0B0C), 1);
    auto data = m_device->controlWrites(0x85);
    // The log also holds data-port writes from before the address call, so the checks count back
    // from the end; without this guard, size() - 3 would wrap for a shorter log.
    ASSERT_GE(data.size(), 3u);
    // The 24-bit address goes out high byte first: 0x0A0B0C ends the log with 0x0A, 0x0B, 0x0C,
    // and the low byte lands in register 0x21.
    EXPECT_EQ(data[data.size() - 3].data[0], 0x0A);
    EXPECT_EQ(data[data.size() - 1].data[0], 0x0C);
    EXPECT_EQ(m_device->regs[0x21], 0x0C);
    const UInt8 bytes[] = {1, 2, 3};
    ASSERT_EQ(USBIF_WriteMultiByteData(0x60, bytes, 3), 1);
    // The register number does not advance between bytes, so 0x60 keeps the last of 1, 2, 3.
    EXPECT_EQ(m_device->regs[0x60], 3);
    EXPECT_EQ(USBIF_GLGpioRead(), 0xA5);
    UInt8 type = 0;
    ASSERT_EQ(USBIF_GetConnectionType(&type), 1);
    EXPECT_EQ(type, 2);
    ASSERT_EQ(USBIF_WriteUSBRegister(0x10, 0xB4), 1);
    EXPECT_EQ(m_device->usbRegs[0x10], 0xB4);
    EXPECT_EQ(USBIF_CloseHandle(), 1);
}

TEST_F(ChipRegisterPort, BlockTransfersGoInAnnouncedChunksOf0xFF00)
{
    // One full chunk plus 100 bytes, so the transfer needs exactly two headers.
    std::vector<UInt8> data(0xFF00 + 100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i * 7);
    ASSERT_EQ(USBIF_BlockDataWrite(data.data(), UInt32(data.size()), 0), 1);
    auto headers = m_device->controlWrites(0x82);
    ASSERT_EQ(headers.size(), 2u);
    // The last four bytes hold the chunk length, low byte first: 0x00, 0xFF is 0xFF00.
    EXPECT_EQ(headers[0].data, (std::vector<uint8_t>{1, 0, 0x82, 0, 0x00, 0xFF, 0, 0}));
    EXPECT_EQ(headers[1].data, (std::vector<uint8_t>{1, 0, 0x82, 0, 100, 0, 0, 0}));

    m_device->clearLog();
    std::vector<UInt8> back(data.size());
    ASSERT_EQ(USBIF_BlockDataRead(back.data(), UInt32(back.size()), 0), 1);
    EXPECT_EQ(m_device->controlWrites(0x82).size(), 2u);

    m_device->stallIn = true;
    EXPECT_EQ(USBIF_BlockDataRead(back.data(), 100, 0), 0);
}

} // namespace
