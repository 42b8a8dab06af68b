// Bulk headers and transfers, DRAM and SRAM behind their ports, cancel, hold limit and bulk faults.
#include "sim/tests/ScannerRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

using sim::UsbResult;
using sim::VirtualScanner;
using simtest::Requests;

namespace {

// Byte i is seed + 7i + i/256, cut to eight bits. Without the last term the bytes would repeat
// every 256, and data displaced by a whole block would still match. With seed 3 the bytes start 3,
// 10, 17, and byte 256 is 4 instead of 3 again.
std::vector<uint8_t> pattern(size_t length, uint8_t seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(seed + i * 7 + (i >> 8));
    return bytes;
}

// The parameter is the connection: true for full speed with 64-byte packets, false for 512. The
// hold limit is cut to 2 s so that a read the device holds by mistake fails a test soon, even with
// no time-out of its own.
class BulkTest : public ::testing::TestWithParam<bool> {
protected:
    BulkTest() : scanner(sim::ScannerConfig{.usb11 = GetParam(), .holdLimitMs = 2000})
    {
        simtest::configure(scanner);
    }
    uint16_t packet() const { return GetParam() ? 64 : 512; }
    // Rounds up to whole packets: 700 becomes 1024 with 512-byte packets and 704 with 64-byte
    // ones.
    static uint32_t raised(uint32_t length, uint32_t packet) { return (length + packet - 1) / packet * packet; }

    // Announces one length but may send more. The vector is taken by value, so the padding leaves
    // the caller's data as they were for later comparison.
    UsbResult bulkOut(std::vector<uint8_t> bytes, uint32_t announced)
    {
        host.header(1, announced);
        bytes.resize(raised(uint32_t(bytes.size()), packet()), 0xAA);  // fill up to a whole packet
        uint32_t done = 0;
        return scanner.bulkOut(VirtualScanner::kBulkOutEndpoint, bytes.data(), uint32_t(bytes.size()), done, 0);
    }
    // Sends no header, so the caller announces the data first. The buffer keeps the size asked
    // for, with 0xEE wherever the device wrote nothing; cut it to `done` before comparing it
    // whole.
    UsbResult bulkIn(std::vector<uint8_t>& into, uint32_t asked, uint32_t& done, uint32_t timeoutMs = 0)
    {
        into.assign(asked, 0xEE);
        return scanner.bulkIn(VirtualScanner::kBulkInEndpoint, into.data(), asked, done, timeoutMs);
    }

    VirtualScanner scanner;
    // Declared after the scanner because members are initialised in that order.
    Requests host{scanner};
};

TEST_P(BulkTest, DramWritesThroughItsPortAndReadsBackAfterTwoFillerBytes)
{
    const std::vector<uint8_t> data = pattern(1000, 3);
    host.out(0x83, {0x29, 0x00, 0x2A, 0x01, 0x2B, 0x00});  // word 0x100 = byte 0x200
    host.out(0x83, {0x3C});
    ASSERT_EQ(bulkOut(data, 1000), UsbResult::ok);
    EXPECT_EQ(scanner.dram(0x200, 1000), data);
    EXPECT_EQ(scanner.dram(0x200 + 1000, 4), std::vector<uint8_t>(4, 0));  // fill ignored

    // The write moved the address on, so it is set again before reading back.
    host.out(0x83, {0x29, 0x00, 0x2A, 0x01, 0x2B, 0x00});
    host.out(0x83, {0x45});
    // The two filler bytes count towards the announced length: 1000 + 2.
    host.header(0, 1002);
    std::vector<uint8_t> read;
    uint32_t done = 0;
    ASSERT_EQ(bulkIn(read, raised(1002, packet()), done), UsbResult::ok);
    ASSERT_EQ(done, 1002u);  // a short packet ends the transfer at the announced length
    EXPECT_EQ(read[0], 0);
    EXPECT_EQ(read[1], 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), read.begin() + 2));
}

