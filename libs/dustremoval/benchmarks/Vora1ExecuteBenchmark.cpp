// Megapixels per second of one Vora1Execute on a film frame with dust, whole and in bands of
// the driver's memory budget, beside ImageMagick's 5x5 median on the same image in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/dustremoval/Quenby.h"
#include "libs/dustremoval/tests/Scene.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"
#include "testsupport/OutsideTool.h"
#include "testsupport/TempRoot.h"

using namespace voratest;

namespace {

// A 1.5 x 1 inch frame at 1600 dpi (3.84 megapixels) with a speck every 3 mm or so.
struct Frame {
    testsupport::TempRoot root;
    Scene scene;
    std::vector<UInt8> params;
    std::filesystem::path visible, infrared, ppm;

    Frame()
    {
        std::vector<Speck> specks;
        UInt32 seed = 1;
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245 + 12345;
            specks.push_back({int(seed % 2380) + 10, int((seed >> 12) % 1580) + 10,
                              1 + int((seed >> 24) % 6)});
        }
        scene = MakeScene(2400, 1600, specks, {{100, 300, 2200, 420}, {1700, 40, 1730, 1560}}, 3, 2,
                          1600, 0, 12, 1200);
        params = ReadFile(VORA_PARAMETER_FILE);
        visible = root.root() / "~VisFile.tmp";
        infrared = root.root() / "~IrFile.tmp";
        ppm = root.root() / "frame.ppm";
        WriteFile(infrared, scene.infrared);
        std::string header = "P6\n" + std::to_string(scene.width) + " " +
                             std::to_string(scene.height) + "\n255\n";
        std::vector<UInt8> image(header.begin(), header.end());
        image.insert(image.end(), scene.visible.begin(), scene.visible.end());
        WriteFile(ppm, image);
    }
    double megapixels() const { return double(scene.width) * scene.height / 1e6; }
};

Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

void Run(benchmark::State& state, UInt32 budget)
{
    Frame& f = TheFrame();
    if (f.params.empty()) {
        state.SkipWithError("the parameter file is missing: build the ippdef target");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(f.visible, f.scene.visible);  // each run starts from the dusty scan
        FSSpec vis = SpecOf(f.visible), ir = SpecOf(f.infrared);
        tagVORA1_IMAGE_INFO visInfo = f.scene.visInfo, irInfo = f.scene.irInfo;
        state.ResumeTiming();
        unsigned char r = Vora1Execute(&vis, &visInfo, &ir, &irInfo, budget, f.params.data(),
                                       UInt32(f.params.size()), kProduct, 1, 10, nullptr);
        if (r != 0) {
            state.SkipWithError(("Vora1Execute answered " + std::to_string(r)).c_str());
            return;
        }
    }
    state.counters["MP/s"] = benchmark::Counter(f.megapixels(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bands"] = gwBandCnt;
}

void BM_Vora1ExecuteWhole(benchmark::State& state)
{
    Run(state, 0xFFFFFFFF);
}

void BM_Vora1ExecuteBands10MB(benchmark::State& state)
{
    Run(state, 10485760);
}

// Reference: ImageMagick's 5x5 median over the same frame, a process start included.
void BM_ImageMagickMedian5x5(benchmark::State& state)
{
    Frame& f = TheFrame();
    const std::string tool = testsupport::FindImageMagick();
    if (tool.empty()) {
        state.SkipWithError("ImageMagick's convert is not installed: no comparison");
        return;
    }
    const std::string out = (f.root.root() / "median.ppm").string();
    for (auto _ : state) {
        if (testsupport::RunProgram(tool, {f.ppm.string(), "-statistic", "median", "5x5", out}) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.counters["MP/s"] = benchmark::Counter(f.megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_Vora1ExecuteWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Vora1ExecuteBands10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImageMagickMedian5x5)->Unit(benchmark::kMillisecond)->UseRealTime();
