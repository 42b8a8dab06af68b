// The band filter: the line-streamed convolution against a plain whole-image one, the per-line
// kernel against the per-pixel one bit for bit, and the device scanner's bands through it, with
// the lines it reads ahead from the device.
#include "FilterReference.h"
#include "ScriptedDevice.h"
#include "framework/engine/CDevScanner.h"
#include "framework/engine/CFilter.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/ShowMessage.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using filtertest::Image;
using filtertest::kSmoothing;
using filtertest::PlainFilter;
using filtertest::RandomImage;

// Every line of the image through an open filter, one step a line and then the held lines.
std::vector<std::vector<unsigned char>> Stream(const Image& in, const FilterParam& kernel)
{
    CFilter filter;
    EXPECT_EQ(filter.Initialize({in.LineBytes(), in.width, in.lines, in.BytesPerPixel(), &kernel}), noErr);
    std::vector<std::vector<unsigned char>> out;
    for (UInt32 y = 0; y < in.lines; ++y) {
        std::vector<unsigned char> line = in.Line(y);
        UInt32 count = 1;
        EXPECT_EQ(filter.DoExecuteFilter(line.data(), &count), noErr);
        // The count goes in as 1 and comes back as 0 while the filter is still holding lines, so a
        // line is kept when the count is still 1.
        if (count == 1)
            out.push_back(line);
    }
    // The held lines come out through the same call once the input is used up. Testing GetReady()
    // ends the loop when the filter has nothing left; a short result then fails in ExpectImage
    // instead of looping here.
    while (out.size() < in.lines && filter.GetReady() > 0) {
        std::vector<unsigned char> line(in.LineBytes());
        UInt32 count = 1;
        EXPECT_EQ(filter.DoExecuteFilter(line.data(), &count), noErr);
        EXPECT_EQ(count, 1u);
        out.push_back(line);
    }
    return out;
}

void ExpectImage(const std::vector<std::vector<unsigned char>>& lines, const Image& expected, const char* what)
{
    // The size has to match before lines[y] is indexed. A fatal assertion leaves this function but
    // not the calling test, which goes on to its next case.
    ASSERT_EQ(lines.size(), expected.lines) << what;
    for (UInt32 y = 0; y < expected.lines; ++y)
        ASSERT_EQ(lines[y], expected.Line(y)) << what << ": line " << y;
}

TEST(BandFilterTest, TopLeftPixelAveragesTheNeighboursThatExist)
{
    // Five lines, because an image no taller than the kernel's three rows would pass through
    // unfiltered.
    Image image{4, 5, 1, false, std::vector<UInt32>(20, 0)};
    image.At(0, 0, 0) = 100;
    image.At(1, 0, 0) = 20;
    image.At(0, 1, 0) = 30;
    image.At(1, 1, 0) = 40;
    const auto out = Stream(image, kSmoothing);
    ASSERT_EQ(out.size(), 5u);
    // The centre weighs 6 and each neighbour 1. Five of the corner's eight neighbours lie outside
    // the image and count in neither the sum nor the divisor, so 690 / 9 = 76.67 is cut to 76.
    EXPECT_EQ(out[0][0], (6 * 100 + 20 + 30 + 40) / 9);
}

TEST(BandFilterTest, StreamedLinesMatchThePlainConvolutionInEveryFormat)
{
    // Widths 1 and 2 leave no pixel with a neighbour on both sides, and 4 lines is the smallest
    // height that is filtered at all. The last field selects 16-bit samples.
    const struct {
        UInt32 width, lines, channels;
        bool wide;
    } cases[] = {{1, 4, 1, false}, {2, 9, 1, false}, {3, 4, 3, false}, {17, 6, 3, false},
                 {300, 11, 3, false}, {40, 7, 1, true}, {31, 5, 3, true}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        const Image in = RandomImage(c.width, c.lines, c.channels, c.wide, seed++);
        ExpectImage(Stream(in, kSmoothing), PlainFilter(in, kSmoothing), "smoothing");
    }
    // Full-scale 16-bit samples stay at full scale.
    Image bright = RandomImage(20, 6, 3, true, 99);
    // The weighted sum of a full 3 x 3 neighbourhood here is 14 * 65535 = 917490, far past 16
    // bits, so a sum kept too narrow would show up as darker pixels.
    for (UInt32& s : bright.samples)
        s = 65535;
    // An average of equal samples is that sample, at the borders too, so the input itself is the
    // expected image and the check does not depend on PlainFilter.
    ExpectImage(Stream(bright, kSmoothing), bright, "full scale");
}

