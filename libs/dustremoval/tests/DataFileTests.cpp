// The shipped parameter file: Quenby finds its 24 records in it, and their values clean
// synthetic film scans at every resolution the driver uses.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"
#include "libs/dustremoval/tests/Scene.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"
#include "testsupport/TempRoot.h"
#include "testsupport/ThreadSetting.h"

using namespace quenby;
using namespace voratest;

namespace {

// Checks the shipped parameters first as bytes, then by use. The record keys are gathered straight
// from the product's sub-block and compared with the full set of film type, resolution and level;
// Set_Correct_Param is then asked for each of those keys and its values are held to limits. The
// later tests hand the same bytes to Vora1Execute through CleanFiles, which writes a synthetic
// scene to two files, runs the removal and returns the visible file as the run left it. That
// result is judged against the scene's clean picture, or against a run with another thread count.
const UInt32 kResolutions[] = {400, 800, 1600, 3200};

std::vector<UInt8> ShippedFile()
{
    std::vector<UInt8> bytes = ReadFile(VORA_PARAMETER_FILE);
    // A fatal gtest assertion needs a function returning void, so this one only records the
    // failure; the caller goes on with whatever was read and its own assertions have to stop it.
    EXPECT_FALSE(bytes.empty()) << VORA_PARAMETER_FILE;
    return bytes;
}

tagVORA1_IMAGE_INFO Visible(UInt32 dpi, UInt8 film)
{
    // A row is 400 pixels of three 8-bit samples, hence 1200 bytes; the film type is the last
    // field.
    return {400, 400, dpi, dpi, 1200, 3000, 0, 3, 8, 1, film};
}

}  // namespace

TEST(VoraShippedFile, HoldsExactlyTheTwentyFourRecords)
{
    const std::vector<UInt8> file = ShippedFile();
    UInt32 blockOffset = 0, blockSize = 0, subOffset = 0, subSize = 0;
    ASSERT_EQ(Get_ProductParamBlkInfo(file.data(), UInt32(file.size()), &blockOffset, &blockSize), 0);
    ASSERT_EQ(Get_ProductParamSubBlkInfo(file.data() + blockOffset, blockSize, kProduct, &subOffset,
                                         &subSize),
              0);
    // The sub-block's offset counts from the start of the module block, not of the file, so both
    // offsets are added.
    const UInt8* sub = file.data() + blockOffset + subOffset;
    // A set drops repeats, so equality with the 24 wanted keys also rules out duplicates: two
    // records sharing a key would leave at most 23.
    std::set<std::tuple<UInt32, UInt32, UInt32>> keys;
    for (int i = 0; i < 24; ++i) {
        // Records of 160 bytes follow a 96-byte sub-block header, so the last one, i = 23, starts
        // at 3776.
        const UInt8* r = sub + 96 + 160 * i;
        auto dword = [r](int at) { return UInt32(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | r[at + 3] << 24); };
        EXPECT_EQ(dword(0), 160u);
        keys.insert({dword(4), dword(8), dword(12)});
    }
    std::set<std::tuple<UInt32, UInt32, UInt32>> wanted;
    for (UInt32 film : {0u, 1u})
        for (UInt32 dpi : kResolutions)
            for (UInt32 level : {0u, 1u, 2u})
                wanted.insert({film, dpi, level});
    EXPECT_EQ(keys, wanted);

    for (UInt8 film : {0, 1})
        for (UInt32 dpi : kResolutions)
            for (UInt16 level : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << int(film) << " " << dpi << " " << level);
                tagVORA1_IMAGE_INFO vis = Visible(dpi, film);
                tagCORRECT_PARAM p{};
                tagCOEFFICIENT_PARAM coef{};
                ASSERT_EQ(Set_Correct_Param(file.data(), UInt32(file.size()), &vis, &p, &coef,
                                            kProduct, level),
                          0);
                // Values the stages accept.
                EXPECT_EQ(p.wMixMode, 1);
                EXPECT_LE(p.wSlideRangeV, 15);
                EXPECT_LE(p.wSlideRangeH, 10);
                // The product is limited as well as the range: at the full range of 15 a step of 8
                // gives 120 and passes, a step of 9 gives 135 and fails.
                EXPECT_LE(p.wSlideStepV * p.wSlideRangeV, 127);
                EXPECT_GE(p.wBlockSize, 16);
                EXPECT_GE(p.wBlockSize, p.wBlockMargin);
                EXPECT_LE(p.wExpandRadius, 10);
                EXPECT_GT(p.dThresholdRate1, 0);
                EXPECT_LT(p.dThresholdRate1, 1);
                EXPECT_GT(p.dBlockRate1, 0);
                EXPECT_LT(p.dBlockRate1, 1);
                EXPECT_GT(p.dBlockRate2, 0);
                EXPECT_LT(p.dBlockRate2, 1);
                EXPECT_GT(p.wOctagonReach, 0);
                EXPECT_GE(coef.lCenter, 4000);
            }
    // Resolutions the driver never runs at have no record.
    for (UInt32 dpi : {600u, 1200u, 2400u, 4800u}) {
        // Film type 0 at level 1 has a record at each of the driver's resolutions, so a refusal
        // here comes from the resolution alone.
        tagVORA1_IMAGE_INFO vis = Visible(dpi, 0);
        tagCORRECT_PARAM p{};
        tagCOEFFICIENT_PARAM coef{};
        EXPECT_EQ(Set_Correct_Param(file.data(), UInt32(file.size()), &vis, &p, &coef, kProduct, 1),
                  kVoraBadRecord)
            << dpi;
    }
}

