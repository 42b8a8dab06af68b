// The dust-removal pass of one 35 mm frame asked for at 2400 dpi, as the driver hands it over:
// the frame is scanned at 3200 dpi (the removal's resolution above 2400), 3024 x 4535 pixels
// of 48-bit colour in the visible file and a tenth of an inch wider in 8-bit infrared, on
// positive film with a few hundred specks, within the driver's 20 MB budget for that
// resolution. Reported beside one read of both files from the page cache, which is the least
// any pass over them costs.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "libs/dustremoval/Quenby.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"
#include "testsupport/BenchReport.h"
#include "testsupport/TempRoot.h"

using namespace voratest;
using namespace testsupport;

namespace film_frame_vora {

constexpr UInt32 kDpi = 3200, kWidth = 3024, kHeight = 4535;
constexpr UInt32 kMargin = kDpi / 20, kIrWidth = kWidth + 2 * kMargin;
constexpr UInt32 kDriverBudget = 0x1400000;
constexpr UInt32 kFrameLeft = 10070;  // the frame's left edge on the sensor, pixels at 3200 dpi

struct FrameFiles {
    TempRoot root;
    std::vector<UInt8> params = ReadFile(VORA_PARAMETER_FILE);
    std::filesystem::path visible = root.root() / "~VisFile.tmp";
    std::filesystem::path infrared = root.root() / "~IrFile.tmp";
    std::vector<UInt8> dusty;
    tagVORA1_IMAGE_INFO visInfo{}, irInfo{};

    FrameFiles()
    {
        std::vector<UInt8> defect(size_t(kWidth) * kHeight, 0);
        UInt32 seed = 7;
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245 + 12345;
            const int cx = 40 + int(seed % (kWidth - 80)), cy = 40 + int((seed >> 8) % (kHeight - 80));
            const int r = 2 + int((seed >> 24) % 14);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r)
                        defect[size_t(cy + dy) * kWidth + size_t(cx + dx)] = 1;
        }
        // A smooth picture with a little grain, 16 bits a sample, darkened under the dust.
        dusty.resize(size_t(kWidth) * kHeight * 6);
        for (UInt32 y = 0; y < kHeight; ++y)
            for (UInt32 x = 0; x < kWidth; ++x) {
                const size_t at = size_t(y) * kWidth + x;
                for (UInt32 c = 0; c < 3; ++c) {
                    UInt32 v = 12000 + (x * (7 + c) + y * (5 + 2 * c)) % 40000 + ((x * 31 + y * 17 + c) % 97) * 20;
                    if (defect[at])
                        v /= 5;
                    dusty[at * 6 + c * 2] = UInt8(v >> 8);
                    dusty[at * 6 + c * 2 + 1] = UInt8(v);
                }
            }
        std::vector<UInt8> ir(size_t(kIrWidth) * kHeight);
        for (UInt32 y = 0; y < kHeight; ++y)
            for (UInt32 xi = 0; xi < kIrWidth; ++xi) {
                const SInt64 x = SInt64(xi) - kMargin;
                const bool dust = x >= 0 && x < SInt64(kWidth) && defect[size_t(y) * kWidth + size_t(x)];
                ir[size_t(y) * kIrWidth + xi] = dust ? 40 : UInt8(198 + (xi * 7 + y * 13) % 5);
            }
        WriteFile(infrared, ir);
        visInfo = {kWidth, kHeight, kDpi, kDpi, kWidth * 6, kFrameLeft, 0, 3, 16, 1, 0};
        irInfo = {kIrWidth, kHeight, kDpi, kDpi, kIrWidth, kFrameLeft - kMargin, 0, 1, 8, 0, 0};
    }
};

FrameFiles& TheFiles()
{
    static FrameFiles files;
    return files;
}

void BM_DustRemovalOf35mmFrameAt2400dpi(benchmark::State& state)
{
    FrameFiles& f = TheFiles();
    if (f.params.empty()) {
        state.SkipWithError("the parameter file is missing: build the ippdef target");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(f.visible, f.dusty);  // each run starts from the dusty scan
        FSSpec vis = SpecOf(f.visible), ir = SpecOf(f.infrared);
        tagVORA1_IMAGE_INFO visInfo = f.visInfo, irInfo = f.irInfo;
        state.ResumeTiming();
        // Level 1 is the driver's standard setting.
        const unsigned char r = Vora1Execute(&vis, &visInfo, &ir, &irInfo, kDriverBudget, f.params.data(),
                                             UInt32(f.params.size()), kProduct, 1, 10, nullptr);
        if (r != 0) {
            state.SkipWithError(("Vora1Execute answered " + std::to_string(r)).c_str());
            return;
        }
    }
    ReportMegapixels(state, double(kWidth) * kHeight / 1e6);
}
BENCHMARK(BM_DustRemovalOf35mmFrameAt2400dpi)->Unit(benchmark::kSecond)->Apply(BestOfThree);

// The baseline: one read of both files, the page cache holding them.
void BM_OneReadOfTheFrameFiles(benchmark::State& state)
{
    FrameFiles& f = TheFiles();
    WriteFile(f.visible, f.dusty);
    const int vis = open(f.visible.c_str(), O_RDONLY), ir = open(f.infrared.c_str(), O_RDONLY);
    const size_t visBytes = f.dusty.size(), irBytes = size_t(kIrWidth) * kHeight;
    std::vector<UInt8> in(visBytes + irBytes);
    for (auto _ : state) {
        if (vis < 0 || ir < 0 || pread(vis, in.data(), visBytes, 0) != ssize_t(visBytes) ||
            pread(ir, in.data() + visBytes, irBytes, 0) != ssize_t(irBytes)) {
            state.SkipWithError("the files cannot be read");
            break;
        }
        benchmark::DoNotOptimize(in.data());
        benchmark::ClobberMemory();
    }
    if (vis >= 0)
        close(vis);
    if (ir >= 0)
        close(ir);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_OneReadOfTheFrameFiles)->Unit(benchmark::kMillisecond);

}  // namespace film_frame_vora
