// Infrared dust removal of the shared 6000 x 4000 picture as positive film at 1600 dpi (8 and
// 16 bits) with a speck every 3 mm or so and its 8-bit infrared image displaced by (3, 2), the
// whole frame in memory, with one thread and with every core. The nearest thing ImageMagick
// and libvips have to repairing small defects is their 5 x 5 median, measured on the same
// picture by the image dust benchmark (korvex_dustscratch_benchmark).
#include <filesystem>
#include <string>

#include "libs/dustremoval/Quenby.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"
#include "testsupport/BenchReport.h"
#include "testsupport/TempRoot.h"

using namespace voratest;
using namespace testsupport;

namespace {

constexpr UInt32 kDpi = 1600;
constexpr int kShiftX = 3, kShiftY = 2;

struct Frame {
    TempRoot root;
    std::vector<UInt8> params = ReadFile(VORA_PARAMETER_FILE);
    std::filesystem::path visible = root.root() / "~VisFile.tmp";
    std::filesystem::path infrared = root.root() / "~IrFile.tmp";
    std::vector<UInt8> dusty[2];  // 8 and 16 bits
    tagVORA1_IMAGE_INFO visInfo[2]{}, irInfo{};

    Frame()
    {
        const UInt32 w = kBenchWidth, h = kBenchHeight;
        std::vector<UInt8> defect(size_t(w) * h, 0);
        UInt32 seed = 1;
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 1103515245 + 12345;
            const int cx = 10 + int(seed % (w - 20)), cy = 10 + int((seed >> 8) % (h - 20));
            const int r = 1 + int((seed >> 24) % 5);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r)
                        defect[size_t(cy + dy) * w + size_t(cx + dx)] = 1;
        }
        for (int b = 0; b < 2; ++b) {
            const BenchImage& img = SharedBenchImage(b == 0 ? 8 : 16);
            dusty[b] = img.bytes;
            const size_t sample = b == 0 ? 1 : 2;
            for (size_t i = 0; i < defect.size(); ++i)
                if (defect[i])
                    for (size_t k = 0; k < 3 * sample; ++k)
                        dusty[b][i * 3 * sample + k] /= 4;  // dust shows dark on positive film
            visInfo[b] = {w, h, kDpi, kDpi, UInt32(w * 3 * sample), 3000, 0, 3,
                          UInt8(8 * sample), 1, 0};
        }
        const UInt32 extra = kDpi / 10;
        const UInt32 irWidth = w + extra;
        std::vector<UInt8> ir(size_t(irWidth) * h);
        for (UInt32 y = 0; y < h; ++y)
            for (UInt32 xi = 0; xi < irWidth; ++xi) {
                const SInt64 x = SInt64(xi) - extra / 2 + kShiftX, yy = SInt64(y) + kShiftY;
                const bool dust = x >= 0 && x < SInt64(w) && yy < SInt64(h) &&
                                  defect[size_t(yy) * w + size_t(x)];
                ir[size_t(y) * irWidth + xi] = dust ? 40 : UInt8(198 + (xi * 7 + y * 13) % 5);
            }
        WriteFile(infrared, ir);
        irInfo = {irWidth, h, kDpi, kDpi, irWidth, 3000 - extra / 2, 0, 1, 8, 0, 0};
    }
};

Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

void BM_Vora1Execute(benchmark::State& state)
{
    const ThreadSetting threads(state.range(0));
    const int b = state.range(1) == 8 ? 0 : 1;
    Frame& f = TheFrame();
    if (f.params.empty()) {
        state.SkipWithError("the parameter file is missing: build the ippdef target");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(f.visible, f.dusty[b]);  // each run starts from the dusty scan
        FSSpec vis = SpecOf(f.visible), ir = SpecOf(f.infrared);
        tagVORA1_IMAGE_INFO visInfo = f.visInfo[b], irInfo = f.irInfo;
        state.ResumeTiming();
        const unsigned char r = Vora1Execute(&vis, &visInfo, &ir, &irInfo, 0xFFFFFFFF,
                                             f.params.data(), UInt32(f.params.size()), kProduct,
                                             1, 10, nullptr);
        if (r != 0) {
            state.SkipWithError(("Vora1Execute answered " + std::to_string(r)).c_str());
            return;
        }
    }
    ReportMegapixels(state, double(kBenchWidth) * kBenchHeight / 1e6);
}

}  // namespace

BENCHMARK(BM_Vora1Execute)
    ->ArgNames({"threads", "bits"})
    ->ArgsProduct({{1, 0}, {8, 16}})
    ->Apply(MedianOfFive);