TEST(BandFilterTest, OtherKernelShapesStreamAsThePlainConvolution)
{
    std::mt19937 random(7);
    for (int shape = 0; shape < 12; ++shape) {
        FilterParam kernel{};
        // One to seven columns and rows, even sizes included, where the kernel has no middle
        // column or row.
        kernel.columns = SInt8(1 + random() % 7);
        kernel.rows = SInt8(1 + random() % 7);
        // Coefficients run from 1 to 127, the top of SInt8. Zero is left out because opening a
        // filter refuses a kernel containing one.
        for (int r = 0; r < kernel.rows; ++r)
            for (int q = 0; q < kernel.columns; ++q)
                kernel.coefficients[r][q] = SInt8(1 + random() % 127);
        // At least one line more than the kernel has rows, otherwise the image would pass
        // unchanged and the kernel would go untested. Even shapes use 16-bit samples.
        const Image in = RandomImage(5 + random() % 60, kernel.rows + 1 + random() % 9, 3, shape % 2 == 0, shape);
        ExpectImage(Stream(in, kernel), PlainFilter(in, kernel), "kernel");
    }
}

TEST(BandFilterTest, ImagesNoTallerThanTheKernelPassUnchanged)
{
    // Three lines equal the kernel's rows and are still passed through; four would be filtered.
    for (UInt32 lines : {1u, 2u, 3u}) {
        const Image in = RandomImage(9, lines, 3, false, lines);
        ExpectImage(Stream(in, kSmoothing), in, "small image");
    }
}

TEST(BandFilterTest, UnusableKernelsAndStepsAreRefused)
{
    FilterInfo info;
    FilterParam zero = kSmoothing;
    zero.coefficients[1][1] = 0;
    EXPECT_EQ(kImg_FilterOpen(&info, 30, 10, 10, 3, &zero), kFilterBadKernel);
    // Eleven columns is too many; the per-line kernel test below opens kernels of up to ten.
    FilterParam wide = kSmoothing;
    wide.columns = 11;
    EXPECT_EQ(kImg_FilterOpen(&info, 30, 10, 10, 3, &wide), kFilterBadKernel);
    EXPECT_EQ(kImg_FilterOpen(&info, 30, 10, 10, 4, &kSmoothing), kFilterBadKernel);
    // This width at 6 bytes a pixel needs about 12.9 GB a line, which does not fit in 32 bits. The
    // answer must be a memory error, not a small buffer from a wrapped size.
    EXPECT_EQ(kImg_FilterOpen(&info, 30, 0x7FFFFFFF, 10, 6, &kSmoothing), kFilterNoMemory);
    unsigned char line[30] = {};
    SInt32 ready = 0;
    // After the refused opens the structure carries no valid check word, so sending and reading
    // are turned away before the line is used.
    EXPECT_EQ(kImg_FilterSend(&info, line, &ready), kFilterBadCheckWord);
    EXPECT_EQ(kImg_FilterRead(&info, line, &ready), kFilterBadCheckWord);
    ASSERT_EQ(kImg_FilterOpen(&info, 30, 10, 10, 3, &kSmoothing), kFilterOK);
    // The filter is open now but has been sent no line, which is a different error from a bad
    // check word.
    EXPECT_EQ(kImg_FilterRead(&info, line, &ready), kFilterNothingReady);
    EXPECT_EQ(kImg_FilterClose(&info), kFilterOK);
    // Closing invalidates the check word, so a second close is reported instead of releasing the
    // buffers twice.
    EXPECT_EQ(kImg_FilterClose(&info), kFilterBadCheckWord);

    CFilter filter;
    ASSERT_EQ(filter.Initialize({30, 10, 10, 3, &kSmoothing}), noErr);
    // A step of two lines is refused; callers feed the filter line by line.
    UInt32 count = 2;
    EXPECT_EQ(filter.DoExecuteFilter(line, &count), -20005);
    CFilter tooLarge;
    // CFilter turns the kernel's no-memory code into the Mac error memFullErr.
    EXPECT_EQ(tooLarge.Initialize({30, 0x7FFFFFFF, 10, 6, &kSmoothing}), memFullErr);
}

