// Register access, bulk data both ways and cancelling a pending read, in USB 2.0 and USB 1.1.
#include "transport/tests/PondrelFixture.h"

#include <chrono>
#include <future>
#include <thread>

using namespace pondreltest;

namespace {

std::vector<uint8_t> pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 13 + (i >> 9));
    return bytes;
}

class PondrelTransferTest : public PondrelTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        PondrelTest::SetUp();
        scanner = plugScanner({.usb11 = GetParam()});
        handle = open();
        ASSERT_NE(handle, nullptr);
    }
    uint32_t packet() const { return GetParam() ? 64 : 512; }
    uint32_t raised(uint32_t length) const { return (length + packet() - 1) / packet() * packet(); }

    // The way the chip driver writes DRAM: address, port, then chunks each with its header.
    void writeDram(const std::vector<uint8_t>& data)
    {
        ASSERT_EQ(out(handle, 0x83, {0x29, 0, 0x2A, 0, 0x2B, 0}), 0u);
        ASSERT_EQ(out(handle, 0x83, {0x3C}), 0u);
        constexpr uint32_t kChunk = 61440;
        for (size_t at = 0; at < data.size(); at += kChunk) {
            const uint32_t length = uint32_t(std::min<size_t>(kChunk, data.size() - at));
            ASSERT_EQ(header(handle, 1, length), 0u);
            std::vector<uint8_t> chunk(data.begin() + at, data.begin() + at + length);
            chunk.resize(raised(length));
            ASSERT_EQ(p.write(handle, chunk.data(), uint32_t(chunk.size())), 0u);
        }
    }

    std::shared_ptr<sim::VirtualScanner> scanner;
    SScannerHandle handle = nullptr;
};

TEST_P(PondrelTransferTest, WritesAndReadsRegistersByVendorRequests)
{
    EXPECT_EQ(readUsbRegister(handle, 0x00) & 0x08, GetParam() ? 0x08 : 0x00);
    ASSERT_EQ(out(handle, 0x83, {0x2C, 0x12, 0x2D, 0xC0, 0x6C, 0x80}), 0u);
    EXPECT_EQ(readUsbRegister(handle, 0x20) & 0x01, 0x01);  // the write was taken
    EXPECT_EQ(readRegister(handle, 0x2C), 0x12);
    EXPECT_EQ(readRegister(handle, 0x2D), 0xC0);
    EXPECT_EQ(readRegister(handle, 0x41), 0x88);  // registers valid, carriage at home
    ASSERT_EQ(out(handle, 0x83, {0x98}), 0u);
    ASSERT_EQ(out(handle, 0x85, {0x77}), 0u);
    EXPECT_EQ(scanner->chipRegister(0x98), 0x77);
    ASSERT_EQ(out(handle, 0x8C, {0x02}, 0x0F), 0u);
    EXPECT_EQ(scanner->usbRegister(0x0F), 0x02);
}

TEST_P(PondrelTransferTest, MovesBulkDataBothWays)
{
    const std::vector<uint8_t> data = pattern(150000);  // three write chunks
    writeDram(data);
    EXPECT_EQ(scanner->dram(0, uint32_t(data.size())), data);

    ASSERT_EQ(out(handle, 0x83, {0x29, 0, 0x2A, 0, 0x2B, 0}), 0u);
    ASSERT_EQ(out(handle, 0x83, {0x45}), 0u);
    const uint32_t announced = uint32_t(data.size()) + 2;  // two filler bytes lead a DRAM read
    ASSERT_EQ(header(handle, 0, announced), 0u);
    const uint32_t chunk = GetParam() ? 64512 : 32768;
    std::vector<uint8_t> read(raised(announced));
    uint32_t received = 0;
    while (received < announced) {
        uint32_t count = std::min<uint32_t>(chunk, uint32_t(read.size()) - received);
        ASSERT_EQ(p.read(handle, read.data() + received, &count), 0u);
        ASSERT_GT(count, 0u);
        received += count;
    }
    EXPECT_EQ(received, announced);  // the last read ended in a short packet
    EXPECT_TRUE(std::equal(data.begin(), data.end(), read.begin() + 2));
}

TEST_P(PondrelTransferTest, ReadIntoALargerBufferGivesTheShorterCount)
{
    scanner->fillDram(0, pattern(100));
    ASSERT_EQ(out(handle, 0x83, {0x45}), 0u);
    ASSERT_EQ(header(handle, 0, 102), 0u);
    std::vector<uint8_t> buffer(4096);
    uint32_t count = uint32_t(buffer.size());
    ASSERT_EQ(p.read(handle, buffer.data(), &count), 0u);
    EXPECT_EQ(count, 102u);
}

TEST_P(PondrelTransferTest, CancelsAPendingReadFromAnotherThread)
{
    ASSERT_EQ(out(handle, 0x83, {0x45}), 0u);  // no header yet: the read waits for data
    auto pending = std::async(std::launch::async, [&] {
        std::vector<uint8_t> buffer(packet() * 4);
        uint32_t count = uint32_t(buffer.size());
        const ErrStat result = p.read(handle, buffer.data(), &count);
        return std::make_pair(result, count);
    });
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Control requests go through while the read is in flight.
    EXPECT_EQ(readRegister(handle, 0x41) & 0x80, 0x80);
    // A cancel that comes before the read has started waiting cancels nothing (a loaded
    // machine may start the reader late), so it is repeated until the read has ended.
    do
        ASSERT_EQ(out(handle, 0x8D, {1}), 0u);
    while (pending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    const auto [result, count] = pending.get();
    EXPECT_EQ(result, ErrStat(kIOReturnAborted));
    EXPECT_EQ(count, 0u);
    // The connection goes on.
    scanner->fillDram(0, pattern(10));
    ASSERT_EQ(out(handle, 0x83, {0x45}), 0u);
    ASSERT_EQ(header(handle, 0, 12), 0u);
    std::vector<uint8_t> buffer(packet());
    uint32_t again = packet();
    EXPECT_EQ(p.read(handle, buffer.data(), &again), 0u);
    EXPECT_EQ(again, 12u);
}

INSTANTIATE_TEST_SUITE_P(Connections, PondrelTransferTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Usb11" : "Usb20"; });

} // namespace
