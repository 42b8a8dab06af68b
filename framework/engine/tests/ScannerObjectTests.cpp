// The scanner object without the device: the geometry and data format derived from a request,
// the line lengths of the device's and the client's formats, the image buffer between the scan
// thread and the transfer, and the colour profiles.
#include "FrameworkResources.h"
#include "ScriptedDevice.h"
#include "framework/engine/CDevScanner.h"
#include "framework/engine/CImageBuffer.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The initialiser runs before main, so the environment is registered before the tests start.
// GoogleTest owns the object and deletes it, so it must not be deleted here.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// The scanner object's own state, seen through the device scanner (which adds only its device
// records to it).
class ScannerObject : public CDevScanner {
public:
    // Returns a reference to the live record, so a test that keeps it sees the values of later
    // SetScanParam calls without asking again.
    const SScanInfo& Info() const { return m_scanInfo; }
    UInt32 RequestedX() const { return m_requestedXRes; }
    UInt8 Threshold() const { return m_scanInfo.threshold; }
};

// Builds a request whose area is in pixels at the given dpi. The scan type and depth describe what
// the device delivers, the output pair what the client receives. The threshold is left alone, and
// a test that depends on it sets it afterwards.
SScanParam Request(float dpi, double width, double height, UInt8 scanType, UInt8 scanDepth, UInt8 outType,
                   UInt8 outDepth)
{
    SScanParam p;
    p.xResolution = p.yResolution = dpi;
    // The corner is off zero and differs in x and y, so a conversion that forgets the origin or
    // swaps the axes shows up.
    p.area.SetRect(30, 60, 30 + width, 60 + height);
    p.scanPixelType = scanType;
    p.scanBitDepth = scanDepth;
    p.outputPixelType = outType;
    p.outputBitDepth = outDepth;
    p.dustRemoval = kVoraOff;
    return p;
}

class ScannerObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the alerts of earlier tests, since the preview test counts the ones shown.
        alerts_test::Reset();
        // SetScanParam needs a current flow object, and creating one here makes it current. Its
        // row is still unset until the test calls Flow.
        m_flows = std::make_unique<CScanFlow>();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with no current row and its SetScanParam check fails next.
    void Flow(uint32_t kind, uint32_t colorMode) { ASSERT_NE(m_flows->Change({kind, 0, colorMode}), nullptr); }

    // Declared before the scanner, so it is destroyed after it.
    std::unique_ptr<CScanFlow> m_flows;
    ScannerObject m_scanner;
};

TEST_F(ScannerObjectTest, GreyRequestScansAtTheTableResolutionAndConvertsTheArea)
{
    Flow(kFlowOrdinary, kFlowGray8);  // row 1: the device scans RGB 24-bit
    SScanParam p = Request(300, 300, 150, kScanPixelRGB, 24, kScanPixelGray, 8);
    // Zero for both resolutions lets the scanner pick its own from the table, here 400 for 300.
    // The area then scales by 4/3: 30 becomes 40, 60 becomes 80, and 300 x 150 becomes 400 x 200.
    ASSERT_EQ(m_scanner.SetScanParam(&p, false, 0, 0), noErr);
    const SScanInfo& info = m_scanner.Info();
    EXPECT_EQ(m_scanner.RequestedX(), 300u);
    EXPECT_EQ(info.xResolution, 400u);
    EXPECT_EQ(info.yResolution, 400u);
    EXPECT_DOUBLE_EQ(info.originX, 40);
    EXPECT_DOUBLE_EQ(info.originY, 80);
    EXPECT_DOUBLE_EQ(info.width, 400);
    EXPECT_DOUBLE_EQ(info.height, 200);
    // 400 pixels of three bytes, because the device scans colour although the client asked for
    // grey.
    EXPECT_EQ(info.bytesPerLine, 1200u);
    EXPECT_EQ(info.threshold, 128);
    // The client receives one byte a pixel of the requested area.
    EXPECT_EQ(m_scanner.GetImageWidthBytes(), 300u);

    // Given resolutions are taken as they are.
    ASSERT_EQ(m_scanner.SetScanParam(&p, false, 600, 1200), noErr);
    // The request still says 300 dpi, so its 150 lines become 150 x 1200 / 300 = 600.
    EXPECT_EQ(info.xResolution, 600u);
    EXPECT_EQ(info.yResolution, 1200u);
    EXPECT_DOUBLE_EQ(info.height, 600);
}

