// The scan ring filled by its pump task from a scripted device (the fake transport's device
// serving a sensor's raw lines from its memory) and drained by whole lines: wrap at the ring's
// end, zero fill after the data, colour-row realignment both ways, staggered merging, 8 and 16
// bits; a failing device and a stop in the middle of a scan.
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/tests/FakeTransportFixture.h"

#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/OSLayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace chiptest;

// How the sensor lays an image's rows into raw lines.
struct Sensor {
    int pixels = 101;
    int channels = 3;      // 3 colour, 1 gray
    int d = 0;             // lines between colour rows
    int s = 0;             // lines between the staggered halves (0: not staggered)
    bool bgr = false;      // blue row first (a backward scan)
    bool oddFirst = false; // the even pixels lag
    bool word = false;     // 16-bit samples

    int sampleBytes() const { return word ? 2 : 1; }
    UInt32 lineBytes() const { return UInt32(pixels * channels * sampleBytes()); }
    int lineCount() const { return 2 * d + s + 1; }
    static UInt16 Value(int row, int x, int ch, bool word)
    {
        const unsigned v = unsigned(row * 131 + x * 7 + ch * 50 + 3);
        return word ? UInt16(v * 97 + 11) : UInt16(v & 0xFF);
    }
    // Raw line t: each channel lags by its place in the colour order, a staggered half by s.
    UInt16 raw(int t, int x, int ch) const
    {
        const int place = channels == 3 ? (bgr ? 2 - ch : ch) : 0;
        const bool lagged = s > 0 && ((x & 1) != 0) != oddFirst;
        const int row = t - place * d - (lagged ? s : 0);
        return row >= 0 ? Value(row, x, ch, word) : 0;
    }
    std::vector<uint8_t> stream(int lines) const
    {
        std::vector<uint8_t> bytes;
        for (int t = 0; t < lines; ++t)
            for (int x = 0; x < pixels; ++x)
                for (int ch = 0; ch < channels; ++ch) {
                    const UInt16 v = raw(t, x, ch);
                    bytes.push_back(uint8_t(v));  // least significant byte first
                    if (word)
                        bytes.push_back(uint8_t(v >> 8));
                }
        return bytes;
    }
};

class ScanRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = InstallBundle(m_root, "FakePondrel");
        ASSERT_EQ(m_ctrl->OpenDevice(m_path.c_str()), 1);
        m_device = BoundFakeDevice();
        ASSERT_NE(m_device, nullptr);
        m_device->stallIn = false;
        m_device->holdIn = false;
        m_device->holdUntilAborted = false;
        m_device->lostAborts = 0;
        m_device->emptyReads = 0;
        m_device->failCommands = 0;
        std::memset(m_device->regs, 0, sizeof m_device->regs);
        std::memset(m_device->usbRegs, 0, sizeof m_device->usbRegs);
        m_ctrl->m_RingSize = 8192;
        m_ctrl->m_Threshold = 2048;
        ASSERT_EQ(m_ctrl->Initiate(nullptr), 1);
    }
    void TearDown() override
    {
        m_ctrl.reset();  // joins any pump before the transport goes
        USBIF_CloseScanner();
    }

    // The device will serve bytes on the scan data port; the ring is set for a scan of total.
    void startScan(const std::vector<uint8_t>& bytes, UInt32 total, bool pump = true)
    {
        ASSERT_LE(bytes.size(), m_device->dram.size());
        std::copy(bytes.begin(), bytes.end(), m_device->dram.begin());
        ASSERT_EQ(m_ctrl->SetBufferAddress(0), 1);
        m_device->clearLog();
        ASSERT_EQ(m_ctrl->ResetRing(total), 1);
        m_ctrl->m_bUsePump = pump;
        if (pump) {
            ASSERT_EQ(m_ctrl->OpenThread(), 1);
        }
    }
    void setUpLines(const Sensor& sensor)
    {
        m_ctrl->m_bWordData = sensor.word;
        m_ctrl->m_LineDiff = sensor.d;
        m_ctrl->m_StgDiff = sensor.s;
        m_ctrl->m_LineCount = sensor.lineCount();
        m_ctrl->m_bBGROrder = sensor.bgr;
        m_ctrl->m_bStgOddFirst = sensor.oddFirst;
        ASSERT_EQ(m_ctrl->AllocDiffBuf(sensor.lineBytes()), 1);
    }
    // One built line, as 16-bit values.
    bool line(const Sensor& sensor, std::vector<UInt16>& out)
    {
        const UInt32 bytes = sensor.lineBytes();
        out.assign(bytes / sensor.sampleBytes(), 0);
        const bool staggered = sensor.s > 0;
        int ok;
        if (sensor.word) {
            ok = staggered ? m_ctrl->GetStgImageDataW(out.data(), bytes) : m_ctrl->GetImageDataW(out.data(), bytes);
        } else {
            std::vector<UInt8> b(bytes);
            ok = staggered ? m_ctrl->GetStgImageDataB(b.data(), bytes) : m_ctrl->GetImageDataB(b.data(), bytes);
            std::copy(b.begin(), b.end(), out.begin());
        }
        return ok == 1;
    }
    std::vector<UInt16> expectedRow(const Sensor& sensor, int row) const
    {
        std::vector<UInt16> values;
        for (int x = 0; x < sensor.pixels; ++x)
            for (int ch = 0; ch < sensor.channels; ++ch)
                values.push_back(Sensor::Value(row, x, ch, sensor.word));
        return values;
    }
    // A whole scan: priming lines, then every image row, then lines past the data.
    void scanAndCheck(const Sensor& sensor, int rows)
    {
        setUpLines(sensor);
        const int n = sensor.lineCount();
        const std::vector<uint8_t> bytes = sensor.stream(rows + n);
        ASSERT_GT(bytes.size(), 2 * m_ctrl->m_RingSize) << "the scan wraps the ring";
        startScan(bytes, UInt32(bytes.size()));
        std::vector<UInt16> out;
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(line(sensor, out)) << "priming line " << i;
        for (int r = 0; r < rows; ++r) {
            ASSERT_TRUE(line(sensor, out)) << r;
            ASSERT_EQ(out, expectedRow(sensor, r)) << "row " << r;
        }
        // Past the data the lines fill with zeros, and the calls keep succeeding.
        for (int i = 0; i <= n; ++i)
            ASSERT_TRUE(line(sensor, out));
        EXPECT_EQ(out, std::vector<UInt16>(out.size(), 0));
        UInt8 raw[64];
        EXPECT_EQ(m_ctrl->GetRawImageB(raw, sizeof raw), 1);

        // The pump read in threshold-sized pieces that met the ring's end exactly.
        for (const fake::Request& r : m_device->bulk(fake::Request::bulkIn))
            EXPECT_LE(r.asked, m_ctrl->m_Threshold);
        EXPECT_EQ(m_ctrl->StopScan(), 1);
        EXPECT_EQ(m_ctrl->m_hPumpTask, nullptr);
        EXPECT_TRUE(m_device->controlWrites(0x8D).empty()) << "nothing owed: nothing to cancel";
        EXPECT_EQ(m_ctrl->FreeDiffBuf(), 1);
        EXPECT_EQ(m_ctrl->m_ppByteLines, nullptr);
        EXPECT_EQ(m_ctrl->m_ppWordLines, nullptr);
    }

    testsupport::TempRoot m_root;
    std::string m_path;
    fake::Device* m_device = nullptr;
    std::unique_ptr<ScanCtrl> m_ctrl = std::make_unique<ScanCtrl>();
};

TEST_F(ScanRing, ColourRowsRealignedForwardAndBackwardAt8And16Bits)
{
    for (bool word : {false, true})
        for (bool bgr : {false, true}) {
            SCOPED_TRACE(testing::Message() << "16-bit " << word << " backward " << bgr);
            Sensor sensor;
            sensor.d = 3;
            sensor.bgr = bgr;
            sensor.word = word;
            scanAndCheck(sensor, 70);
        }
}

