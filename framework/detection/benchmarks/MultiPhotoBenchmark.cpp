// The labelling of the multi-photo search: the union-find pass against the sweep of the
// equivalence table over every label at each merge (the reference of the tests), on the
// binarised work image of a page of prints and on busy pages (noise of many small areas, where
// the sweep grows with the square of the labels). And the whole search on a page of prints at
// 150 dpi beside a plain pass that reads every pixel of it once.
#include <benchmark/benchmark.h>

#include "framework/detection/MultiPhotoLabeling.h"
#include "framework/detection/MultiPhotoParameterFile.h"
#include "framework/detection/MultiPhotoPrepare.h"
#include "framework/detection/MultiPhotoSearch.h"

#include "testsupport/PhotoPage.h"
#include "framework/detection/tests/SweepLabeling.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

using caps::test::PhotoContent;

caps::MC_PARAM Shipped()
{
    caps::MC_PARAM p{};
    if (std::FILE* file = std::fopen(MULTIPHOTO_FILE, "r")) {
        caps::ReadMultiPhotoParameters(file, p);
        std::fclose(file);
    }
    return p;
}

const caps::test::PhotoPage& Page()
{
    static const caps::test::PhotoPage page = caps::test::RenderPage(
        8.5, 11.7, 150,
        {{2.6, 2.2, 4, 3, 7, PhotoContent::landscape},
         {6.6, 2.6, 2.5, 3.5, -12, PhotoContent::portrait},
         {2.8, 6.2, 3, 2, 30, PhotoContent::stripes},
         {6.3, 6.3, 3, 2.5, 3, PhotoContent::dark},
         {1.0, 9.5, 2, 3, 0, PhotoContent::greyscale},
         {5.8, 9.8, 3.5, 2.5, -5, PhotoContent::bordered}});
    return page;
}

struct Bilevel {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// 0: the page of prints as the binarisation leaves it; otherwise a busy page of that side with
// a third of its pixels photo.
const Bilevel& Input(int which)
{
    static Bilevel inputs[3];
    Bilevel& input = inputs[which];
    if (!input.bytes.empty())
        return input;
    if (which == 0) {
        const caps::MC_IMAGE_INFO info = Page().Info();
        caps::mc::WorkImage work;
        caps::mc::Bilevel b;
        caps::mc::ImagePreprocessing(info, Page().rgb.data(), Shipped(), work);
        caps::mc::WhiteBlack4Book(work, Shipped(), b);
        input.width = b.width;
        input.height = b.height;
        input.bytes.assign(b.bytes.get(), b.bytes.get() + size_t(b.width) * size_t(b.height));
        return input;
    }
    const int side = which == 1 ? 150 : 300;
    std::mt19937 random(5710);
    input.width = input.height = side;
    input.bytes.resize(size_t(side) * size_t(side));
    for (uint8_t& b : input.bytes)
        b = random() % 3 == 0 ? 0 : 255;
    return input;
}

void SetCounters(benchmark::State& state, const Bilevel& input)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * input.width * input.height);
    state.counters["pixels"] = double(input.width) * input.height;
}

void BM_LabelUnionFind(benchmark::State& state)
{
    const Bilevel& input = Input(int(state.range(0)));
    for (auto _ : state) {
        caps::mc::LabelImage labels = caps::mc::Labeling(input.bytes.data(), input.width, input.height);
        benchmark::DoNotOptimize(labels.count);
    }
    SetCounters(state, input);
}
BENCHMARK(BM_LabelUnionFind)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The baseline: the sweep over the table at every merge.
void BM_LabelSweep(benchmark::State& state)
{
    const Bilevel& input = Input(int(state.range(0)));
    for (auto _ : state) {
        caps::test::SweepLabels labels = caps::test::LabelBySweep(input.bytes.data(), input.width, input.height);
        benchmark::DoNotOptimize(labels.count);
    }
    SetCounters(state, input);
}
BENCHMARK(BM_LabelSweep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SearchOnImage(benchmark::State& state)
{
    caps::mcParam = Shipped();
    caps::MC_IMAGE_INFO info = Page().Info();
    auto* pixels = const_cast<uint8_t*>(Page().rgb.data());
    for (auto _ : state) {
        caps::MC_SEARCH_RESULT result{};
        if (caps::MC_SearchOnImage(&info, pixels, &result) != caps::kMcDone || result.count != 7)
            state.SkipWithError("the search did not find the six prints");
        benchmark::DoNotOptimize(result.count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Page().rgb.size()));
}
BENCHMARK(BM_SearchOnImage)->Unit(benchmark::kMillisecond);

// The baseline of the search: every byte of the page read once into a sum.
void BM_ReadPageOnce(benchmark::State& state)
{
    const std::vector<uint8_t>& rgb = Page().rgb;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint8_t b : rgb)
            sum += b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgb.size()));
}
BENCHMARK(BM_ReadPageOnce)->Unit(benchmark::kMillisecond);

} // namespace