TEST_F(ScannerObjectTest, BlackAndWhiteLinesAreWholeBytes)
{
    Flow(kFlowOrdinary, kFlowBlackWhite);  // row 2: binarisation 1 keeps the threshold
    // 101 pixels need 12 full bytes and 5 more bits, so the line takes 13 bytes, and the width
    // grows to the 13 x 8 = 104 pixels that those bytes hold.
    SScanParam p = Request(400, 101, 10, kScanPixelBlackWhite, 1, kScanPixelBlackWhite, 1);
    // Differs from the 128 seen in the grey test, so a fixed value in place of the request's would
    // be noticed.
    p.threshold = 127;
    ASSERT_EQ(m_scanner.SetScanParam(&p, true, 0, 0), noErr);
    EXPECT_EQ(m_scanner.Info().bytesPerLine, 13u);
    EXPECT_DOUBLE_EQ(m_scanner.Info().width, 104);
    EXPECT_EQ(m_scanner.Threshold(), 127);
    EXPECT_EQ(m_scanner.GetImageWidthBytes(), 13u);
}

TEST_F(ScannerObjectTest, RequestWithoutACurrentFlowIsRefusedAndChangesNothing)
{
    SScanParam p = Request(300, 300, 150, kScanPixelRGB, 24, kScanPixelRGB, 24);
    // Deleting the object leaves no current flow at all, which goes further than a flow object
    // without a row.
    m_flows.reset();
    EXPECT_EQ(m_scanner.SetScanParam(&p, false, 0, 0), paramErr);
    EXPECT_EQ(m_scanner.Info().bytesPerLine, 0u);
    EXPECT_EQ(m_scanner.GetImageWidthBytes(), 0u);
}

TEST_F(ScannerObjectTest, DeviceLineLengthsGiveTheWidthAndDepthsWithoutWholeSamplesAreRefused)
{
    Flow(kFlowNoUI, kFlowColor48);
    // The width is worked back from the line length: 2000 bytes of 16-bit grey are 1000 samples,
    // 6000 bytes of 48-bit colour are 1000 pixels, and 13 bytes of 1-bit data are 104. Grey at 4
    // bits and RGB at 16 bits give no whole bytes per sample, so they are refused and the
    // requested width of 77 stays.
    const struct {
        UInt8 type, depth;
        UInt32 bytesPerLine;
        SInt16 result;
        double width;
    } cases[] = {
        {kScanPixelGray, 8, 1000, noErr, 1000},   {kScanPixelGray, 16, 2000, noErr, 1000},
        {kScanPixelRGB, 24, 3000, noErr, 1000},   {kScanPixelRGB, 48, 6000, noErr, 1000},
        {kScanPixelBlackWhite, 1, 13, noErr, 104}, {kScanPixelGray, 4, 500, paramErr, 77},
        {kScanPixelRGB, 16, 1000, paramErr, 77},
    };
    for (const auto& c : cases) {
        SScanParam p = Request(300, 77, 10, c.type, c.depth, kScanPixelRGB, 24);
        ASSERT_EQ(m_scanner.SetScanParam(&p, false, 300, 300), noErr);
        // Copied by value, since Info refers to the live record and would show the changed length
        // afterwards.
        const UInt32 before = m_scanner.Info().bytesPerLine;
        // The qualified name calls the base class's version even where the device scanner has its
        // own, so only the arithmetic is tested and no device is needed.
        EXPECT_EQ(m_scanner.CScanner::ResetImageInfo(c.bytesPerLine, 55), c.result) << int(c.type) << "/" << int(c.depth);
        EXPECT_DOUBLE_EQ(m_scanner.Info().width, c.width) << int(c.type) << "/" << int(c.depth);
        EXPECT_EQ(m_scanner.Info().bytesPerLine, c.result == noErr ? c.bytesPerLine : before);
        // Refuses the same formats as the line length did, so a single expected result serves both
        // calls.
        EXPECT_EQ(m_scanner.SetMultiScanParam(600, 600, 90, 20, 300), c.result);
        if (c.result == noErr) {
            EXPECT_DOUBLE_EQ(m_scanner.Info().height, 20);
            EXPECT_EQ(m_scanner.Info().xResolution, 600u);
        }
    }
}