TEST_F(ScanRing, StaggeredHalvesMergedInColourAndGray)
{
    for (bool word : {false, true})
        for (bool oddFirst : {false, true})
            for (int channels : {3, 1}) {
                SCOPED_TRACE(testing::Message() << "16-bit " << word << " odd first " << oddFirst
                                                << " channels " << channels);
                Sensor sensor;
                sensor.pixels = 100;
                sensor.channels = channels;
                sensor.d = channels == 3 ? 2 : 0;
                sensor.s = 3;
                sensor.oddFirst = oddFirst;
                sensor.word = word;
                sensor.bgr = word && channels == 3;
                scanAndCheck(sensor, channels == 3 ? 60 : 180);
            }
}

TEST_F(ScanRing, WithoutLineDifferenceLinesAreRawCopies)
{
    Sensor sensor;
    sensor.channels = 1;
    const std::vector<uint8_t> bytes = sensor.stream(100);
    m_ctrl->m_RingSize = 3072;  // smaller than Initiate made it: made anew
    startScan(bytes, UInt32(bytes.size()));
    EXPECT_EQ(m_ctrl->m_pByteLast - m_ctrl->m_pByteStart, 3071);
    ASSERT_EQ(m_ctrl->m_ppByteLines, nullptr);
    std::vector<UInt8> out(sensor.lineBytes());
    for (int t = 0; t < 100; ++t) {
        ASSERT_EQ(m_ctrl->GetImageDataB(out.data(), UInt32(out.size())), 1);
        ASSERT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + t * out.size())) << t;
    }
}

TEST_F(ScanRing, DataEndingInsideALineIsCompletedWithZeros)
{
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 251 + 1);
    startScan(bytes, 1000);
    std::vector<UInt8> out(600);
    ASSERT_EQ(m_ctrl->GetRawImageB(out.data(), 600), 1);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
    ASSERT_EQ(m_ctrl->GetRawImageB(out.data(), 600), 1);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 400, bytes.begin() + 600));
    EXPECT_EQ(std::vector<UInt8>(out.begin() + 400, out.end()), std::vector<UInt8>(200, 0));
    ASSERT_EQ(m_ctrl->GetRawImageB(out.data(), 600), 1);
    EXPECT_EQ(out, std::vector<UInt8>(600, 0));
}

TEST_F(ScanRing, SynchronousFillWithoutPump)
{
    Sensor sensor;
    sensor.word = true;
    sensor.channels = 1;
    m_ctrl->m_bWordData = 1;
    const std::vector<uint8_t> bytes = sensor.stream(4);
    startScan(bytes, UInt32(bytes.size()), false);
    ASSERT_EQ(m_ctrl->FetchRawImage(UInt32(bytes.size())), 1);
    EXPECT_EQ(m_ctrl->m_RemainBytes.load(), 0u);
    std::vector<UInt16> out(bytes.size() / 2);
    ASSERT_EQ(m_ctrl->GetRawImageW(out.data(), UInt32(bytes.size())), 1);
    for (int t = 0; t < 4; ++t)
        for (int x = 0; x < sensor.pixels; ++x)
            ASSERT_EQ(out[t * sensor.pixels + x], sensor.raw(t, x, 0)) << "samples in host order";
    EXPECT_EQ(m_ctrl->GetRawImageW(out.data(), 3), 0) << "half a word";
}

TEST_F(ScanRing, AFailingDeviceStopsThePumpAndTheConsumerFails)
{
    Sensor sensor;
    sensor.d = 2;
    setUpLines(sensor);
    m_device->stallIn = true;
    startScan(sensor.stream(10), 10 * sensor.lineBytes());
    std::vector<UInt16> out;
    EXPECT_FALSE(line(sensor, out));
    EXPECT_EQ(m_ctrl->m_bRun.load(), 0u);
    m_device->stallIn = false;
    EXPECT_EQ(m_ctrl->TerminateBufferHandler(), 0);
    EXPECT_EQ(m_ctrl->m_hPumpTask, nullptr);
    EXPECT_FALSE(line(sensor, out)) << "a stopped scan gives no lines";
}

