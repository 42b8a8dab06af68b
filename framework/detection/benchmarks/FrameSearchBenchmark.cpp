// The film-frame search on one preview of the virtual film adapter's 35 mm strip holder (two
// strips of six negative frames, 535 x 1890 at 200 dpi, 48-bit), beside its holder recognition
// alone, one plain pass over the preview computing every pixel's luminance, and a copy of it.
#include <benchmark/benchmark.h>

#include "framework/detection/CapsParameterFile.h"
#include "framework/detection/FrameSearch.h"
#include "framework/detection/HolderRecognition.h"
#include "framework/detection/RegionStats.h"

#include "framework/detection/tests/FilmAdapterPreview.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using caps::test::TestPreview;

// The preview is rendered once, on the first call, and shared by the benchmarks, so its cost stays
// out of their loops. That first call also fills caps::param, which BM_HolderRecognition passes
// on, so Preview() has to run before caps::param is used.
const TestPreview& Preview()
{
    static const TestPreview preview = [] {
        caps::CapsKeysSeen* seen = new caps::CapsKeysSeen{};
        // When the file cannot be opened, caps::param keeps the values it had and the preview is
        // still rendered.
        if (std::FILE* file = std::fopen(FRAMES_FILE, "r")) {
            caps::ReadCapsParameterFile(file, caps::param, *seen);
            std::fclose(file);
        }
        delete seen;
        return caps::test::RenderFilmPreview(*sim::BuiltInFilm("negative35"));
    }();
    return preview;
}

void BM_SearchOnPreview(benchmark::State& state)
{
    const TestPreview& preview = Preview();
    auto result = std::make_unique<caps::CAPS2_SEARCH_RESULT>();
    for (auto _ : state) {
        // The search takes a non-const info, so each iteration hands it a fresh copy and the
        // shared preview's own stays as rendered.
        caps::CAPS2_IMAGE_INFO info = *preview.info();
        const int status = caps::CAPS2_SearchOnPreview(&info, const_cast<unsigned char*>(preview.data()), result.get(),
                                                       caps::kReadBoth);
        if (status != caps::kSearchDone || result->count != 12)
            state.SkipWithError("the strips' 12 frames were not found");
        benchmark::DoNotOptimize(result->frame[0]);
    }
    // The cast comes first so that the product is 64-bit: 535 pixels of 6 bytes by 1890 rows is
    // 6,066,900 bytes, which passes the 32-bit signed limit after 354 iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * preview.info()->rowBytes * preview.height());
}
BENCHMARK(BM_SearchOnPreview)->Unit(benchmark::kMillisecond);

void BM_HolderRecognition(benchmark::State& state)
{
    const TestPreview& preview = Preview();
    for (auto _ : state)
        benchmark::DoNotOptimize(caps::DetectFilmGuide(preview.data(), preview.info(), &caps::param));
    state.SetBytesProcessed(int64_t(state.iterations()) * preview.info()->rowBytes * preview.height());
}
BENCHMARK(BM_HolderRecognition)->Unit(benchmark::kMillisecond);

// Baselines: every pixel's luminance once, and a copy of the preview.
void BM_LuminanceOnce(benchmark::State& state)
{
    const TestPreview& preview = Preview();
    for (auto _ : state)
        benchmark::DoNotOptimize(caps::CalcMax(preview.data(), preview.info(), 0, 0, preview.width(), preview.height()));
    state.SetBytesProcessed(int64_t(state.iterations()) * preview.info()->rowBytes * preview.height());
}
BENCHMARK(BM_LuminanceOnce)->Unit(benchmark::kMillisecond);

void BM_CopyPreview(benchmark::State& state)
{
    const TestPreview& preview = Preview();
    const size_t bytes = size_t(preview.info()->rowBytes) * preview.height();
    // Allocated and zeroed before the loop, so that only the copying is timed.
    std::vector<unsigned char> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), preview.data(), bytes);
        // Nothing reads the copy, so without this the compiler could drop the memcpy.
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_CopyPreview)->Unit(benchmark::kMillisecond);

} // namespace