TEST_F(ScannerObjectTest, ClientLineLengthsFollowTheOutputFormat)
{
    Flow(kFlowOrdinary, kFlowColor);
    // The width of 1001.7 loses its fraction before it is multiplied: 24-bit colour takes 1001 x 3
    // = 3003 bytes, not the 3005 that 1001.7 x 3 would give. One-bit lines round up instead, as
    // 1001 / 8 is 125 and a bit, hence 126. The unknown type 7 passes SetScanParam but has a
    // length of 0, so callers must expect 0.
    const struct {
        UInt8 type, depth;
        UInt32 bytes;
    } cases[] = {{kScanPixelGray, 8, 1001}, {kScanPixelGray, 16, 2002}, {kScanPixelRGB, 24, 3003},
                 {kScanPixelRGB, 48, 6006}, {kScanPixelBlackWhite, 1, 126}, {7, 8, 0}};
    for (const auto& c : cases) {
        SScanParam p = Request(300, 1001.7, 10, kScanPixelRGB, 24, c.type, c.depth);
        ASSERT_EQ(m_scanner.SetScanParam(&p, false, 300, 300), noErr);
        EXPECT_EQ(m_scanner.GetImageWidthBytes(), c.bytes) << int(c.type) << "/" << int(c.depth);
    }
}

TEST_F(ScannerObjectTest, ImageBufferHoldsAtMostTwoMebibytesAndRefusesAnAreaWithoutLines)
{
    Flow(kFlowOrdinary, kFlowColor);
    SScanParam p = Request(300, 10000, 500, kScanPixelRGB, 48, kScanPixelRGB, 48);
    ASSERT_EQ(m_scanner.SetScanParam(&p, false, 300, 300), noErr);
    ASSERT_EQ(m_scanner.StartScan(), noErr);
    ASSERT_NE(m_scanner.GetImageBuffer(), nullptr);
    // The division drops the remainder, since only whole lines are kept. The buffer thus holds 34
    // of the 500 lines, and the transfer has to drain it while the scan runs.
    EXPECT_EQ(m_scanner.GetImageBuffer()->GetCapacity(), 34u);  // 2,097,152 / 60,000
    EXPECT_EQ(m_scanner.GetImageBuffer()->GetBytesPerLine(), 60000u);
    EXPECT_TRUE(m_scanner.IsScanMode());

    // A small area is buffered whole.
    p = Request(300, 100, 50, kScanPixelRGB, 24, kScanPixelGray, 16);
    ASSERT_EQ(m_scanner.SetScanParam(&p, false, 300, 300), noErr);
    ASSERT_EQ(m_scanner.StartScan(), noErr);
    EXPECT_EQ(m_scanner.GetImageBuffer()->GetCapacity(), 50u);
    // The buffer stores lines in the client's format: 100 pixels of 16-bit grey are 200 bytes,
    // although the device's own RGB line has 300.
    EXPECT_EQ(m_scanner.GetImageBuffer()->GetBytesPerLine(), 200u);

    // SetScanParam accepts an area without width or without height, and StartScan is the step that
    // refuses it. The refusal also drops the buffer of the scan before, so no lines from it can be
    // handed out.
    for (const auto& size : {std::pair{0.0, 50.0}, std::pair{100.0, 0.0}}) {
        p = Request(300, size.first, size.second, kScanPixelRGB, 24, kScanPixelRGB, 24);
        ASSERT_EQ(m_scanner.SetScanParam(&p, false, 300, 300), noErr);
        EXPECT_EQ(m_scanner.StartScan(), paramErr);
        EXPECT_EQ(m_scanner.GetImageBuffer(), nullptr);
    }
}