TEST_P(BulkTest, SramWritesAndReadsThroughItsPorts)
{
    const std::vector<uint8_t> table = pattern(512, 9);
    host.out(0x83, {0x5B, 0x01, 0x5C, 0x00});  // word 0x100
    host.out(0x83, {0x28});
    ASSERT_EQ(bulkOut(table, 512), UsbResult::ok);
    host.out(0x83, {0x5B, 0x00});
    EXPECT_EQ(scanner.sram(0x200, 512), table);

    host.out(0x83, {0x5B, 0x01, 0x5C, 0x00});
    host.out(0x83, {0x4E});
    host.header(0, 512);
    std::vector<uint8_t> read;
    uint32_t done = 0;
    // 512 bytes are whole packets at either speed, yet the read of 1024 ends at the announced
    // length.
    ASSERT_EQ(bulkIn(read, 1024, done), UsbResult::ok);
    ASSERT_EQ(done, 512u);
    read.resize(done);
    EXPECT_EQ(read, table);
}

TEST_P(BulkTest, ChunkedWritesContinueAtTheAddressReached)
{
    // Two announced chunks after one address set-up, as a long write is sent.
    const std::vector<uint8_t> first = pattern(300, 1), second = pattern(200, 2);
    host.out(0x83, {0x29, 0x00, 0x2A, 0x00, 0x2B, 0x00});
    host.out(0x83, {0x3C});
    ASSERT_EQ(bulkOut(first, 300), UsbResult::ok);
    // No address is set here. The first chunk went out padded to 512 or 320 bytes, so the second
    // lands at 300 only if the address moves by the announced length.
    ASSERT_EQ(bulkOut(second, 200), UsbResult::ok);
    EXPECT_EQ(scanner.dram(0, 300), first);
    EXPECT_EQ(scanner.dram(300, 200), second);
}

TEST_P(BulkTest, ReadsSplitAcrossRequestsUntilTheAnnouncedLengthEnds)
{
    scanner.fillDram(0, pattern(3000, 5));
    host.out(0x83, {0x29, 0x00, 0x2A, 0x00, 0x2B, 0x00});
    host.out(0x83, {0x45});
    host.header(0, 3002);
    std::vector<uint8_t> read;
    uint32_t done = 0, total = 0;
    ASSERT_EQ(bulkIn(read, 2 * packet(), done), UsbResult::ok);
    EXPECT_EQ(done, 2u * packet());  // full: the transfer goes on
    total += done;
    // After the first read 1978 bytes are left at high speed or 2874 at full speed. A read that
    // brings nothing must fail here, or the loop would never end.
    while (total < 3002) {
        ASSERT_EQ(bulkIn(read, 2048, done), UsbResult::ok);
        ASSERT_GT(done, 0u);
        total += done;
    }
    EXPECT_EQ(total, 3002u);
}

