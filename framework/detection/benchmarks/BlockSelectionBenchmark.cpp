// Block selection of an A4 document preview at 75 dpi (620 x 876 pixels, 24-bit): the whole
// CBlockSelection run (the one-bit picture with the installed binarisation file, and the layout
// analysis), the layout analysis alone on its one-bit picture, against two baselines on the
// same page: copying it, and one plain pass computing every pixel's luminance.
#include "framework/detection/BlockPreparation.h"
#include "framework/detection/CBlockSelection.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "libs/blockselection/BlockSelection.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "testsupport/DocumentPages.h"
#include "testsupport/TempRoot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The driver around the block selection: the framework's resources, an open source and the
// installed binarisation file in a root of the benchmark's own.
struct Driver {
    // The members are built before this body runs, so the temporary root already exists when the
    // folder is created in it. A missing resource file or a failed copy throws, which stops the
    // setup before anything is measured.
    Driver()
    {
        m_resources = OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm);
        if (m_resources == -1)
            throw std::runtime_error(std::string("no framework resources at ") + KORVEX_RESOURCE_FILE);
        UseResFile(m_resources);
        auto folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(BINARIZE_FILE, folder / "Velmora Binarize.txt");
    }
    ~Driver() { CloseResFile(m_resources); }

    testsupport::TempRoot m_root;
    paramtest::TestController m_controller;
    SInt16 m_resources = -1;
};

// The member order matters: the driver comes first because the constructor body reads the
// binarisation file that the driver has put in place. The page's pixels and the one-bit picture
// are then kept for the benchmarks to share.
struct Fixture {
    Driver driver;
    testpages::Page page = testpages::MakeDocument(testpages::Layout::Magazine, 75);
    std::vector<uint8_t> bits;

    Fixture()
    {
        SBinalizeThrData data;
        if (GetBinalizeData(data) != noErr)
            throw std::runtime_error("binarisation file not read");
        const int32_t rowBytes = blocksel::BitRowBytes(page.width);
        bits.assign(size_t(rowBytes) * size_t(page.height), 0);
        blocksel::SBlockSource source{page.rgb.data(), kColorModeColor24, 1, page.width, page.height, 75};
        // The levels, the 128 and the 3 repeat the values BM_ExecuteBlockSelection passes, so
        // change them together, or the two benchmarks will no longer work from the same settings.
        blocksel::PrepareBlockBits(source, blocksel::MarkLevels(data, false, 75), 128, 3,
                                   {bits.data(), page.width, page.height, rowBytes});
    }
};

// Built on the first call and kept until the process ends. Each benchmark calls this ahead of its
// timed loop, so making the page and its one-bit picture is not measured.
Fixture& Page()
{
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_ExecuteBlockSelection(benchmark::State& state)
{
    Fixture& f = Page();
    SBlockSelectionParam p{};
    p.colorMode = kColorModeColor24;
    p.resolution = 75;
    p.width = uint32_t(f.page.width);
    p.height = uint32_t(f.page.height);
    p.data = f.page.rgb.data();
    p.bytesPerSample = 1;
    p.threshold = 128;
    for (auto _ : state) {
        // A new object for each iteration, so its construction and destruction are part of the
        // measured time.
        CBlockSelection selection(3, false);
        OSErr err = selection.ExecuteBlockSelection(p);
        if (err != noErr)
            state.SkipWithError("block selection failed");
        benchmark::DoNotOptimize(selection.GetCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.page.rgb.size()));
}

void BM_LayoutAnalysis(benchmark::State& state)
{
    Fixture& f = Page();
    const KRT9b_IMAGE image{f.bits.data(), uint32_t(blocksel::BitRowBytes(f.page.width)), uint32_t(f.page.width),
                            uint32_t(f.page.height), 75, 1};
    // The corners are inclusive: a page of 620 x 876 gives 0 to 619 and 0 to 875.
    const KRT9b_AREA area{0, 0, f.page.width - 1, f.page.height - 1};
    // One mebibyte of working memory, allocated outside the loop so that only the analysis is
    // timed. It is not cleared between iterations.
    std::vector<uint8_t> work(0x100000);
    for (auto _ : state) {
        int32_t status = KRT9b_doBlockSelection(&image, &area, work.data(), uint32_t(work.size()), 0);
        if (status != KRT9b_OK)
            state.SkipWithError("layout analysis failed");
        benchmark::DoNotOptimize(work.data());
    }
    // Counts the colour page's bytes although the analysis reads the much smaller one-bit picture,
    // which keeps its throughput comparable with the other three benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.page.rgb.size()));
}

void BM_BaselineCopyPage(benchmark::State& state)
{
    Fixture& f = Page();
    std::vector<uint8_t> copy(f.page.rgb.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), f.page.rgb.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the copy as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.page.rgb.size()));
}

void BM_BaselineLuminancePass(benchmark::State& state)
{
    Fixture& f = Page();
    std::vector<uint8_t> lum(size_t(f.page.width) * size_t(f.page.height));
    for (auto _ : state) {
        const uint8_t* px = f.page.rgb.data();
        for (size_t i = 0; i < lum.size(); ++i, px += 3)
            lum[i] = uint8_t((3 * px[0] + 6 * px[1] + px[2]) / 10);
        // The weights 3, 6 and 1 add up to 10, so white gives 2550 / 10 = 255 and the result
        // always fits a byte. A pixel of 200, 100, 50 gives 1250 / 10 = 125.
        benchmark::DoNotOptimize(lum.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.page.rgb.size()));
}

// All four report in milliseconds, so the two block selection times can be read directly against
// the baselines.
BENCHMARK(BM_ExecuteBlockSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineCopyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineLuminancePass)->Unit(benchmark::kMillisecond);

} // namespace