// The line made with the per-line kernel and with the per-pixel one, for every mix of image and
// padding rows and widths around the kernel's.
TEST(BandFilterTest, PerLineKernelGivesThePerPixelKernelsBits)
{
    std::mt19937 random(3);
    // Bytes per pixel: 8-bit and 16-bit grey, then 8-bit and 16-bit RGB.
    for (UInt32 bpp : {1u, 2u, 3u, 6u}) {
        for (UInt32 width : {1u, 2u, 3u, 4u, 9u, 2100u}) {
            for (int shape = 0; shape < 4; ++shape) {
                FilterParam kernel = kSmoothing;
                // Shape 0 keeps the smoothing kernel; the others are random, up to ten by ten.
                if (shape > 0) {
                    kernel.columns = SInt8(1 + random() % 10);
                    kernel.rows = SInt8(1 + random() % 10);
                    for (auto& row : kernel.coefficients)
                        for (SInt8& v : row)
                            v = SInt8(1 + random() % 127);
                }
                FilterInfo info;
                ASSERT_EQ(kImg_FilterOpen(&info, SInt32(width * bpp), SInt32(width), 50, SInt32(bpp), &kernel),
                          kFilterOK);
                // The rows are filled directly, without sending lines. About a third are marked as
                // padding with line -1, yet they get noise too, so if just one of the kernels used
                // such a row the results would differ.
                for (int r = 0; r < info.rows; ++r) {
                    info.rowLine[r] = random() % 3 == 0 ? -1 : r;
                    for (UInt32 b = 0; b < width * bpp; ++b)
                        info.inputRows[r][info.border + b] = UInt8(random());
                }
                info.ready = 0;
                calcFilterInfo(&info);
                // Both results are read from output row 0, so the first is copied out before the
                // second kernel runs. The border bytes on either side of the line are not
                // compared.
                const std::vector<unsigned char> fast(info.outputRows[0] + info.border,
                                                      info.outputRows[0] + info.border + width * bpp);
                info.ready = 0;
                calcFilterInfoReference(&info);
                const std::vector<unsigned char> reference(info.outputRows[0] + info.border,
                                                           info.outputRows[0] + info.border + width * bpp);
                EXPECT_EQ(fast, reference) << "bpp " << bpp << " width " << width << " kernel "
                                           << int(kernel.rows) << "x" << int(kernel.columns);
                EXPECT_EQ(kImg_FilterClose(&info), kFilterOK);
            }
        }
    }
}

// A final scan at 3200 dpi read band by band from the scripted device.
class BandsTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        scripted::Fixture::SetUp();
        m_flows.Change({kFlowOrdinary, 0, kFlowColor});
        m_source = RandomImage(8, 10, 3, false, 5);
        // The scripted device hands out the source's lines in order across reads and starts again
        // after the tenth. The length must be a whole number of 24-byte lines, as each copy writes
        // a full one.
        scripted::gDevice.readScan = [this](unsigned char* buffer, UInt32 length) {
            for (UInt32 done = 0; done < length; done += m_source.LineBytes()) {
                const auto line = m_source.Line(m_nextLine++ % m_source.lines);
                std::memcpy(buffer + done, line.data(), line.size());
            }
        };
    }
    // The scan set up as the model's preparation leaves it.
    void Prepare(float dpi, UInt8 pixelType, UInt8 depth, bool preScan, SInt16 extra = 0)
    {
        SScanParam p;
        p.xResolution = p.yResolution = dpi;
        p.area.SetRect(0, 0, m_source.width, m_source.lines);
        p.scanPixelType = p.outputPixelType = pixelType;
        p.scanBitDepth = p.outputBitDepth = depth;
        p.dustRemoval = kVoraOff;
        p.extraFlag = extra;
        ASSERT_EQ(m_scanner.SetScanParam(&p, preScan, UInt32(dpi), UInt32(dpi)), noErr);
        // The qualified name runs CScanner's own PrepareScan, whatever CDevScanner defines. The
        // scan parameters must be set before it, and the image size follows.
        m_scanner.CScanner::PrepareScan(preScan);
        UInt32 bytesPerLine = m_source.LineBytes();
        // Eight pixels of one bit each fit in one byte.
        if (pixelType == kScanPixelBlackWhite)
            bytesPerLine = 1;
        ASSERT_EQ(m_scanner.ResetImageInfo(bytesPerLine, m_source.lines), noErr);
    }
    std::vector<UInt32> ReadLengths() const
    {
        // The device log holds byte counts: a read of 96 bytes is 4 lines of 24. Reads logged
        // before the last clearing of the calls are included.
        std::vector<UInt32> lines;
        for (const scripted::Call& c : scripted::gDevice.calls)
            if (c.name == "ReadScan")
                lines.push_back(UInt32(c.args[0] / m_source.LineBytes()));
        return lines;
    }

    CScanFlow m_flows;
    CDevScanner m_scanner;
    Image m_source;
    UInt32 m_nextLine = 0;
};