TEST_F(ScanRing, StopInTheMiddleOfAScanCancelsJoinsAndFrees)
{
    Sensor sensor;
    sensor.d = 4;
    setUpLines(sensor);
    const std::vector<uint8_t> bytes = sensor.stream(2000);
    startScan(bytes, UInt32(bytes.size()));
    std::vector<UInt16> out;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(line(sensor, out));
    EXPECT_GT(m_ctrl->m_RemainBytes.load(), 0u);

    ASSERT_EQ(m_ctrl->StopScan(), 1);
    EXPECT_EQ(m_ctrl->m_hPumpTask, nullptr);
    EXPECT_FALSE(m_device->controlWrites(0x8D).empty());
    EXPECT_EQ(StopThread(nullptr, 0), noErr) << "no task left";
    EXPECT_FALSE(line(sensor, out));
    EXPECT_EQ(m_ctrl->FreeDiffBuf(), 1);
    EXPECT_EQ(m_ctrl->Terminate(), 1);
    EXPECT_EQ(m_ctrl->m_pRingStorage, nullptr);

    // The next scan starts afresh with a new pump.
    m_ctrl->m_RingSize = 8192;
    ASSERT_EQ(m_ctrl->Initiate(nullptr), 1);
    setUpLines(sensor);
    startScan(bytes, UInt32(bytes.size()));
    ASSERT_TRUE(line(sensor, out));
}

// A clock a tick further on at every look, so that the 20 s the stop gives the pump pass at once.
std::atomic<UInt32> gTicks{0};
UInt32 SteppingTicks() { return gTicks++; }

TEST_F(ScanRing, StopStopsTheChipEvenWhenThePumpDoesNotEnd)
{
    Sensor sensor;
    sensor.d = 2;
    setUpLines(sensor);
    m_device->holdIn = true;  // the pump's read never comes back, and nothing can end it
    startScan(sensor.stream(100), 100 * sensor.lineBytes());
    // The pump is in its read.
    for (int wait = 0; wait < 5000 && m_device->heldReads.load() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(m_device->heldReads.load(), 0);
    m_device->regs[0x01] = 0x01;
    SetChipTickSource(SteppingTicks);
    m_device->clearLog();
    EXPECT_EQ(m_ctrl->StopScan(), 0);
    SetChipTickSource(nullptr);
    // The line count, the motor wait and scan enable all the same.
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
    for (const fake::Request& r : m_device->controlWrites(0x83))
        for (size_t i = 0; r.data.size() >= 2 && i + 1 < r.data.size(); i += 2)
            pairs.emplace_back(r.data[i], r.data[i + 1]);
    for (uint8_t reg : {0x25, 0x26, 0x27})
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(reg, uint8_t(0))), pairs.end()) << int(reg);
    EXPECT_EQ(m_device->regs[0x01] & 0x01, 0);
    EXPECT_NE(m_ctrl->m_hPumpTask, nullptr);  // still there, asked to stop
    m_device->holdIn = false;
    EXPECT_EQ(m_ctrl->TerminateBufferHandler(), 0);
    EXPECT_EQ(m_ctrl->m_hPumpTask, nullptr);
}

TEST_F(ScanRing, AReadBegunJustAfterTheStopsCancelIsCancelledAgain)
{
    Sensor sensor;
    sensor.d = 2;
    setUpLines(sensor);
    m_device->holdUntilAborted = true;
    startScan(sensor.stream(100), 100 * sensor.lineBytes());
    for (int wait = 0; wait < 5000 && m_device->heldReads.load() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(m_device->heldReads.load(), 0);
    m_device->lostAborts = 1;  // the stop's first cancel came before this read
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_ctrl->TerminateBufferHandler(), 0);
    EXPECT_EQ(m_ctrl->m_hPumpTask, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "the pump ended at the next cancel, not at the stop's time limit";
    m_device->holdUntilAborted = false;
}

TEST_F(ScanRing, LineLongerThanItsSlotIsRefused)
{
    Sensor sensor;
    sensor.d = 1;
    setUpLines(sensor);
    startScan(sensor.stream(10), 10 * sensor.lineBytes());
    std::vector<UInt8> out(sensor.lineBytes() + 2);
    EXPECT_EQ(m_ctrl->GetImageDataB(out.data(), UInt32(out.size())), 0);
    m_ctrl->m_Threshold = 0;
    EXPECT_EQ(m_ctrl->OpenThread(), 0) << "a pump that could never read";
}

} // namespace
