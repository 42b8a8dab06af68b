// Document type recognition: the log characterisation and its failures, the zero-mass case with
// its IEEE results, the range and the slope, the rules in their order, and whole recognitions
// through the entry point on synthetic scans with the installed parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/toneanalysis/AdaptiveGamma.h"
#include "framework/toneanalysis/DocumentRecognize.h"
#include "framework/toneanalysis/HeapCount.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/tests/HeapBuffers.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"
#include "framework/toneanalysis/tests/SyntheticImages.h"

using namespace stad;
using namespace stadtest;

namespace {

// Bins that are not listed stay 0. A bin listed twice keeps its last count, as counts are assigned
// and not added.
std::vector<UInt32> Heap(std::initializer_list<std::pair<int, UInt32>> bins)
{
    std::vector<UInt32> h(256, 0);
    for (auto [i, c] : bins)
        h[i] = c;
    return h;
}

// The characterisation takes the sample count as an argument, so it is computed from the heap to
// keep the two consistent.
UInt32 Total(const std::vector<UInt32>& h)
{
    UInt32 t = 0;
    for (UInt32 c : h)
        t += c;
    return t;
}

// Writes the thresholds the rules read from the global parameters: PT, TA, PA, PO and PP in the
// case names below, in this order. They stay in force for later code until overwritten.
void SetThresholds(float pt, float ta, float pa, float po, float pp)
{
    IPPforSTAD.paraSTAD_PureText_ALL = pt;
    IPPforSTAD.paraSTAD_Text_ALL = ta;
    IPPforSTAD.paraSTAD_Photo_ALL = pa;
    IPPforSTAD.paraSTAD_Photo_ONE = po;
    IPPforSTAD.paraSTAD_PurePhoto_ALL = pp;
}

// A file that cannot be opened yields an empty buffer, which the caller has to check before use.
Bytes InstalledFile()
{
    std::ifstream in(IPPDEF_FILE, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ToneRecognize, TooFewBinsAndAnOrdinaryHeap)
{
    // The clip depth is read from the global parameters, not passed in, so it must be set before
    // the first call.
    IPPforSTAD.paraSTAD_LogClip = 3.5f;
    tagHEAP_LOG_INFO info = {};
    std::vector<UInt32> one = Heap({{40, 1000}}), empty(256, 0);
    EXPECT_EQ(1, CharacterizeHeapOnLog(one.data(), 1000, &info));
    // Even when the call returns 1 for too few bins, the start is written: the only filled bin, or
    // 255 when there is none.
    EXPECT_EQ(40.0, info.Start000_009);
    EXPECT_EQ(1, CharacterizeHeapOnLog(empty.data(), 0, &info));
    EXPECT_EQ(255.0, info.Start000_009);

    std::vector<UInt32> ends = Heap({{0, 500}, {255, 500}});
    EXPECT_EQ(0, CharacterizeHeapOnLog(ends.data(), 1000, &info));
    EXPECT_EQ(2u, info.NonEmptyBins);
    EXPECT_EQ(255.0, info.End090_100);

    std::vector<UInt32> h(256, 0);
    // Counts rise from 20 at bin 10 to 69 at bin 59, giving 50 filled bins and a median that lies
    // strictly between the inner band borders.
    for (int i = 10; i < 60; ++i)
        h[i] = 10 + UInt32(i);
    ASSERT_EQ(0, CharacterizeHeapOnLog(h.data(), Total(h), &info));
    EXPECT_EQ(50u, info.NonEmptyBins);
    EXPECT_EQ(10.0, info.Start000_009);
    EXPECT_EQ(59.0, info.End090_100);
    EXPECT_LT(info.End000_009, info.Median);
    EXPECT_LT(info.Median, info.End080_089);
    // Neighbouring bands share their border, so no part of the range is counted twice or left
    // between them.
    EXPECT_EQ(info.End000_009, info.Start010_019);
    EXPECT_EQ(info.End080_089, info.Start090_100);
    EXPECT_DOUBLE_EQ(info.End020_039 - info.Start020_039, info.Width020_039);
    // MeanLog is the average of the logarithms over filled bins, not the logarithm of the average
    // count. Empty bins are left out, hence the division by 50.
    double mean = 0;
    for (int i = 10; i < 60; ++i)
        mean += std::log10(10.0 + i);
    EXPECT_NEAR(mean / 50, info.MeanLog, 1e-12);
}

TEST(ToneRecognize, ZeroMassKeepsIeeeResults)
{
    // Clip depth 0: every bin's log lies at or below the clip, so the log mass is 0.
    IPPforSTAD.paraSTAD_LogClip = 0.0f;
    tagHEAP_LOG_INFO info = {};
    std::vector<UInt32> h = Heap({{20, 10}, {21, 30}, {90, 60}});
    ASSERT_EQ(0, CharacterizeHeapOnLog(h.data(), 100, &info));
    // The band borders checked here collapse onto one position, 21 * 255 / 256 = 20.91796875. A
    // band then has width 0, and its level comes out as NaN instead of stopping the
    // characterisation with an error.
    double at = 21.0 * 255.0 / 256.0;
    EXPECT_EQ(at, info.End000_009);
    EXPECT_EQ(at, info.Median);
    EXPECT_EQ(at, info.End080_089);
    EXPECT_EQ(0.0, info.Width010_019);
    EXPECT_TRUE(std::isnan(info.Level020_039));
    EXPECT_TRUE(std::isnan(info.Level080_089));
    // The slope through those bands is not a number either, and so are the figures.
    EXPECT_TRUE(std::isnan(EstimeteLine_K(&info, 3)));
    // The clip depth is global, so it is put back for the tests that follow.
    IPPforSTAD.paraSTAD_LogClip = 3.5f;
}

TEST(ToneRecognize, RangeAndSlope)
{
    tagHEAP_LOG_INFO info = {};
    std::vector<UInt32> h = Heap({{3, 99}, {7, 100}, {9, 1000}, {200, 100}});
    // The threshold is 10 to the given log, here 100, and a bin qualifies when it reaches it: bin
    // 7 with exactly 100 counts, bin 3 with 99 does not.
    SeekRangeOverHeap(h.data(), 2.0, &info);
    EXPECT_EQ(100u, info.RangeThreshold);
    EXPECT_EQ(7, info.RangeFirst);
    EXPECT_EQ(200, info.RangeLast);
    EXPECT_EQ(2.0, info.MeanLog);
    // 10 to the 3.5 is 3162.27, cut to 3162. The largest bin holds 1000, so no bin qualifies and
    // both ends are -1.
    SeekRangeOverHeap(h.data(), 3.5, &info);
    EXPECT_EQ(3162u, info.RangeThreshold);
    EXPECT_EQ(-1, info.RangeFirst);
    EXPECT_EQ(-1, info.RangeLast);
    // 10 to the 12 does not fit 32 bits, so the threshold stops at the largest UInt32 value.
    SeekRangeOverHeap(h.data(), 12.0, &info);
    EXPECT_EQ(4294967295u, info.RangeThreshold);

    // Levels on a line of slope -0.5 through the band centres.
    tagHEAP_LOG_INFO line = {};
    double starts[7] = {0, 10, 20, 40, 60, 80, 90};
    double ends[7] = {10, 20, 40, 60, 80, 90, 100};
    // Pointer arrays in band order let one loop fill the separate fields. A band centred at 30,
    // for example, gets the level 3 - 0.5 * 30 = -12.
    double* s[7] = {&line.Start000_009, &line.Start010_019, &line.Start020_039,
                    &line.Start040_059, &line.Start060_079, &line.Start080_089,
                    &line.Start090_100};
    double* e[7] = {&line.End000_009, &line.End010_019, &line.End020_039, &line.End040_059,
                    &line.End060_079, &line.End080_089, &line.End090_100};
    double* l[7] = {&line.Level000_009, &line.Level010_019, &line.Level020_039,
                    &line.Level040_059, &line.Level060_079, &line.Level080_089,
                    &line.Level090_100};
    for (int b = 0; b < 7; ++b) {
        *s[b] = starts[b];
        *e[b] = ends[b];
        *l[b] = 3 - 0.5 * (starts[b] + ends[b]) / 2;
    }
    // Band 1 would lie at -4.5 on the line. Moving it to 100 leaves the fits with 3 and 4 points
    // at -0.5 and shifts only the one with 5.
    line.Level010_019 = 100;    // only the 5-point fit sees band 1
    EXPECT_DOUBLE_EQ(-0.5, EstimeteLine_K(&line, 3));
    EXPECT_DOUBLE_EQ(-0.5, EstimeteLine_K(&line, 4));
    EXPECT_NE(-0.5, EstimeteLine_K(&line, 5));
}

TEST(ToneRecognize, RulesInOrder)
{
    SetThresholds(0.5f, -0.5f, -1.0f, -2.0f, -6.0f);
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double x[3], y[3];
        UInt16 type;
    };
    // Order matters, since the first rule that holds decides. In the rule 4 case the x mean is
    // -1.4 / 3, about -0.47, just above TA at -0.5, though green and blue are at -0.7. Comparisons
    // with NaN are false, so NaN fails the rules that need a figure above a limit but passes rule
    // 6, which only asks that none lies below PO.
    const Case cases[] = {
        {"all above PT and TA: pure text", {1, 1, 1}, {1, 1, 1}, 0x1001},
        {"all above TA", {0, 0, 0}, {0, 0, 0}, 0x1000},
        {"rule 3: sum, each channel one, all above PA", {0, 0, 0}, {-0.9, -0.9, -0.9}, 0x1000},
        {"rule 4: both means above TA, one channel both", {0, -0.7, -0.7}, {0, -0.1, -0.1}, 0x1000},
        {"all below PP: pure photo", {-7, -7, -7}, {-8, -8, -8}, 0x3001},
        {"rule 6: none below PO", {-0.8, -1.5, -1.5}, {-0.8, -1.5, -1.5}, 0x2000},
        {"PA above every x: rule 6 skipped, photo", {-1.5, -1.5, -1.5}, {-0.6, -0.6, -0.6}, 0x3000},
        {"PA above every x, one y above TA: illustration", {-1.5, -1.5, -1.5}, {-0.6, 0, -0.6}, 0x2000},
        {"one figure below PO, all below TA: photo", {-0.8, -3, -1.5}, {-0.8, -1.5, -1.5}, 0x3000},
        {"every figure not a number: rule 6", {nan, nan, nan}, {nan, nan, nan}, 0x2000},
    };
    for (const Case& c : cases) {
        // The rules take no arguments and read the channel figures and their means from globals,
        // so the means must be recomputed here for each case.
        KxR = c.x[0], KxG = c.x[1], KxB = c.x[2];
        KyR = c.y[0], KyG = c.y[1], KyB = c.y[2];
        Kx = (KxR + KxG + KxB) / 3;
        Ky = (KyR + KyG + KyB) / 3;
        EXPECT_EQ(c.type, ConclusionOfCriteria_RGB()) << c.what;
    }
    KxM = 0.9;
    KyM = 0.8;
    Kx = KxM;
    Ky = KyM;
    EXPECT_EQ(0x1001, ConclusionOfCriteria_MONO());
    // x at -1.5 is below PA, but y at -0.2 is above TA, so the answer is illustration and not
    // photo, as in the colour case with one y above TA.
    KxM = Kx = -1.5;
    KyM = Ky = -0.2;
    EXPECT_EQ(0x2000, ConclusionOfCriteria_MONO());
}

TEST(ToneRecognize, OneFailedChannelMakesItUndetermined)
{
    HeapBuffers buffers;
    IPPforSTAD.paraSTAD_LogClip = 3.5f;
    tagSTAD_IMAGE_INFO info = ImageInfo(100, 100, 3);
    std::vector<UInt8> r = Photograph(100, 100, 0), g = Photograph(100, 100, 1);
    // Flat blue: one density bin and one edge bin.
    std::vector<UInt8> rgb = Interleave(r, g, std::vector<UInt8>(100 * 100, 77));
    AdaptiveGammaCountHeap_RGB_24bit(&info, rgb.data());
    // Cleared before recognition, so non-zero bin counts afterwards must come from this call. They
    // show that the failing blue channel does not keep the others from being characterised.
    HeapInfoEdgeRx = {};
    HeapInfoEdgeGy = {};
    UInt16 type = 0;
    // At this level an undetermined type is a valid outcome: the call returns 0 and only the type
    // is 0xF000. The entry point turns the same situation into result 240, as the uniform image in
    // the next test shows.
    EXPECT_EQ(0, AdaptiveGammaDocumentRecognize_RGB(&info, &type));
    EXPECT_EQ(0xF000, type);
    EXPECT_NE(0u, HeapInfoEdgeRx.NonEmptyBins) << "red is still characterised";
    EXPECT_NE(0u, HeapInfoEdgeGy.NonEmptyBins) << "green is still characterised";
}

TEST(ToneRecognize, InstalledParametersTellDocumentsApart)
{
    Bytes file = InstalledFile();
    ASSERT_FALSE(file.empty()) << IPPDEF_FILE;
    const UInt32 w = 400, h = 400;
    // Runs the whole path through the entry point and returns only the type. The figures stay in
    // the globals Kx and Ky, so they describe the latest recognition and must be checked before
    // the next one.
    auto recognise = [&](const std::vector<UInt8>& image, UInt16 colors) {
        tagSTAD_IMAGE_INFO info = ImageInfo(w, h, colors);
        UInt16 type = 0;
        UInt8 r = DocumentTypeRecognize(0, Product(), &info, image.data(), &type,
                                        UInt32(file.size()), file.data());
        EXPECT_EQ(0, r);
        return type;
    };
    UInt16 text = recognise(TextPage(w, h), 1);
    // Either text type is accepted, because the plain and the pure form differ only in how far the
    // figures lie above the thresholds.
    EXPECT_TRUE(text == 0x1000 || text == 0x1001) << std::hex << text << " Kx " << Kx << " Ky " << Ky;
    std::vector<UInt8> page = TextPage(w, h);
    UInt16 colourText = recognise(Interleave(page, page, page), 3);
    EXPECT_TRUE(colourText == 0x1000 || colourText == 0x1001) << std::hex << colourText;

    EXPECT_EQ(0x3000, recognise(Photograph(w, h), 1)) << "Kx " << Kx << " Ky " << Ky;
    EXPECT_LT(Kx, -0.9);
    EXPECT_LT(Ky, -0.9);
    EXPECT_EQ(0x3000, recognise(Interleave(Photograph(w, h, 0), Photograph(w, h, 1),
                                           Photograph(w, h, 2)), 3))
        << "Kx " << Kx << " Ky " << Ky;

    tagSTAD_IMAGE_INFO info = ImageInfo(w, h);
    // A single grey level fills one density bin, too few to characterise, so the entry point
    // reports 240 with type 0xF000.
    std::vector<UInt8> uniform(size_t(w) * h, 128);
    UInt16 type = 0;
    EXPECT_EQ(240, DocumentTypeRecognize(0, Product(), &info, uniform.data(), &type,
                                         UInt32(file.size()), file.data()));
    EXPECT_EQ(0xF000, type);
}

TEST(ToneRecognize, ZeroMassThroughTheRecogniser)
{
    // With a clip depth of 0 every heap has zero log mass: the figures are not numbers, rules
    // 1 to 5 and 7 fail and rule 6 answers illustration.
    HeapBuffers buffers;
    IPPforSTAD.paraSTAD_LogClip = 0.0f;
    SetThresholds(0.5f, -0.5f, -1.0f, -2.0f, -6.0f);
    tagSTAD_IMAGE_INFO info = ImageInfo(100, 100);
    std::vector<UInt8> image = Photograph(100, 100);
    // Counting and recognition are called directly, so the clip depth and thresholds set above
    // stay in force. Counting comes first because the recogniser works on the filled histograms.
    AdaptiveGammaCountHeap_MONO_8bit(&info, image.data());
    UInt16 type = 0;
    EXPECT_EQ(0, AdaptiveGammaDocumentRecognize_MONO(&info, &type));
    EXPECT_TRUE(std::isnan(Kx));
    EXPECT_TRUE(std::isnan(Ky));
    EXPECT_EQ(0x2000, type);
    IPPforSTAD.paraSTAD_LogClip = 3.5f;
}