TEST_F(ScannerObjectTest, PreviewBufferTooLargeIsShownAndRecorded)
{
    Flow(kFlowOrdinary, kFlowColor);
    // 100,000 pixels x 6 bytes x 100,000 lines are 60,000,000,000 bytes, more than a 32-bit size
    // can hold, so a product that wrapped round could pass for a size that fits.
    SScanParam p = Request(300, 100000, 100000, kScanPixelRGB, 48, kScanPixelRGB, 48);
    ASSERT_EQ(m_scanner.SetScanParam(&p, true, 300, 300), noErr);
    EXPECT_EQ(m_scanner.StartPreview(true), memFullErr);
    EXPECT_EQ(m_scanner.GetScanError(), memFullErr);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);

    p = Request(300, 40, 30, kScanPixelRGB, 24, kScanPixelRGB, 24);
    ASSERT_EQ(m_scanner.SetScanParam(&p, true, 300, 300), noErr);
    // The earlier failure must not stick: the same scanner starts a preview once the size is
    // reasonable.
    EXPECT_EQ(m_scanner.StartPreview(true), noErr);
    // Starts at -1, so the 0 read back proves that the call wrote it. No line has arrived yet,
    // though the image already exists.
    short lines = -1;
    EXPECT_NE(m_scanner.GetPreviewImage(&lines), nullptr);
    EXPECT_EQ(lines, 0);
}

TEST(ImageBufferTest, LinesComeOutInOrderAndTheRestMovesToTheFront)
{
    // Lines of 4 bytes, with room for 3. The count goes in as the lines offered and comes back as
    // the lines taken, and the result is true when some were taken: 4 offered give 3 and true,
    // while a full buffer gives 0 and false.
    CImageBuffer buffer(4, 3);
    const unsigned char lines[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    UInt32 count = 4;
    EXPECT_TRUE(buffer.Append(lines, count));
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(buffer.Append(lines + 12));
    count = 1;
    EXPECT_FALSE(buffer.Append(lines, count));
    EXPECT_EQ(count, 0u);

    unsigned char out[16] = {};
    count = 2;
    buffer.Read(out, count);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(lines, lines + 8));
    // The position is the number of lines held. After two of three are read, the third has moved
    // to the start, which frees room at the end for the next append.
    EXPECT_EQ(buffer.GetCurrentPos(), 1u);
    EXPECT_EQ(buffer.GetImagePtr()[0], 3);
    EXPECT_TRUE(buffer.Append(lines + 12));
    // Two lines are held at this point. Seeking beyond them must end at 0 and not wrap below it,
    // since the position is unsigned.
    buffer.Seek(5);
    EXPECT_EQ(buffer.GetCurrentPos(), 0u);
    count = 9;
    // An empty buffer sets the count to 0, so the caller must go by the count it gets back and not
    // by the one it asked for.
    buffer.Read(out, count);
    EXPECT_EQ(count, 0u);
}

// A scan thread's lines reach the transfer through a buffer smaller than the image: the thread
// waits while the buffer is full and gives up once the scan error is set.
class AppendingThread : public CThread {
public:
    AppendingThread(CScanner* scanner, UInt32 lines, UInt32 lineBytes)
        : CThread(kDriverThreadOptions, kDriverThreadStack), m_scanner(scanner), m_lines(lines), m_lineBytes(lineBytes)
    {
    }
    // Both fields are written by the thread and read by the test between its Yield calls. The
    // handed count is the loop index, so it leaves out the line that was refused.
    bool abandoned = false;
    UInt32 handed = 0;

protected:
    void* Run() override
    {
        for (;;) {
            std::vector<unsigned char> line(m_lineBytes);
            for (handed = 0; handed < m_lines; ++handed) {
                // Fills the line with its own number, so one byte is enough to tell which line
                // arrived. Numbers repeat from 256 on; the test uses ten.
                std::fill(line.begin(), line.end(), UInt8(handed));
                // The assignment is intended: true means that the scan has ended with an error and
                // the line wasn't stored. While the buffer is merely full, the call doesn't return
                // but waits and lets other threads run.
                if ((abandoned = m_scanner->AppendImageData(line.data())))
                    break;
            }
            Suspend();
        }
    }

private:
    CScanner* m_scanner;
    UInt32 m_lines;
    UInt32 m_lineBytes;
};