TEST_F(BandsTest, FilterServesOnlyColourAndGreyFinalScansAt3200)
{
    // The first two rows are the filtered kinds. Each of the others changes one condition: the
    // resolution, the pixel type, the prescan or the extra flag.
    const struct {
        float dpi;
        UInt8 type, depth;
        bool preScan;
        SInt16 extra;
        bool filtered;
    } cases[] = {
        {3200, kScanPixelRGB, 24, false, 0, true},  {3200, kScanPixelGray, 16, false, 0, true},
        {1600, kScanPixelRGB, 24, false, 0, false}, {3200, kScanPixelBlackWhite, 1, false, 0, false},
        {3200, kScanPixelRGB, 24, true, 0, false},  {3200, kScanPixelRGB, 24, false, 1, false},
    };
    for (const auto& c : cases) {
        Prepare(c.dpi, c.type, c.depth, c.preScan, c.extra);
        EXPECT_EQ(m_scanner.GetBandFilter() != nullptr, c.filtered) << c.dpi << " type " << int(c.type);
        // Finishing the scan drops the filter, so the next case starts without one.
        m_scanner.FinishScan();
        EXPECT_EQ(m_scanner.GetBandFilter(), nullptr);
    }
}

TEST_F(BandsTest, BandsReadOneLineAheadAndTheImageComesOutWhole)
{
    Prepare(3200, kScanPixelRGB, 24, false);
    ASSERT_NE(m_scanner.GetBandFilter(), nullptr);
    std::vector<std::vector<unsigned char>> out;
    std::vector<unsigned char> band(4 * m_source.LineBytes());
    // Ten lines are asked for as bands of 4, 4 and 2, so the last band is short and ends with the
    // image.
    for (UInt32 remaining = m_source.lines; remaining > 0;) {
        const UInt32 lines = std::min(4u, remaining);
        ASSERT_EQ(m_scanner.ContinueScan(SInt32(lines), band.data()), noErr);
        for (UInt32 l = 0; l < lines; ++l)
            out.emplace_back(band.begin() + l * m_source.LineBytes(), band.begin() + (l + 1) * m_source.LineBytes());
        remaining -= lines;
    }
    ExpectImage(out, PlainFilter(m_source, kSmoothing), "bands");
    // First band: its 4 lines and one ahead; second: 4 more, the one ahead making up the delay;
    // last band of 2: the one line left, and its last line from the filter.
    EXPECT_EQ(ReadLengths(), (std::vector<UInt32>{4, 1, 4, 1}));
    // The line read ahead belongs to the image: 4 + 1 + 4 + 1 is 10, so nothing past the last line
    // was requested from the device.
    EXPECT_EQ(m_scanner.GetDeviceLineCount(), 10u);

    // Past the image the filter has nothing to give: the band fails, it does not spin.
    EXPECT_EQ(m_scanner.ContinueScan(1, band.data()), -20005);
}

TEST_F(BandsTest, FailedReadAheadEndsTheBandWithTheDevicesError)
{
    Prepare(3200, kScanPixelRGB, 24, false);
    // The first read, the band's own 4 lines, succeeds; the second, the line ahead, fails.
    scripted::gDevice.Queue("ReadScan", {0, kDeviceFailure});
    StDisableErr quiet;
    std::vector<unsigned char> band(4 * m_source.LineBytes());
    EXPECT_EQ(m_scanner.ContinueScan(4, band.data()), kDeviceFailure);
    // No further read follows the failed one, and the error is returned although the band's own
    // lines had arrived.
    EXPECT_EQ(ReadLengths(), (std::vector<UInt32>{4, 1}));
}

TEST_F(BandsTest, UnfilteredBandsStopAtTheImagesEndAndAPendingErrorReadsNothing)
{
    Prepare(1600, kScanPixelRGB, 24, false);
    std::vector<unsigned char> band(8 * m_source.LineBytes());
    ASSERT_EQ(m_scanner.ContinueScan(8, band.data()), noErr);
    // Eight lines are asked for with two left: the device is asked for 2, and the band still
    // succeeds.
    ASSERT_EQ(m_scanner.ContinueScan(8, band.data()), noErr);
    EXPECT_EQ(ReadLengths(), (std::vector<UInt32>{8, 2}));
    // A busy-lamp status while reading counts as success.
    Prepare(1600, kScanPixelRGB, 24, false);
    // Clears the reads of 8 and 2 above, which ReadLengths would otherwise count again.
    scripted::gDevice.calls.clear();
    scripted::gDevice.Queue("ReadScan", {kDeviceWarmingUp});
    EXPECT_EQ(m_scanner.ContinueScan(2, band.data()), noErr);
    // An error already set on the scanner comes back from the next band before the device is
    // touched, so the log keeps its single read of 2 lines.
    m_scanner.SetScanError(userCanceledErr);
    EXPECT_EQ(m_scanner.ContinueScan(2, band.data()), userCanceledErr);
    EXPECT_EQ(ReadLengths(), (std::vector<UInt32>{2}));
}

} // namespace
