// The image object on a preview of the platen (A4 at 150 dpi, colour, 1,240 x 1,754 pixels): a
// full processing as every setting change runs it, the same in bands of 20 rows with a
// progress routine, a histogram of the whole preview and flattening it, in MB/s of raw data,
// beside memcpy of the raw data in the same run.
#include "framework/engine/CScanFlow.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times the preview image object: processing in one go and in bands, the histogram and flattening,
// beside a plain copy. One PreviewSetup, built on first use, holds the image and its raw data, and
// the benchmarks share both. Bytes credits each round with the raw size whatever the operation
// produces, so the rates can be compared directly.
constexpr SInt16 kPreviewWidth = 1240, kPreviewHeight = 1754;

struct PreviewSetup {
    testsupport::TempRoot root;
    paramtest::TestController controller;
    FrameworkResources resources;
    std::unique_ptr<CScanFlow> flows;
    std::unique_ptr<CImage> image;
    std::vector<UInt8> raw;

    // The cache folder has to be found and the cache initialised before the image is created, and
    // the image must exist before raw can be sized.
    PreviewSetup()
    {
        resources.SetUp();
        UImage::Initialize();
        flows = std::make_unique<CScanFlow>();
        SInt16 volume = 0;
        SInt32 folder = 0;
        kFindPrefDriverFolder(&volume, &folder, false);
        CImage::InitializeImageCache(volume, folder);
        // Rect takes top, left, bottom, right, so the height comes before the width.
        image = std::make_unique<CImage>(Rect{0, 0, kPreviewHeight, kPreviewWidth}, 150, 8, 3, 0, kImageReflective, 0);
        raw.resize(size_t(image->GetRowBytes()) * kPreviewHeight);
        // Multiplying the index scatters the values, starting 0, 158, 60, yet gives the same data
        // in each run.
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = UInt8((i * 2654435761u) >> 24);
        image->SetRawData(0, kPreviewHeight, raw.data());
    }
    ~PreviewSetup()
    {
        // The image is destroyed before the cache that was set up ahead of it.
        image.reset();
        CImage::ReleaseImageCache();
        UImage::Terminate();
        resources.TearDown();
    }
};

PreviewSetup& Setup()
{
    static PreviewSetup setup;
    return setup;
}

void Bytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Setup().raw.size())); }

void BM_MemcpyPreview(benchmark::State& state)
{
    auto& s = Setup();
    std::vector<UInt8> copy(s.raw.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), s.raw.data(), s.raw.size());
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_MemcpyPreview)->Unit(benchmark::kMillisecond);

void BM_ProcessPreview(benchmark::State& state)
{
    auto& s = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.image->ImageProcessing(0, kPreviewHeight, 1, 1));
    Bytes(state);
}
BENCHMARK(BM_ProcessPreview)->Unit(benchmark::kMillisecond);

// Does nothing, so the banded run shows the cost of the bands and the calls, not of work done in
// the callback.
void Progress(unsigned long, unsigned long, void*, void*) {}

void BM_ProcessPreviewInBands(benchmark::State& state)
{
    auto& s = Setup();
    // The callback is set on the class, not on one image, so it is removed after the loop;
    // otherwise later benchmarks would run with it too. At 20 rows a band, 1,754 rows make 87 full
    // bands and one of 14.
    CImage::SetProcessingCallback(Progress, nullptr, nullptr, 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.image->ImageProcessing(0, kPreviewHeight, 1, 1));
    CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20);
    Bytes(state);
}
BENCHMARK(BM_ProcessPreviewInBands)->Unit(benchmark::kMillisecond);

void BM_HistogramOfPreview(benchmark::State& state)
{
    auto& s = Setup();
    // Static storage keeps the four tables off the stack; their contents are not examined here.
    static unsigned long counts[4][256];
    for (auto _ : state)
        s.image->GetHistogram(s.image->GetBounds(), counts[0], counts[1], counts[2], counts[3]);
    Bytes(state);
}
BENCHMARK(BM_HistogramOfPreview)->Unit(benchmark::kMillisecond);

void BM_FlattenPreview(benchmark::State& state)
{
    auto& s = Setup();
    // Given null, Flatten returns the size needed, which sets the buffer length before the timed
    // calls write into it.
    std::vector<unsigned char> stream(s.image->Flatten(nullptr));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.image->Flatten(stream.data()));
    Bytes(state);
}
BENCHMARK(BM_FlattenPreview)->Unit(benchmark::kMillisecond);

} // namespace