namespace {

// The scene's two images written as the driver writes them, one whole run over them with a
// 20 MB budget, and the visible file read back.
unsigned char CleanFiles(const testsupport::TempRoot& root, const Scene& s,
                         const std::vector<UInt8>& file, UInt16 level, std::vector<UInt8>* out)
{
    // The names are fixed, so each call overwrites the files of the call before and one temporary
    // root serves a whole test. The run repairs the visible file in place, which is why it has to
    // be written afresh every time.
    const auto visPath = root.root() / "~VisFile.tmp";
    const auto irPath = root.root() / "~IrFile.tmp";
    WriteFile(visPath, s.visible);
    WriteFile(irPath, s.infrared);
    FSSpec visSpec = SpecOf(visPath), irSpec = SpecOf(irPath);
    tagVORA1_IMAGE_INFO vis = s.visInfo, ir = s.irInfo;
    const unsigned char r = Vora1Execute(&visSpec, &vis, &irSpec, &ir, 20971520, file.data(),
                                         UInt32(file.size()), kProduct, level, 10, nullptr);
    *out = ReadFile(visPath);
    return r;
}

}  // namespace

TEST(VoraShippedFile, CleansFilmScansAtEveryResolution)
{
    const std::vector<UInt8> file = ShippedFile();
    testsupport::TempRoot root;
    for (UInt8 film : {0, 1})
        for (UInt32 dpi : kResolutions)
            for (UInt16 level : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << "film " << int(film) << ", " << dpi
                                                << " dpi, level " << level);
                // With a ghost of 12 the infrared also dips under dense picture areas: on positive
                // film the bar's level of 28 lowers it by 12 * 227 / 255 = 10, to about 190, still
                // far from the 40 of dust. The removal must not take that dip for a defect.
                Scene s = ScaledScene(dpi, film, 12);
                std::vector<UInt8> out;
                ASSERT_EQ(CleanFiles(root, s, file, level, &out), kVoraOk);
                ASSERT_EQ(out.size(), s.visible.size());
                int missed = 0, worst = 0, changedFar = 0, visibleDefects = 0;
                // The widening (up to 6 pixels at 3200 dpi) and the blend of the pixels around.
                const int reach = 4 + dpi / 400;
                for (UInt32 y = 0; y + 8 < s.height; ++y)
                    for (UInt32 x = 0; x < s.width; ++x)
                        for (int c = 0; c < 3; ++c) {
                            size_t i = (size_t(y) * s.width + x) * 3 + c;
                            int d = std::abs(int(out[i]) - int(s.clean[i]));
                            // A defect pixel must come back within 40 levels of the clean picture.
                            // Dust on a dark pixel may differ by less than that from the start (28
                            // becomes 7 on positive film), so only samples more than 40 off count
                            // as visible defects; 120 becoming 30 is one.
                            if (s.isDefect(x, y)) {
                                visibleDefects += std::abs(int(s.visible[i]) - int(s.clean[i])) > 40;
                                worst = std::max(worst, d);
                                missed += d > 40;
                            } else if (out[i] != s.visible[i] && s.nearDefect(x, y, reach) > reach) {
                                // nearDefect returns reach + 1 when it finds nothing, so this
                                // counts samples changed even by one level with no defect within
                                // reach. At 800 dpi the reach is 6 pixels, at 3200 dpi 12; changes
                                // nearer than that are not judged.
                                ++changedFar;
                            }
                        }
                // Without enough plain defects a run that repaired nothing could still show no
                // missed sample.
                EXPECT_GT(visibleDefects, 100) << "the scan had plain defects";
                EXPECT_EQ(missed, 0) << "worst " << worst;
                EXPECT_EQ(changedFar, 0) << "image detail and clean film left alone";
                // Stops at the first failing combination, so the trace names it and the remaining
                // scenes are not run.
                if (::testing::Test::HasFailure())
                    return;
            }
}

TEST(VoraShippedFile, ThreadsChangeNoByte)
{
    const std::vector<UInt8> file = ShippedFile();
    testsupport::TempRoot root;
    for (UInt8 film : {0, 1})
        for (UInt32 dpi : {800u, 3200u}) {
            const Scene s = ScaledScene(dpi, film, 12);
            std::vector<UInt8> out[2];
            for (int run = 0; run < 2; ++run) {
                // The setting lives for one pass of the loop: one thread first, then six.
                // CleanFiles rewrites the dusty scan, so the second run does not start from the
                // first one's result.
                const testsupport::ThreadSetting setting(run == 0 ? 1 : 6);
                ASSERT_EQ(CleanFiles(root, s, file, 2, &out[run]), kVoraOk);
            }
            // Two runs that left the scan untouched would agree as well, so the output must first
            // differ from the input.
            EXPECT_NE(out[0], s.visible);
            EXPECT_TRUE(out[0] == out[1]) << int(film) << " " << dpi;
        }
}