TEST_P(BulkTest, CancelEndsAHeldBulkInWithAnError)
{
    host.out(0x83, {0x45});  // nothing announced: the device holds the read
    auto reader = std::async(std::launch::async, [&] {
        std::vector<uint8_t> read;
        uint32_t done = 0;
        // make_pair takes `done` by reference and copies it only after bulkIn has returned, so the
        // pair holds the final count.
        return std::make_pair(bulkIn(read, packet(), done), done);
    });
    // From another thread, while the read waits; a cancel that comes before the read has
    // started cancels nothing, so it is repeated until the read has ended.
    do
        ASSERT_EQ(host.out(0x8D, {1}), UsbResult::ok);
    while (reader.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    const auto [result, done] = reader.get();
    EXPECT_EQ(result, UsbResult::aborted);
    EXPECT_EQ(done, 0u);
}

TEST_P(BulkTest, CancelDropsTheRestOfAnAnnouncedRead)
{
    host.out(0x83, {0x45});
    host.header(0, 4096);
    std::vector<uint8_t> read;
    uint32_t done = 0;
    ASSERT_EQ(bulkIn(read, packet(), done), UsbResult::ok);
    host.out(0x8D, {1});
    // With the rest dropped the device holds this read, so a short time-out ends it.
    EXPECT_EQ(bulkIn(read, packet(), done, 100), UsbResult::timeout);  // nothing left to send
}

TEST_P(BulkTest, HeldReadEndsWithATimeout)
{
    std::vector<uint8_t> read;
    uint32_t done = 0;
    EXPECT_EQ(bulkIn(read, packet(), done, 50), UsbResult::timeout);
    EXPECT_EQ(done, 0u);
}

TEST_P(BulkTest, InjectedFaultsEndTransfers)
{
    host.out(0x83, {0x45});
    host.header(0, 100);
    scanner.failBulkTransfers(1, UsbResult::stall);
    std::vector<uint8_t> read;
    uint32_t done = 0;
    EXPECT_EQ(bulkIn(read, 512, done), UsbResult::stall);
    // The endpoint stays halted until the host clears it.
    EXPECT_EQ(bulkIn(read, 512, done), UsbResult::stall);
    EXPECT_EQ(scanner.clearHalt(VirtualScanner::kBulkInEndpoint), UsbResult::ok);
    scanner.shortenNextBulkIn(10);
    // The stalled transfers used up none of the 100 announced bytes, so 10 come now and 90 next.
    EXPECT_EQ(bulkIn(read, 512, done), UsbResult::ok);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(bulkIn(read, 512, done), UsbResult::ok);
    EXPECT_EQ(done, 90u);  // the rest of the announced data

    auto reader = std::async(std::launch::async, [&] {
        std::vector<uint8_t> held;
        uint32_t moved = 0;
        return bulkIn(held, 512, moved);
    });
    // Gives the read time to start waiting, so that unplugging has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scanner.unplug();
    EXPECT_EQ(reader.get(), UsbResult::noDevice);
}

TEST_P(BulkTest, BulkOutWithoutAHeaderOrToARegisterStalls)
{
    std::vector<uint8_t> bytes(64);
    uint32_t done = 0;
    host.out(0x83, {0x3C});
    // Called directly, since the fixture's bulkOut would send a header first.
    EXPECT_EQ(scanner.bulkOut(VirtualScanner::kBulkOutEndpoint, bytes.data(), 64, done, 0), UsbResult::stall);
    host.out(0x83, {0x2C});
    host.header(1, 64);
    EXPECT_EQ(scanner.bulkOut(VirtualScanner::kBulkOutEndpoint, bytes.data(), 64, done, 0), UsbResult::stall);
}

TEST_P(BulkTest, BlockPortMovesDramAtTheShiftedInAddress)
{
    const std::vector<uint8_t> data = pattern(700, 4);
    host.out(0x83, {0x21});
    // The three bytes go one by one into the selected register; word 0x200 is byte 0x400.
    for (uint8_t byte : {0x00, 0x02, 0x00})  // word 0x200, most significant byte first
        host.out(0x85, {byte});
    host.out(0x83, {0x24});
    ASSERT_EQ(bulkOut(data, 700), UsbResult::ok);
    EXPECT_EQ(scanner.dram(0x400, 700), data);

    host.out(0x83, {0x21});
    for (uint8_t byte : {0x00, 0x02, 0x00})
        host.out(0x85, {byte});
    // The same port serves both directions; the header's first argument tells them apart.
    host.out(0x83, {0x24});
    host.header(0, 700);
    std::vector<uint8_t> read;
    uint32_t done = 0;
    ASSERT_EQ(bulkIn(read, raised(700, packet()), done), UsbResult::ok);
    read.resize(done);
    EXPECT_EQ(read, data);  // no filler bytes on this port
}

// Runs each test once per connection; the suffix shows in the test's name which one failed.
INSTANTIATE_TEST_SUITE_P(Connections, BulkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Usb11" : "Usb20"; });

} // namespace
