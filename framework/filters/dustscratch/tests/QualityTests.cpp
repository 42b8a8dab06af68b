// What the shipped photo rows do to a print with real detail and real dust: at level 1 they
// must repair most of the dust and leave the detail (thin lines, corners, eyes, buttons) as it
// was. The figures of the former rows are printed beside them, and crops of the scan, the
// former result and the present one are written as PNG files to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/filters/dustscratch/tests/DustScene.h"
#include "testsupport/PngFile.h"

using namespace vora2_test;

namespace {

// The rows shipped before this tuning, for the comparison: gamma 22/10 and, per resolution,
// the level 1 pair.
std::vector<uint8_t> FormerRows()
{
    Block b;
    b.resolutions = {400, 800};
    b.types = {{0, 1}, {0x1000, 2}, {0x2000, 1}, {0x3000, 1}, {0xF000, 1}};
    b.photo = {{400, 1, 1, 3, 180, 48, 55, 48, 48, 25, 20}, {800, 1, 1, 4, 180, 48, 55, 48, 48, 30, 20}};
    b.text = {{400, 1, 15, {48, 40, 20, 55}, {48, 40, 20, 55}},
              {800, 1, 20, {48, 40, 20, 55}, {48, 40, 20, 55}}};
    return b.file();
}

// Crops of the scan, then each result beside it, written when the build folder is known.
void WriteCrops(const DustScene& s, const Image& former, const Image& present, UInt32 dpi)
{
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    if (!build)
        return;
    const std::filesystem::path folder = std::filesystem::path(build) / "dustscratch-quality";
    std::filesystem::create_directories(folder);
    struct Crop {
        const char* name;
        UInt32 x, y;
    };
    const Crop crops[] = {{"house", 20, 300}, {"faces", 760, 300}, {"fence", 720, 760}};
    constexpr UInt32 kSide = 200, kScale = 2;
    for (const Crop& c : crops) {
        // Scan | former | present, each doubled so single pixels can be seen.
        const UInt32 w = 3 * kSide * kScale + 2 * 4, h = kSide * kScale;
        std::vector<uint8_t> png(size_t(w) * h * 3, 255);
        const Image* images[3] = {&s.dusty, &former, &present};
        for (int k = 0; k < 3; ++k)
            for (UInt32 y = 0; y < h; ++y)
                for (UInt32 x = 0; x < kSide * kScale; ++x) {
                    const uint8_t* p = images[k]->at(c.x + x / kScale, c.y + y / kScale);
                    uint8_t* q = &png[(size_t(y) * w + k * (kSide * kScale + 4) + x) * 3];
                    q[0] = p[0], q[1] = p[1], q[2] = p[2];
                }
        const std::string name = std::string(c.name) + "-" + std::to_string(dpi) + "dpi.png";
        EXPECT_TRUE(testsupport::WritePng((folder / name).string(), w, h, 3, png));
    }
}

} // namespace

TEST(Vora2Quality, LevelOneRepairsDustAndKeepsDetail)
{
    const DustScene scene = MakeDustScene();
    ASSERT_GT(scene.specks.size(), 400u);
    const std::vector<uint8_t> shipped = InstalledFile(), former = FormerRows();
    for (UInt32 dpi : {400u, 800u}) {
        const BandRun before = RunBands(scene.dusty, {64}, 1, 0x3000, dpi, former);
        const BandRun after = RunBands(scene.dusty, {64}, 1, 0x3000, dpi, shipped);
        ASSERT_EQ(before.status, 0);
        ASSERT_EQ(after.status, 0);
        const DustQuality was = Measure(scene, before.out), is = Measure(scene, after.out);
        std::printf("%u dpi, level 1: specks repaired %.1f %% -> %.1f %%, detail pixels moved "
                    "over 40 levels %.3f %% -> %.3f %%, any clean pixel %.3f %% -> %.3f %%\n",
                    dpi, 100 * was.repaired, 100 * is.repaired, 100 * was.detailChanged,
                    100 * is.detailChanged, 100 * was.cleanChanged, 100 * is.cleanChanged);
        EXPECT_GE(is.repaired, 0.60) << dpi;
        EXPECT_LT(is.detailChanged, 0.0005) << dpi;
        WriteCrops(scene, before.out, after.out, dpi);
    }
}