TEST_F(ScannerObjectTest, ScanThreadWaitsForTheTransferAndStopsOnTheScanError)
{
    CThread::SetMainThreadID(0);
    Flow(kFlowOrdinary, kFlowGray8);
    // A line of 1,048,576 bytes fits twice into the buffer's limit of 2,097,152, so ten lines
    // can't pass without the transfer taking some out.
    SScanParam p = Request(300, 1048576, 10, kScanPixelRGB, 24, kScanPixelGray, 8);  // two lines fit
    ASSERT_EQ(m_scanner.SetScanParam(&p, false, 300, 300), noErr);
    ASSERT_EQ(m_scanner.StartScan(), noErr);
    ASSERT_EQ(m_scanner.GetImageBuffer()->GetCapacity(), 2u);

    auto* thread = new AppendingThread(&m_scanner, 10, 1048576);
    thread->Resume();
    std::vector<unsigned char> out(2 * 1048576);
    std::vector<int> received;
    // The limit of 20 turns makes a thread that delivers nothing fail the test instead of hanging
    // it. Each turn lets the thread fill the buffer and then takes up to two lines out.
    for (int turn = 0; turn < 20 && received.size() < 4; ++turn) {
        CThread::Yield(thread);
        UInt32 lines = 2;
        m_scanner.GetImageData(lines, out.data());
        for (UInt32 l = 0; l < lines; ++l)
            received.push_back(out[size_t(l) * 1048576]);
    }
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3}));
    // The transfer stops draining: the thread fills the buffer and waits until the scan is
    // cancelled.
    CThread::Yield(thread);
    EXPECT_FALSE(thread->abandoned);
    // Four lines were received and two more fill the buffer, so the thread now waits with the
    // seventh, line number 6.
    EXPECT_EQ(thread->handed, 6u);
    // The error alone doesn't move the waiting thread; it notices it when the next Yield lets it
    // run.
    m_scanner.SetScanError(userCanceledErr);
    CThread::Yield(thread);
    EXPECT_TRUE(thread->abandoned);
    EXPECT_EQ(thread->handed, 6u);
    EXPECT_EQ(thread->GetState(), kStoppedThreadState);
    // The thread holds a plain pointer to the scanner, so it has to be gone before the fixture
    // destroys that.
    thread->DeleteThread();
    CThread::CleanupThreads();

    // Starts above zero, so the 0 shows that a scanner with no scan started reports no lines.
    UInt32 none = 5;
    ScannerObject fresh;
    fresh.GetImageData(none, out.data());
    EXPECT_EQ(none, 0u);
}

TEST(ScannerProfilesTest, OutputProfileIsWithheldWhenBothFlagsAreSet)
{
    ScannerObject scanner;
    // Two records told apart by their first byte (the file name's length).
    alignas(8) UInt8 input[kCMMProfInfoSize] = {1}, output[kCMMProfInfoSize] = {2};
    const auto* in = reinterpret_cast<const SCMMProfInfo*>(input);
    const auto* out = reinterpret_cast<const SCMMProfInfo*>(output);
    auto first = [](const SCMMProfInfo* p) { return reinterpret_cast<const UInt8*>(p)[0]; };
    scanner.SetCMProf(kInputProfile, in, 1);
    scanner.SetCMProf(kOutputProfile, out, 1);
    // The input profile comes back even with both flags at 1, so the withholding is limited to the
    // output profile.
    EXPECT_EQ(first(scanner.GetCMProf(kInputProfile, 1)), 1);
    EXPECT_EQ(scanner.GetCMProf(kOutputProfile, 1), nullptr);
    // The stored record is still there: asking with flag 0 returns it, and so does storing it with
    // flag 0 and asking with 1. Only the two flags together hide it.
    EXPECT_EQ(first(scanner.GetCMProf(kOutputProfile, 0)), 2);
    scanner.SetCMProf(kOutputProfile, out, 0);
    EXPECT_NE(scanner.GetCMProf(kOutputProfile, 1), nullptr);
    // A type that is neither input nor output gives null, even with flag 0.
    EXPECT_EQ(scanner.GetCMProf(EProfileType(2), 0), nullptr);
}

} // namespace
